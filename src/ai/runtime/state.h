#pragma once
// The per-agent runtime of a shared Brain. The brain is read-only while it
// runs; everything that changes while an agent lives sits here: one
// LayerState per brain layer, the agent's variable values and scratch
// arrays, and the perception record (target, visibility, friends, pending
// death and spawn checks).
//
// The agent's controller creates the State, calls Setup when it wakes and
// whenever its brain changes, writes its FieldOfView and ViewDistance into
// it and calls Update once per frame. Actions talk back through AIResult and
// the operations below (Trigger, Go, GetValue, Dereference, GetPosition...).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/model/ai_result.h"
#include "ai/model/brain.h"
#include "ai/model/serializable_dictionary.h"
#include "ai/runtime/event_desc.h"
#include "ai/runtime/layer_state.h"
#include "ai/runtime/state_observer.h"
#include "ai/runtime/state_registry.h"
#include "engine/math/vector.h"
#include "engine/scene/object.h"

namespace Holdout {
class Animator;
class GameObject;
class NavMeshPath;
class World;
}  // namespace Holdout

namespace Flintmarch::AI {

class Actor;
class BaseActor;
struct GeneratedAlert;

class State {
 public:
  // Trigger targets with a meaning of their own.
  static constexpr int EntryID = AI::EntryID;
  static constexpr int AnyID = AI::AnyID;
  static constexpr int ExitID = AI::ExitID;
  static constexpr int FailID = AI::FailID;
  // How many settling cycles one level of a layer runs in a pass at most
  // (each cycle makes up to 100 transitions).
  static constexpr int kMaxSettleCycles = 100;

  using ValueMap = SerializableDictionary<int, AI::Value>;
  // Each scratch array is its own shared storage: an array value handed out
  // (a found-actors list saved in a variable, sent to a friend) keeps its
  // elements alive and in place however many other arrays come and go.
  using ArrayMap = SerializableDictionary<int, ValueArray>;

  // The state lives in `world`: its frame time, its seeded random source and
  // its registry of agents.
  explicit State(Holdout::World& world);
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // --- Fields ---------------------------------------------------------------
  // View cone in degrees and sight range; overwritten every frame by the controller.
  float FieldOfView = 200.0f;
  float ViewDistance = 40.0f;
  // The current target, none when there is no target.
  Holdout::Ref<Holdout::GameObject> Target;
  Holdout::Ref<AI::BaseActor> TargetActor;
  // Last known target position.
  Holdout::Vector3 TargetPosition;
  bool IsTargetVisible = false;
  bool WasTargetLastSeenNearCover = false;
  float TargetVisibleTime = 0.0f;
  float TargetInvisibleTime = 0.0f;
  // One-shot latches of the Investigate, Search and TargetTooClose events.
  bool WasInvestigationTriggered = false;
  bool WasSearchTriggered = false;
  bool WasTargetTooClose = false;
  // Sender records of target sharing.
  Holdout::Ref<Holdout::GameObject> TargetSenderThisFrame;
  Holdout::Ref<Holdout::GameObject> TargetSenderLastFrame;
  // Seconds since the target was last shared with friends.
  float TargetSendTimer = 0.0f;
  // Reusable path buffer of the movement actions; null until first needed.
  std::unique_ptr<Holdout::NavMeshPath> Path;
  // One element per brain layer, same index.
  std::vector<LayerState> Layers;
  // The agent's own variable values, trigger arguments and saved values.
  ValueMap Values;
  // Scratch arrays handed out by GetArray.
  ArrayMap Arrays;

  // --- Properties -------------------------------------------------------------
  const AI::Brain* Brain() const { return _brain; }
  AI::Actor* Actor() const { return _actor; }
  // The actor's scene object; null without an actor.
  Holdout::GameObject* Object() const;
  float TimeAlive() const { return _timeAlive; }
  Holdout::Animator* Animator() const { return _animator; }
  Holdout::World& World() const { return world_; }
  // The frame time of the update in progress (the world's scaled frame time).
  float DeltaTime() const { return _dt; }
  // Uniform in [min, max] from the world's seeded source.
  float RandomRange(float min, float max) const;

