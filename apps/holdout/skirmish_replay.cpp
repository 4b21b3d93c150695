/*
 * Feeds a ReplayRecorder with a match as it runs. The constructor registers styles and categories
 * and adds the level once; AfterFrame then records the events of each frame but samples the
 * soldiers just when a sample is due; Write adds the outcome and saves the page. What the panels
 * say about brains comes through the SkirmishObserver, so its AfterFrame should run before this
 * one in each frame, or the panels use the State bindings of the frame before.
 */
#include "skirmish_replay.h"

#include <array>

#include "ai/model/brain.h"
#include "ai/runtime/state.h"
#include "ai/spatial/base_actor.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/zones.h"
#include "engine/physics/collider.h"
#include "engine/render/level_picture.h"
#include "engine/scene/game_object.h"
#include "skirmish_observer.h"
#include "skirmish_report.h"
#include "toolkit/base_gun.h"
#include "toolkit/character_health.h"
#include "toolkit/character_motor.h"
#include "toolkit/spawn_area.h"

namespace HoldoutApp {

namespace {

constexpr const char* kTeamNames[2] = {"Blue", "Red"};

// What a collider of the level stands for in the viewer, or null for what
// is not drawn as level (soldiers and what they carry, plain triggers).
const char* ShapeKind(const Holdout::LevelFootprint& f) {
  const Holdout::GameObject& go = f.collider->gameObject();
  // The parents are searched too, so a gun or other part hanging below a soldier is left out with
  // it. The cover and zone tests come before the footprint's kind, which would show a cover as a
  // plain floor or solid.
  if (go.GetComponentInParent<Flintmarch::AI::BaseActor>()) return nullptr;
  if (const auto* cover = go.GetComponent<Flintmarch::AI::Cover>()) return cover->IsTall() ? "tall cover" : "cover";
  if (go.GetComponent<Flintmarch::AI::DarknessZone>()) return "darkness";
  if (go.GetComponent<Flintmarch::AI::LightZone>()) return "light";
  if (go.GetComponent<Flintmarch::AI::GrassZone>()) return "grass";
  if (go.GetComponent<Flintmarch::AI::SearchZone>()) return "search";
  switch (f.kind) {
    case Holdout::LevelFootprint::Kind::Floor: return "floor";
    case Holdout::LevelFootprint::Kind::Solid: return "solid";
    default: return nullptr;
  }
}

// Folds one value into a running hash, in the manner of FNV-1a but 64 bits at a time. The product
// wraps modulo 2^64, and order matters, so callers must mix their values in a fixed order.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001b3ull; }

}  // namespace

SkirmishReplay::SkirmishReplay(SkirmishMatch& match, const SkirmishObserver& observer, double samplesPerSecond)
    : match_(match), observer_(observer), recorder_(samplesPerSecond) {
  recorder_.AddStyle(kTeamNames[0], "#2f6fdb", 0.45f);
  recorder_.AddStyle(kTeamNames[1], "#d2452f", 0.45f);
  recorder_.AddCategory("death", "#c0302a");
  recorder_.AddCategory("grenade", "#e08a1a");
  recorder_.AddCategory("outcome", "#262a33");
  AddLevel();
}

void SkirmishReplay::AddLevel() {
  const Holdout::World& world = match_.world();
  std::vector<Holdout::LevelFootprint> footprints = Holdout::LevelFootprints(world);
  // The ground and walls beneath, then the zones, then the covers on top.
  for (const char* pass : {"floor", "solid", "zones", "cover"})
    for (const Holdout::LevelFootprint& f : footprints) {
      const char* kind = ShapeKind(f);
      if (!kind) continue;
      const std::string k = kind;
      const bool cover = k == "cover" || k == "tall cover";
      const bool zone = k != "floor" && k != "solid" && !cover;
      // Matches the kind to its pass: "grass" belongs to "zones" and "tall cover" to "cover",
      // while "floor" and "solid" are passes of their own. A new kind from ShapeKind lands among
      // the zones unless it is excluded above.
      if (std::string(pass) != (zone ? "zones" : cover ? "cover" : k)) continue;
      for (const auto& outline : f.polygons) recorder_.AddShape(kind, outline);
    }
  for (const Flintmarch::SpawnArea* area : world.FindObjectsOfType<Flintmarch::SpawnArea>()) {
    // The corners are built from the half size in the area's own space and go round the rectangle
    // in order; TransformPoint then carries the area's rotation into the outline.
    const Holdout::Vector3 h = area->Size * 0.5f;
    const Holdout::Transform& t = area->transform();
    const std::array<Holdout::Vector3, 4> outline = {t.TransformPoint({-h.x, 0, -h.z}), t.TransformPoint({h.x, 0, -h.z}),
                                                     t.TransformPoint({h.x, 0, h.z}), t.TransformPoint({-h.x, 0, h.z})};
    recorder_.AddShape("spawn", outline, area->Side >= 0 && area->Side < 2 ? kTeamNames[area->Side] : "spawn");
  }
  recorder_.SetBounds(Holdout::LevelBounds(world));
}

void SkirmishReplay::AfterFrame(const std::vector<SkirmishEvent>& events) {
  const double now = match_.seconds();
  const bool due = recorder_.Due(now);
  // The sample is opened before anything of this frame is recorded, and SampleAgents fills it at
  // the end. Events do not wait for one: at 60 fps and 10 samples a second most frames have no
  // sample, yet their shots must be kept.
  if (due) recorder_.BeginSample(now);
  const auto styleOf = [](int team) { return team >= 0 && team < 2 ? kTeamNames[team] : ""; };
  for (const SkirmishEvent& e : events) {
    const std::string who = e.agent >= 0 ? match_.agents()[static_cast<std::size_t>(e.agent)].name : "someone";
    switch (e.kind) {
      case SkirmishEvent::Kind::Shot: recorder_.Shot(e.from, e.to, e.hit, styleOf(e.team)); break;
      case SkirmishEvent::Kind::Throw:
        recorder_.Grenade(e.from, e.to, styleOf(e.team));
        recorder_.Timeline(now, "grenade", who + " throws a grenade");
        break;
      case SkirmishEvent::Kind::Blast: recorder_.Mark(e.from, "blast", who + "'s grenade"); break;
      case SkirmishEvent::Kind::Death:
        recorder_.Mark(e.from, "death", who);
        recorder_.Timeline(now, "death", who + " falls");
        break;
      case SkirmishEvent::Kind::CoverTaken: break;
    }
  }
  if (due) SampleAgents();
}

void SkirmishReplay::SampleAgents() {
  namespace AI = Flintmarch::AI;
  const auto& agents = match_.agents();
  for (std::size_t i = 0; i < agents.size(); ++i) {
    const SkirmishAgent& a = agents[i];
    const Holdout::GameObject* go = a.object.Get();
    // A fallen soldier gets no entity in this sample, and one whose object is gone has no position
    // to read.
    if (!a.alive || !go) continue;
    const Flintmarch::CharacterHealth* health = a.health.Get();
    const std::uint64_t key = go->GetInstanceID();
    recorder_.Entity(key, a.name, kTeamNames[a.team], go->transform().position(), go->transform().eulerAngles().y,
                     health ? health->Health : 0.0f, health ? health->MaxHealth : 0.0f);

    const AI::State* state = observer_.StateOf(static_cast<int>(i));
    const Flintmarch::CharacterMotor* motor = a.motor.Get();
    const Flintmarch::BaseGun* gun = motor ? motor->HeldGun() : nullptr;
    const AI::BaseActor* actor = a.actor.Get();
    const bool inCover = actor && actor->Cover();
    // What the panel shows changes rarely; its signature changes with it.
    std::uint64_t signature = 0xcbf29ce484222325ull;
    signature = Mix(signature, inCover ? 1 : 0);
    // The added 1 keeps an empty gun apart from no gun: 0 rounds give 1, no gun gives 0.
    signature = Mix(signature, static_cast<std::uint64_t>(gun ? gun->LoadedBulletsLeft + 1 : 0));
    // The running count stands in for the event texts, since each consumed event raises it.
    signature = Mix(signature, static_cast<std::uint64_t>(observer_.EventsConsumed(static_cast<int>(i))));
    if (state) {
      for (int l = 0; l < static_cast<int>(state->Layers.size()); ++l)
        signature = Mix(signature, static_cast<std::uint64_t>(static_cast<std::uint32_t>(state->GetCurrentNode(l))));
      const Holdout::GameObject* target = state->Target.Get();
      signature = Mix(signature, target ? target->GetInstanceID() : 0);
      signature = Mix(signature, state->IsTargetVisible ? 1 : 0);
    }
    // The panel is built in a callable so that the recorder can leave it out while the signature
    // is unchanged. It captures this turn's locals by reference, so it must run before Detail
    // returns. A changing value added to the panel has to be mixed into the signature too.
    recorder_.Detail(key, signature, [&] {
      nlohmann::json d = nlohmann::json::object();
      if (state && state->Brain()) {
        const AI::Brain& brain = *state->Brain();
        nlohmann::json layers = nlohmann::json::array();
        // The State and the brain each have their own list of layers; stopping at the shorter one
        // keeps the index in range for both.
        for (int l = 0; l < static_cast<int>(state->Layers.size()) && l < static_cast<int>(brain.Layers.size()); ++l) {
          // Id 0 reads "none", and an id the brain does not find reads as its number, such as
          // "node 17".
          const int id = state->GetCurrentNode(l);
          const AI::ActionNode* node = id ? brain.Actions.Find(id) : nullptr;
          layers.push_back({{"layer", brain.Layers[static_cast<std::size_t>(l)].Name},
                            {"node", node ? node->Name : id ? "node " + std::to_string(id) : "none"},
                            {"id", id}});
        }
        d["brain"] = match_.teams()[static_cast<std::size_t>(a.team)].brain;
        d["layers"] = std::move(layers);
        const Holdout::GameObject* target = state->Target.Get();
        // A target may be what a soldier carries (a heard gun): name the soldier.
        const int targetAgent = target ? match_.AgentOf(target) : -1;
        d["target"] = targetAgent >= 0 ? agents[static_cast<std::size_t>(targetAgent)].name
                      : target         ? target->name()
                                       : std::string("none");
        d["target visible"] = target && state->IsTargetVisible;
        d["last events"] = observer_.LastEvents(static_cast<int>(i));
      } else {
        d["brain"] = "not running";
      }
      d["in cover"] = inCover;
      if (gun) d["magazine"] = std::to_string(gun->LoadedBulletsLeft) + " of " + std::to_string(gun->MagazineSize);
      return d;
    });
  }
  nlohmann::json status = nlohmann::json::object();
  for (const TeamStats& t : match_.teams())
    status[kTeamNames[t.side]] = std::to_string(t.alive) + " alive, " + std::to_string(t.kills) + " kills";
  recorder_.Status(status);
}

bool SkirmishReplay::Write(const std::string& path, const SkirmishReport& report, std::string& error) {
  // Each call adds the outcome to the timeline, so Write belongs once at the end, after the last
  // AfterFrame.
  recorder_.Timeline(report.simulatedSeconds, "outcome", report.outcome);
  const std::string title = "holdout skirmish, seed " + std::to_string(report.seed) + ": " +
                            report.teams[0].brain + " v " + report.teams[1].brain + ", " + report.outcome;
  return recorder_.WriteHtml(path, title, error);
}

}  // namespace HoldoutApp
