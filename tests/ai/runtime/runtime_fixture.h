#pragma once
// Brains built inline for the runtime's tests: a scriptable stub action, a
// counting extension, an observer that writes what happens as short lines,
// and a world with bodies driven by a recording motor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/model/base_action.h"
#include "ai/model/base_extension.h"
#include "ai/model/brain.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/actor_motor.h"
#include "ai/spatial/layers.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI::RuntimeTest {

using Holdout::Vector3;

// Reports the scripted results in order, then `Otherwise`; `Hook`, when set,
// decides instead. Counts its calls.
class Scripted : public BaseAction {
  FLINTMARCH_ATTACHMENT(Scripted, BaseAction)
 public:
  std::vector<AIResult> Results;
  AIResult Otherwise{AIResultType::Nothing};
  std::function<AIResult(State&, int)> Hook;
  std::function<void(State&, int)> OnExit;
  int Enters = 0;
  int Updates = 0;
  int Exits = 0;
  void Enter(State&, int, ActionState&) override { ++Enters; }
  void Exit(State& state, int layer, ActionState&) override {
    ++Exits;
    if (OnExit) OnExit(state, layer);
  }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Counting : public BaseExtension {
  FLINTMARCH_ATTACHMENT(Counting, BaseExtension)
 public:
  int Begins = 0;
  int Updates = 0;
  int Ends = 0;
  void Begin(State&, int, ExtensionState&) override { ++Begins; }
  void Update(State&, int, ExtensionState&) override { ++Updates; }
  void End(State&, int, ExtensionState&) override { ++Ends; }
};

// Writes transitions as "L<layer> <from>><to> <kind>" and fed events as
// "fed <event>", in order.
class Recorder : public StateObserver {
 public:
  std::vector<std::string> lines;
  std::vector<AIEvent> fed;
  std::vector<TransitionRecord> transitions;
  void OnTransition(const TransitionRecord& r) override;
  void OnEventFed(const State&, const EventDesc& desc, bool) override;
  void OnEventConsumed(const State&, int, int, const EventDesc&) override {}
  void OnActionResult(const State&, int, int, const AIResult&) override {}
  // The fed events from `from` on.
  std::vector<AIEvent> FedSince(std::size_t from) const {
    return {fed.begin() + static_cast<std::ptrdiff_t>(from), fed.end()};
  }
};

// A motor that stays in place and records what the body is asked to do.
class RecordingMotor : public Holdout::Behaviour, public ActorMotor {
  HOLDOUT_CLASS(RecordingMotor, Holdout::Behaviour)
 public:
  std::vector<std::pair<Vector3, float>> moves;
  std::vector<CharacterMovement> movements;
  std::vector<Vector3> looks, aims, fires;
  int equips = 0, crouches = 0, blocks = 0, melees = 0, reloads = 0;
  std::vector<std::string> customActions;
  bool performing = false;
  bool equipped = false;
  Vector3 head = Vector3::forward();

  void InputMoveTo(Vector3 target, float speed, bool) override { moves.emplace_back(target, speed); }
  void StopMoving() override {}
  void InputMovement(const CharacterMovement& m) override { movements.push_back(m); }
  void InputRoll(float) override {}
  void InputCrouch() override { ++crouches; }
  void InputLook(Vector3 p) override { looks.push_back(p); }
  void InputAim(Vector3 p) override { aims.push_back(p); }
  void InputFireAvoidFriendly() override { fires.push_back(Vector3()); }
  void InputFireAvoidFriendly(Vector3 p) override { fires.push_back(p); }
  void InputReload() override { ++reloads; }
  void InputEquip() override { ++equips; }
  void InputEquip(const WeaponDescription&) override { ++equips; }
  void InputUnequip() override {}
  void InputMelee() override { ++melees; }
  void InputBlock() override { ++blocks; }
  void InputThrowGrenade(Vector3) override {}
  void InputCustomAction(const std::string& name) override { customActions.push_back(name); }
  void InputTakeCover() override {}
  void InputLeaveCover() override {}
  Vector3 HeadDirection() const override { return head; }
  Vector3 MoveDirection() const override { return Vector3::zero(); }
  Vector3 BodyLookTarget() const override { return Vector3::zero(); }
  WeaponDescription Weapon() const override { return {}; }
  bool IsEquipped() const override { return equipped; }
  bool IsUnequipped() const override { return !equipped; }
  bool IsReloading() const override { return false; }
  bool IsRolling() const override { return false; }
  bool IsThrowing() const override { return false; }
  bool IsPerformingCustomAction() const override { return performing; }
  bool IsCrouching() const override { return false; }
  const IGrenade* PotentialGrenade() const override { return nullptr; }
  Vector3 GrenadePathOrigin(float) const override { return Vector3::zero(); }
  GrenadeThrowSettings GrenadeSettings() const override { return {}; }
  int CalculateGrenadePath(Vector3, Vector3, const GrenadeThrowSettings&, float, float,
                           std::span<Vector3>) const override {
    return 0;
  }
};

// One world, one brain with layer 0, one agent State without a body unless
// a test gives it one.
class BrainFixture : public ::testing::Test {
 protected:
  Holdout::World world;
  Brain brain;
  State state{world};
  Recorder recorder;

  BrainFixture() { state.SetObserver(&recorder); }

  int AddLayer(const std::string& name = "Layer") { return brain.AddLayer(name); }
  // A scripted action node; its object stays owned by the brain.
  Scripted& AddScripted(int layer, int parent, int& id, const std::string& name = "");
  Counting& AddCounting(int action, int& id);
  void Target(int trigger, int to) { brain.GetNodeTrigger(trigger)->Target = to; }
  int SuccessOf(int action) const { return brain.GetAction(action)->SuccessTrigger; }
  int FailureOf(int action) const { return brain.GetAction(action)->FailureTrigger; }
  int InitOf(int layer) const { return brain.Layers[static_cast<std::size_t>(layer)].Entry.Init; }
  int SuperInitOf(int action) const { return brain.GetAction(action)->Entry->Init; }
  // An event trigger on the Any node of a layer (or of a super action).
  int AnyEvent(int layer, int super, AIEvent e, int to);
  // An event trigger on a node.
  int NodeEvent(int action, AIEvent e, int to);

  void Start() { state.Setup(&brain, nullptr); }
  void Frame(float dt = 0.1f) {
    world.time().deltaTime = dt;
    ++world.time().frameCount;
    state.Update();
  }
  int Current(int layer = 0) const { return state.GetCurrentNode(layer); }
};

// A body 1.8 m tall (a capsule on the Character layer) with a recording motor.
Actor& AddBody(Holdout::World& world, Vector3 position, int side, const std::string& name = "body");
inline RecordingMotor& MotorOf(Actor& actor) { return *actor.GetComponent<RecordingMotor>(); }
inline void Place(Actor& actor, Vector3 position) {
  actor.transform().SetPosition(position);
  Holdout::Physics::SyncTransforms(actor.world());
}

}  // namespace Flintmarch::AI::RuntimeTest
