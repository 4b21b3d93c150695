/*
 * Builds a battle between two teams of AI soldiers in a world of its own and keeps the score by
 * watching that world. Create loads brains and level, then spawns both teams. After that each
 * world step needs exactly one AfterFrame, which Step does itself and an outside loop must do.
 * AfterFrame reads the combat record before it looks at the soldiers, because a death is credited
 * by the last bullet noted there. Events gathered on the way go to the history and to the frame
 * listener.
 */
#include "skirmish_match.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ai/model/brain_file.h"
#include "ai/spatial/base_actor.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_file.h"
#include "toolkit/ai_controller.h"
#include "toolkit/character_health.h"
#include "toolkit/character_motor.h"
#include "toolkit/combat_record.h"
#include "toolkit/spawn_area.h"

namespace HoldoutApp {

namespace {

constexpr double kPathInterval = 0.5;  // [s] between two points of a soldier's path
constexpr double kBodyRemoval = 2.0;   // [s] after a death, the body leaves the field
constexpr const char* kTeamNames[2] = {"Blue", "Red"};

// A data file named on the command line: as given when it exists, else
// below the data root.
std::string DataFile(const std::string& path) {
  return std::filesystem::exists(path) ? path : Holdout::ResolveDataPath(path);
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

float YawToward(Holdout::Vector3 from, Holdout::Vector3 to) {
  const Holdout::Vector3 d = to - from;
  // Yaw is 0 along +z and grows toward +x, hence x before z; the factor turns radians into
  // degrees. A target 10 units away along +x gives 90.
  return std::atan2(d.x, d.z) * 57.2957795f;
}

}  // namespace

SkirmishMatch::SkirmishMatch(const SkirmishSettings& settings)
    : settings_(settings), world_(std::make_unique<Holdout::World>()) {}

SkirmishMatch::~SkirmishMatch() = default;

// The only way to a usable match: on failure the half-built one is destroyed with its world and
// error holds the reason. The team size is checked first because Spawn divides by it.
std::unique_ptr<SkirmishMatch> SkirmishMatch::Create(const SkirmishSettings& settings, std::string& error) {
  if (settings.teamSize < 1) {
    error = "a team needs at least one soldier";
    return nullptr;
  }
  std::unique_ptr<SkirmishMatch> match(new SkirmishMatch(settings));
  if (!match->Load(error) || !match->Spawn(error)) return nullptr;
  return match;
}

bool SkirmishMatch::Load(std::string& error) {
  // Brains first: a bad brain file is the likeliest mistake and the cheapest
  // to find.
  for (int t = 0; t < 2; ++t) {
    const std::string& file = settings_.brains[static_cast<std::size_t>(t)];
    // Two teams naming the same file share one loaded brain, and the store then holds one entry.
    // Spawn relies on that when it picks an index. The names are compared as written.
    if (t == 1 && file == settings_.brains[0]) {
      brainOf_[1] = brainOf_[0];
    } else {
      std::optional<Flintmarch::AI::Brain> brain = Flintmarch::AI::LoadBrainFile(DataFile(file), error);
      if (!brain) {
        // The file name is put in front only when the message lacks it, so it is not said twice.
        if (error.find(file) == std::string::npos) error = file + ": " + error;
        return false;
      }
      brainStore_.push_back(std::make_shared<const Flintmarch::AI::Brain>(std::move(*brain)));
      // The raw pointer stays valid when the store grows, since the vector moves only the shared
      // pointers and not the brains.
      brainOf_[static_cast<std::size_t>(t)] = brainStore_.back().get();
    }
    teams_[static_cast<std::size_t>(t)].side = t;
    teams_[static_cast<std::size_t>(t)].brain = FileName(file);
  }

  // Seeded before the level loads, so that random numbers drawn during loading also follow from
  // the seed.
  world_->random().InitState(settings_.seed);
  const std::string scene = DataFile(settings_.scene);
  if (!std::filesystem::is_regular_file(scene)) {
    error = settings_.scene + ": no such scene file";
    return false;
  }
  // Only the level itself is read: a broken scene elsewhere in the data
  // folder is no concern of the match.
  auto level = Holdout::SceneFile::Load(scene, error);
  if (!level) return false;
  level->Register(*world_);
  if (!world_->LoadSceneNow(level->name(), error)) {
    if (error.find(FileName(scene)) == std::string::npos) error = scene + ": " + error;
    return false;
  }
  dt_ = static_cast<float>(1.0 / settings_.fps);
  // The half rounds to the nearest frame: 10 minutes at 60 fps give 36000.
  frameLimit_ = static_cast<long long>(settings_.minutes * 60.0 * settings_.fps + 0.5);
  return true;
}

bool SkirmishMatch::Spawn(std::string& error) {
  std::array<const Flintmarch::SpawnArea*, 2> areas{};
  for (const Flintmarch::SpawnArea* a : world_->FindObjectsOfType<Flintmarch::SpawnArea>())
    if (a->Side >= 0 && a->Side < 2 && !areas[static_cast<std::size_t>(a->Side)])
      areas[static_cast<std::size_t>(a->Side)] = a;
  for (int t = 0; t < 2; ++t)
    if (!areas[static_cast<std::size_t>(t)]) {
      error = settings_.scene + ": no spawn area of Side " + std::to_string(t);
      return false;
    }

  // Every soldier is built from the prefab while the world holds still, then
  // given its side, and only then woken, so that it registers on its team.
  nlohmann::json objects = nlohmann::json::array();
  for (int t = 0; t < 2; ++t) {
    const Flintmarch::SpawnArea& area = *areas[static_cast<std::size_t>(t)];
    const Holdout::Vector3 enemyArea = areas[static_cast<std::size_t>(1 - t)]->transform().position();
    for (int i = 0; i < settings_.teamSize; ++i) {
      const Holdout::Vector3 at = area.GridPoint(i, settings_.teamSize);
      // All of team 0 is listed before team 1, an order the team numbers below are computed from.
      // Each soldier starts out facing the centre of the other team's area.
      objects.push_back({{"prefab", settings_.prefab},
                         {"name", std::string(kTeamNames[t]) + " " + std::to_string(i + 1)},
                         {"position", {at.x, at.y, at.z}},
                         {"rotation", {0.0f, YawToward(at, enemyArea), 0.0f}}});
    }
  }
  const nlohmann::json doc = {{"format", "holdout.scene/1"}, {"name", "Soldiers"}, {"objects", std::move(objects)}};
  auto soldiers = Holdout::SceneFile::FromJson(doc, DataFile(settings_.prefab), error);
  std::vector<Holdout::GameObject*> roots;
  if (!soldiers || !soldiers->Build(*world_, error, &roots)) return false;

  for (std::size_t i = 0; i < roots.size(); ++i) {
    Holdout::GameObject& go = *roots[i];
    SkirmishAgent a;
    // Integer division by list position: with 5 per team, roots 0 to 4 are team 0 and 5 to 9 are
    // team 1. This needs the roots in the order the objects were listed.
    a.team = static_cast<int>(i) / settings_.teamSize;
    a.name = go.name();
    a.object = &go;
    a.health = go.GetComponent<Flintmarch::CharacterHealth>();
    a.motor = go.GetComponent<Flintmarch::CharacterMotor>();
    a.actor = go.GetComponent<Flintmarch::AI::BaseActor>();
    auto* controller = go.GetComponent<Flintmarch::AIController>();
    if (!a.health.Get() || !a.actor.Get() || !controller) {
      error = settings_.prefab + ": a soldier needs a CharacterHealth, an Actor and an AIController on its root";
      return false;
    }
    a.actor->Side = a.team;
    // Index 1 exists only when the teams have different brains; with a shared one both take index
    // 0.
    controller->Brain = brainStore_[a.team == 0 || brainStore_.size() == 1 ? 0 : 1];
    agentByObject_[go.GetInstanceID()] = static_cast<int>(agents_.size());
    agents_.push_back(std::move(a));
  }
  // A second loop, so that no soldier wakes before all of them have their side and brain.
  for (Holdout::GameObject* root : roots) world_->Activate(*root);
  // Asked for before the first frame, since WatchCombat gives up when it finds no record and those
  // shots would go uncounted.
  world_->System<Flintmarch::CombatRecord>();
  for (TeamStats& t : teams_) t.alive = settings_.teamSize;
  return true;
}

int SkirmishMatch::AgentOf(const Holdout::Object* object) const {
  const auto* go = dynamic_cast<const Holdout::GameObject*>(object);
  if (!go) return -1;
  // Goes up to the root first, so a hit on a child object such as a limb counts for the soldier it
  // belongs to. Null, scenery and other objects that are no soldier give -1.
  const Holdout::GameObject& root = const_cast<Holdout::GameObject*>(go)->transform().root().gameObject();
  const auto it = agentByObject_.find(root.GetInstanceID());
  return it == agentByObject_.end() ? -1 : it->second;
}

// For callers that do not step the world themselves. Mixing it with an outside loop that calls
// AfterFrame would count frames twice.
bool SkirmishMatch::Step() {
  if (over_) return false;
  world_->Step(dt_);
  return AfterFrame();
}

bool SkirmishMatch::AfterFrame() {
  if (over_) return false;
  ++frames_;
  seconds_ += dt_;
  Watch();
  // Over when a side has won, when a team is empty or when time is up. The test for empty teams is
  // needed besides the winner: if both lose their last soldier in the same frame, no winner is
  // set.
  if (winner_ >= 0 || teams_[0].alive == 0 || teams_[1].alive == 0 || frames_ >= frameLimit_) over_ = true;
  return !over_;
}

void SkirmishMatch::Watch() {
  frameEvents_.clear();
  WatchCombat();
  WatchAgents(dt_);
  for (const SkirmishEvent& e : frameEvents_)
    if (e.kind != SkirmishEvent::Kind::CoverTaken) history_.push_back(e);
  if (frameListener_) frameListener_(frameEvents_);
}

void SkirmishMatch::WatchCombat() {
  Flintmarch::CombatRecord* record = Flintmarch::CombatRecord::Watching(*world_);
  if (!record) return;
  for (const Flintmarch::ShotEntry& s : record->Shots) {
    // A shooter that is gone or is no soldier gives team -1: the shot is still an event, but no
    // team's count changes.
    const int shooter = s.Shooter ? AgentOf(&s.Shooter->gameObject()) : -1;
    const int team = shooter >= 0 ? agents_[static_cast<std::size_t>(shooter)].team : -1;
    // A bullet that stops in a fallen soldier hurts nobody.
    int victim = s.Damaged ? AgentOf(s.Hit.Get()) : -1;
    // The flag is updated later in the frame, by WatchAgents, so several bullets striking in the
    // frame of a death all count as hits.
    if (victim >= 0 && !agents_[static_cast<std::size_t>(victim)].alive) victim = -1;
    if (team >= 0) {
      TeamStats& t = teams_[static_cast<std::size_t>(team)];
      ++t.shots;
      if (victim >= 0) {
        SkirmishAgent& v = agents_[static_cast<std::size_t>(victim)];
        if (v.team != team) {
          ++t.hits;
        } else {
          ++t.friendlyHits;
        }
        // Each damaging bullet overwrites the last, so the final one before death decides who gets
        // the kill.
        v.lastHitBy = team;
      }
    }
    frameEvents_.push_back({SkirmishEvent::Kind::Shot, team, shooter, s.From, s.To, victim >= 0});
  }
  for (const Flintmarch::ThrowEntry& g : record->Throws) {
    const int thrower = g.Thrower ? AgentOf(&g.Thrower->gameObject()) : -1;
    const int team = thrower >= 0 ? agents_[static_cast<std::size_t>(thrower)].team : -1;
    if (team >= 0) ++teams_[static_cast<std::size_t>(team)].grenades;
    frameEvents_.push_back({SkirmishEvent::Kind::Throw, team, thrower, g.From, g.To, false});
  }
  for (const Flintmarch::BlastEntry& b : record->Blasts) {
    const int thrower = b.Thrower ? AgentOf(&b.Thrower->gameObject()) : -1;
    const int team = thrower >= 0 ? agents_[static_cast<std::size_t>(thrower)].team : -1;
    // A blast's victims are not named; the thrower's team is credited with
    // the kill of anyone who dies without a bullet of theirs since.
    frameEvents_.push_back({SkirmishEvent::Kind::Blast, team, thrower, b.At, b.At, b.Damaged > 0});
  }
  // Emptied once read, otherwise the same shots would be counted again next frame.
  record->Clear();
}

void SkirmishMatch::WatchAgents(float dt) {
  const bool samplePath = seconds_ + 1e-9 >= nextPathSample_;
  // The next time is counted from the planned time and not from now, so a sample taken slightly
  // late does not delay those after it.
  if (samplePath) nextPathSample_ += kPathInterval;
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    SkirmishAgent& a = agents_[i];
    if (!a.alive) {
      // Dead soldiers are skipped except for this: one who fell at 10 s is switched off at the
      // first frame from 12 s on. The flag makes it happen once.
      if (!a.removed && seconds_ >= a.diedAtSeconds + kBodyRemoval) {
        a.removed = true;
        if (Holdout::GameObject* body = a.object.Get()) body->SetActive(false);
      }
      continue;
    }
    TeamStats& team = teams_[static_cast<std::size_t>(a.team)];
    const Holdout::GameObject* go = a.object.Get();
    const Flintmarch::CharacterHealth* health = a.health.Get();
    // Refreshed on each living frame, so a position is still known if the object itself
    // disappears.
    if (go) a.diedAt = go->transform().position();
    // A soldier whose object or health component is gone counts as dead, which keeps the alive
    // count from sticking above zero.
    if (!go || !health || health->IsDead()) {
      a.alive = false;
      a.diedAtSeconds = seconds_;
      --team.alive;
      ++team.deaths;
      // A kill is the other team's when its bullet hurt the soldier last (or
      // nobody's bullet did); a soldier felled by its own side is nobody's kill.
      if (a.lastHitBy != a.team) ++teams_[static_cast<std::size_t>(1 - a.team)].kills;
      frameEvents_.push_back({SkirmishEvent::Kind::Death, a.team, static_cast<int>(i), a.diedAt, a.diedAt, false});
      continue;
    }
    // Summed over soldiers: five alive for 60 s add 300. Cover time is added the same way and so
    // cannot exceed it.
    team.aliveSeconds += dt;
    const Flintmarch::AI::BaseActor* actor = a.actor.Get();
    const Flintmarch::AI::Cover* cover = actor ? actor->Cover() : nullptr;
    const Holdout::ObjectRef coverRef(cover);
    if (cover) {
      team.coverSeconds += dt;
      // Counts only a change of cover. Staying put adds time alone, while leaving a cover and
      // coming back to it counts as taking it again. The list of covers used holds each one once,
      // for both teams together.
      if (!(coverRef == a.cover)) {
        ++team.coversTaken;
        if (std::find(coversUsed_.begin(), coversUsed_.end(), coverRef) == coversUsed_.end())
          coversUsed_.push_back(coverRef);
        frameEvents_.push_back({SkirmishEvent::Kind::CoverTaken, a.team, static_cast<int>(i),
                                go->transform().position(), go->transform().position(), false});
      }
    }
    // Stored even when there is no cover, which is what makes a return to the same one look new.
    a.cover = coverRef;
    if (samplePath) a.path.push_back(go->transform().position());
  }
  // Decided after the loop, when both teams' losses of this frame are in; inside it, the team
  // listed first would lose a mutual wipe-out.
  if (teams_[0].alive == 0 && teams_[1].alive > 0) winner_ = 1;
  if (teams_[1].alive == 0 && teams_[0].alive > 0) winner_ = 0;
}

}  // namespace HoldoutApp
