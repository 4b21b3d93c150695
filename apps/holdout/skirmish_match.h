#pragma once
// A match of two teams of AI soldiers on a skirmish level: the level is
// loaded, each team's soldiers enter in its spawn area (team one the area of
// Side 0, team two that of Side 1), and the world steps at a fixed frame time
// until a team has no one alive or the time runs out. A fallen soldier's
// body leaves the field a little after its death (time enough for the others
// to see it fall), so that corpses do not stand in the line of fire as walls.
// The match watches its
// world after every frame and keeps what the report, the picture and the
// replay need.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/model/brain.h"
#include "engine/math/vector.h"
#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace Flintmarch {
class CharacterHealth;
class CharacterMotor;
namespace AI {
class BaseActor;
class Cover;
}  // namespace AI
}  // namespace Flintmarch

namespace HoldoutApp {

struct SkirmishSettings {
  std::uint64_t seed = 1;
  double minutes = 3.0;  // [min] of game time at most
  int teamSize = 8;
  double fps = 60.0;
  std::string scene = "scenes/skirmish.scene.json";    // relative to the data root, or a path
  std::string prefab = "prefabs/ai_soldier.prefab.json";
  // One brain file per team; one file serves both.
  std::array<std::string, 2> brains = {"brains/soldier.brain.json", "brains/soldier.brain.json"};
};

struct TeamStats {
  int side = 0;
  std::string brain;  // the brain file's name
  int alive = 0;
  int kills = 0;
  int deaths = 0;
  int shots = 0;
  int hits = 0;  // bullets that hurt a soldier of the other team
  int friendlyHits = 0;
  int grenades = 0;
  int coversTaken = 0;
  double coverSeconds = 0.0;  // summed over the team's soldiers
  double aliveSeconds = 0.0;  // summed over the team's soldiers
  int searchesStarted = 0;
  int searchesFound = 0;  // searches that ended by finding the target
  int eventsSent = 0;
};

// One soldier of the match and what was seen of it.
struct SkirmishAgent {
  std::string name;  // "Blue 3"
  int team = 0;      // 0 or 1
  Holdout::Ref<Holdout::GameObject> object;
  Holdout::Ref<Flintmarch::CharacterHealth> health;
  Holdout::Ref<Flintmarch::CharacterMotor> motor;
  Holdout::Ref<Flintmarch::AI::BaseActor> actor;
  bool alive = true;
  Holdout::Vector3 diedAt;
  double diedAtSeconds = 0.0;
  bool removed = false;  // the body has left the field
  Holdout::ObjectRef cover;  // the cover it is in, if any
  int lastHitBy = -1;        // team of the last bullet that hurt it
  std::vector<Holdout::Vector3> path;  // sampled positions, for the picture
};

struct SkirmishEvent {
  enum class Kind { Shot, Throw, Blast, Death, CoverTaken } kind = Kind::Shot;
  int team = -1;      // whose soldier did it (the victim's for a death)
  int agent = -1;     // index in agents(), -1 when unknown
  Holdout::Vector3 from, to;
  bool hit = false;
};

class SkirmishMatch {
 public:
  // Loads the brains, the level and the soldiers; null with a message that
  // names the file at fault.
  static std::unique_ptr<SkirmishMatch> Create(const SkirmishSettings& settings, std::string& error);
  ~SkirmishMatch();
  SkirmishMatch(const SkirmishMatch&) = delete;
  SkirmishMatch& operator=(const SkirmishMatch&) = delete;

  // One frame of the world and of the watching; false once the match is over.
  bool Step();
  // The watching alone, for a caller that steps the world itself by
  // frameTime(); false once the match is over.
  bool AfterFrame();
  float frameTime() const { return dt_; }
  bool Over() const { return over_; }
  // After every watched frame, with what happened in it (`events` is
  // reused, valid until the next frame).
  void SetFrameListener(std::function<void(const std::vector<SkirmishEvent>& events)> listener) {
    frameListener_ = std::move(listener);
  }

  Holdout::World& world() { return *world_; }
  const SkirmishSettings& settings() const { return settings_; }
  const std::vector<SkirmishAgent>& agents() const { return agents_; }
  const std::array<TeamStats, 2>& teams() const { return teams_; }
  const std::array<const Flintmarch::AI::Brain*, 2>& brains() const { return brainOf_; }
  // Game seconds since the soldiers entered, and frames stepped.
  double seconds() const { return seconds_; }
  long long frames() const { return frames_; }
  // -1 while nobody has won (and at a time limit), else the winning team.
  int winner() const { return winner_; }
  // The agent whose soldier `object` is or carries, or -1.
  int AgentOf(const Holdout::Object* object) const;
  // Every cover any soldier took, in the order first taken.
  const std::vector<Holdout::ObjectRef>& coversUsed() const { return coversUsed_; }
  // Every shot, throw, blast and death, for the picture.
  const std::vector<SkirmishEvent>& history() const { return history_; }

 private:
  explicit SkirmishMatch(const SkirmishSettings& settings);
  bool Load(std::string& error);
  bool Spawn(std::string& error);
  void Watch();
  void WatchCombat();
  void WatchAgents(float dt);

  SkirmishSettings settings_;
  std::unique_ptr<Holdout::World> world_;
  std::vector<std::shared_ptr<const Flintmarch::AI::Brain>> brainStore_;
  std::array<const Flintmarch::AI::Brain*, 2> brainOf_{};
  std::vector<SkirmishAgent> agents_;
  std::map<std::uint64_t, int> agentByObject_;  // instance id of the root -> agent
  std::array<TeamStats, 2> teams_;
  std::vector<Holdout::ObjectRef> coversUsed_;
  std::vector<SkirmishEvent> frameEvents_;
  std::vector<SkirmishEvent> history_;
  std::function<void(const std::vector<SkirmishEvent>&)> frameListener_;
  double seconds_ = 0.0;
  long long frames_ = 0;
  long long frameLimit_ = 0;
  float dt_ = 1.0f / 60.0f;
  int winner_ = -1;
  bool over_ = false;
  double nextPathSample_ = 0.0;
};

}  // namespace HoldoutApp