  // The watcher of transitions, events and results; null for none.
  void SetObserver(StateObserver* observer) { _observer = observer; }
  StateObserver* Observer() const { return _observer; }

  // --- Running ----------------------------------------------------------------
  // Binds to a brain and a body; re-binding keeps the layers whose current
  // node the new brain still has. A null brain makes the state inert.
  void Setup(const AI::Brain* value, AI::Actor* actor);
  // One frame of the agent.
  void Update();
  // The layer's current node; 0 for a layer that does not exist.
  int GetCurrentNode(int layer) const;

  // Fire node trigger `id` as if from the layer's current node.
  bool Trigger(int layer, int id);
  // Fire node trigger `id` on behalf of `source`.
  bool Trigger(int layer, const ActionNode* source, int id);
  // Fire a trigger object as if from the layer's current node.
  bool Trigger(int layer, const NodeTrigger* trigger);
  // Follow `trigger` inside super action `parent` (null at the top level);
  // true when the layer moved.
  bool Trigger(int layer, const ActionNode* parent, const NodeTrigger* trigger);
  // Store result values into the trigger's value slots and fire it.
  bool resultTrigger(int layer, const ActionNode* source, int id, const ValueList* values);
  // Make node `value` the layer's current node.
  void Go(int layer, int value);

  // --- Values -----------------------------------------------------------------
  AI::Value GetValue(int id) const;
  AI::Value Evaluate(int id);
  AI::Value Dereference(const AI::Value& value);
  // A scratch array of at least `reserved` elements kept under `id`.
  ValueList& GetArray(int id, int reserved);
  // The same array as shared storage, for array values that may outlive the call.
  ValueArray GetSharedArray(int id, int reserved);
  void EvaluateSave(int id);
  void EvaluateGlobalSaves(int layerIndex);
  static ValueType GetBuiltinValueType(BuiltinValue id);
  AI::Value GetBuiltin(BuiltinValue id);
  Holdout::Vector3 GetPosition(const AI::Value& value);
  Holdout::Vector3 GetDirection(const AI::Value& value);
  bool GetFacing(const AI::Value& value, Holdout::Vector3 forward, Holdout::Vector3& result);

  // --- Perception -------------------------------------------------------------
  void Feed(const EventDesc& desc, bool isHeard);
  void Feed(AIEvent type, bool isHeard);
  void Feed(AIEvent type, const AI::Value& value0, bool isHeard);
  void Feed(AIEvent type, const AI::Value& value0, const AI::Value& value1, bool isHeard);
  void Feed(AIEvent type, const AI::Value& value0, const AI::Value& value1, const AI::Value& value2, bool isHeard);
  void Feed(AIEvent type, const AI::Value& value0, const AI::Value& value1, const AI::Value& value2,
            const AI::Value& value3, bool isHeard);
  // An alert the agent heard.
  void Feed(const GeneratedAlert& alert);
  void SetTarget(Holdout::GameObject* value);
  void SetTargetAt(Holdout::GameObject* value, Holdout::Vector3 position);
  void SetTargetPosition(Holdout::Vector3 position);
  void UnsetTarget();
  void UpdateTargetVisibility(bool previousValue);
  bool isVisible(const Holdout::GameObject* obj, float height);
  // True when at least one friend was told.
  bool SpreadTargetToFriends(float distance);
  void CheckDeathsAndSpawns();

  // The friends found by the last scan (first FriendCount valid) and the
  // close enemies (first CloseEnemyCount valid).
  int FriendCount() const { return _friendCount; }
  State* Friend(int index) const;
  int CloseEnemyCount() const { return _closeEnemyCount; }
  AI::BaseActor* CloseEnemy(int index) const;
  // Objects whose death, resurrection or spawn waits to be seen.
  const std::vector<Holdout::Ref<Holdout::GameObject>>& PendingDeaths() const { return _deathCheck; }
  const std::vector<Holdout::Ref<Holdout::GameObject>>& PendingSpawns() const { return _spawnCheck; }

 private:
  // The pass of one layer; true when the layer freezes the layers above it.
  bool updateLayer(int layer);
  void countDownHolds(LayerState& layer);
  bool updateSpecificLayer(int layer, int parentId);
  bool updateSpecificLayer(int layer, int parentId, bool updateAny, bool& hadAny);
  bool evaluateTriggers(int layer, const ActionNode* parent, const std::vector<int>* triggers, TransitionKind origin);
  bool searchForEvent(int layer, EventDesc& desc, AIEvent type, int id);
  bool fireResult(int layer, const ActionNode* node, int trigger, const ValueList& values, TransitionKind kind);
  const ActionNode* enclosing(const ActionNode* node) const;
  // Forgets the target and restarts every layer from its entry (keeping its events).
  void resetForLife();

  void updateFriendsAndCloseEnemies();
  void checkVeryCloseEnemies();
  // Following, losing, sharing and searching for the target, once per frame.
  void trackTarget();
  // The reactions of Feed to hits, enemy sounds and friends' targets.
  void onHit(const EventDesc& desc);
  void onSound(const EventDesc& desc);
  void onFriendTarget(const EventDesc& desc);
  // The Self/Friend/Enemy event derived from a death, resurrection or spawn.
  void feedSpecific(const Holdout::GameObject& obj, const AI::Value& value0, AIEvent self, AIEvent friendly,
                    AIEvent enemy);
  // The target change shared by SetTarget and SetTargetAt; returns the
  // visibility to compare the next test with.
  bool changeTarget(Holdout::GameObject* value);
  void moveTargetPosition(Holdout::Vector3 position, float threshold);
  bool isTargetNearCover();
  void checkPending(std::vector<Holdout::Ref<Holdout::GameObject>>& pending, bool spawns);

  // The body seen through the spatial interface.
  void bindActor(AI::Actor* actor);
  bool actorIsAlive() const;
  bool sameSide(const AI::BaseActor& other) const;
  AI::BaseActor* actorOf(const Holdout::GameObject* object) const;
  static Holdout::GameObject* sceneObjectOf(const AI::Value& value);
  static Holdout::Vector3 positionOf(const Holdout::GameObject& object);
  Holdout::Vector3 selfPosition() const;
  Holdout::Vector3 selfForward() const;
  Holdout::Vector3 aimTarget();

  Holdout::World& world_;
  const AI::Brain* _brain = nullptr;
  AI::Actor* _actor = nullptr;
  Holdout::Animator* _animator = nullptr;
  StateObserver* _observer = nullptr;
  bool _isAlreadyMovingToANode = false;
  float _timeAlive = 0.0f;
  float _dt = 0.0f;
  std::array<int, 64> _keyTemp{};
  bool _isDead = true;
  std::vector<Holdout::Ref<Holdout::GameObject>> _deathCheck;
  std::vector<Holdout::Ref<Holdout::GameObject>> _spawnCheck;
  std::vector<Holdout::Ref<Holdout::GameObject>> _checkRemove;
  // The pending list being checked (feeding may change the list itself).
  std::vector<Holdout::Ref<Holdout::GameObject>> _checkPass;
  float _deathCheckWait = 0.0f;
  std::vector<StateHandle> _friends;
  std::vector<Holdout::Ref<AI::BaseActor>> _closeEnemies;
  int _friendCount = 0;
  int _closeEnemyCount = 0;
  float _closeUpdateDelay = 0.0f;
  float _targetSearchDelay = 0.0f;
  float _visibilityDelay = 0.0f;

  // What the transition in progress was set off by (for the observer).
  struct Cause {
    TransitionKind Kind = TransitionKind::Direct;
    int Trigger = 0;
    int ExitClimbs = 0;
    int FailClimbs = 0;
  };
  Cause _cause;
  // Where searchForEvent copies a consumed event.
  EventDesc _eventScratch;
  // The HearFriendTarget event being shared.
  EventDesc _shareScratch;
  int _evaluationDepth = 0;
};

}  // namespace Flintmarch::AI
