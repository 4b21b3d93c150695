#pragma once
// Runs one action the way an agent does: a brain whose only layer enters a
// node of that action, a State bound to a body in a small level, and a
// scripted motor that records what the body is asked each frame and whose
// read-outs (weapon, reloading, rolling, throwing...) the test sets.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ai/model/base_action.h"
#include "ai/model/brain.h"
#include "ai/runtime/state.h"
#include "ai/runtime/state_registry.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/actor_motor.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/spatial_scene.h"
#include "ai/spatial/weapon_description.h"
#include "engine/physics/physics.h"

namespace Flintmarch::AI::ActionTest {

using Holdout::Vector3;

class TestGun : public Holdout::Behaviour, public IGun {
  HOLDOUT_CLASS(TestGun, Holdout::Behaviour)
 public:
  int loaded = 10;
  int total = 30;
  bool canLoad = true;
  WeaponType type = WeaponType::Rifle;
  int GetLoadedBulletsLeft() const override { return loaded; }
  int GetTotalBulletsLeft() const override { return total; }
  bool CanLoad() const override { return canLoad; }
  WeaponType GetWeaponType() const override { return type; }
};

class TestMelee : public Holdout::Behaviour, public IMelee {
  HOLDOUT_CLASS(TestMelee, Holdout::Behaviour)
 public:
  WeaponType type = WeaponType::Fist;
  WeaponType GetWeaponType() const override { return type; }
};

class TestInventory : public Holdout::Behaviour, public ICharacterInventory {
  HOLDOUT_CLASS(TestInventory, Holdout::Behaviour)
 public:
  std::vector<WeaponDescription> weapons;
  std::span<const WeaponDescription> GetWeapons() const override { return weapons; }
};

// Records the requests of the frame (cleared before each frame) and plays
// the read-outs the test sets. Equipping makes the weapon current; taking
// cover takes `coverToTake` when set.
class TestMotor : public Holdout::Behaviour, public ActorMotor {
  HOLDOUT_CLASS(TestMotor, Holdout::Behaviour)
 public:
  // Requests of the frame.
  std::vector<std::pair<Vector3, float>> moves;
  std::vector<CharacterMovement> movements;
  std::vector<Vector3> looks, aims, throws;
  std::vector<float> rolls;
  std::vector<WeaponDescription> equipsOf;
  int fires = 0, reloads = 0, equips = 0, unequips = 0, melees = 0, blocks = 0, crouches = 0, takeCovers = 0,
      leaveCovers = 0;
  // Read-outs.
  WeaponDescription weapon;
  bool equipped = false, reloading = false, rolling = false, throwing = false;
  Vector3 moveDirection, lookTarget;
  Cover* coverToTake = nullptr;

  void Clear();

  void InputMoveTo(Vector3 target, float speed, bool) override { moves.emplace_back(target, speed); }
  void StopMoving() override {}
  void InputMovement(const CharacterMovement& m) override { movements.push_back(m); }
  void InputRoll(float angle) override { rolls.push_back(angle); }
  void InputCrouch() override { ++crouches; }
  void InputLook(Vector3 p) override { looks.push_back(p); }
  void InputAim(Vector3 p) override { aims.push_back(p); }
  void InputFireAvoidFriendly() override { ++fires; }
  void InputFireAvoidFriendly(Vector3 p) override {
    ++fires;
    aims.push_back(p);
  }
  void InputReload() override { ++reloads; }
  void InputEquip() override { ++equips; }
  void InputEquip(const WeaponDescription& w) override {
    weapon = w;
    equipsOf.push_back(w);
  }
  void InputUnequip() override { ++unequips; }
  void InputMelee() override { ++melees; }
  void InputBlock() override { ++blocks; }
  void InputThrowGrenade(Vector3 p) override { throws.push_back(p); }
  void InputCustomAction(const std::string&) override {}
  void InputTakeCover() override;
  void InputLeaveCover() override { ++leaveCovers; }
  Vector3 HeadDirection() const override { return Vector3::forward(); }
  Vector3 MoveDirection() const override { return moveDirection; }
  Vector3 BodyLookTarget() const override { return lookTarget; }
  WeaponDescription Weapon() const override { return weapon; }
  bool IsEquipped() const override { return equipped; }
  bool IsUnequipped() const override { return !equipped; }
  bool IsReloading() const override { return reloading; }
  bool IsRolling() const override { return rolling; }
  bool IsThrowing() const override { return throwing; }
  bool IsPerformingCustomAction() const override { return false; }
  bool IsCrouching() const override { return false; }
  const IGrenade* PotentialGrenade() const override { return nullptr; }
  Vector3 GrenadePathOrigin(float) const override { return Vector3::zero(); }
  GrenadeThrowSettings GrenadeSettings() const override { return {}; }
  int CalculateGrenadePath(Vector3, Vector3, const GrenadeThrowSettings&, float, float,
                           std::span<Vector3>) const override {
    return 0;
  }
};

// An agent of its own (body, motor, State registered in the world's
// registry) that remembers the events fed to it.
struct Listener : StateObserver {
  std::vector<EventDesc> fed;
  void OnTransition(const TransitionRecord&) override {}
  void OnEventFed(const State&, const EventDesc& desc, bool) override { fed.push_back(desc); }
  void OnEventConsumed(const State&, int, int, const EventDesc&) override {}
  void OnActionResult(const State&, int, int, const AIResult&) override {}
};

// The agent, its body and its level; tests make one per case.
class ActionRig {
 public:
  Testing::SpatialScene scene;
  Holdout::World& world = scene.world;
  Brain brain;
  State state{world};
  Actor* agent = nullptr;
  TestMotor* motor = nullptr;
  int node = 0;

  ActionRig();
  ~ActionRig();
  ActionRig(const ActionRig&) = delete;
  ActionRig& operator=(const ActionRig&) = delete;

  // Makes `action` the node the agent's only layer enters; the brain owns it.
  template <class A>
  A& Use(std::unique_ptr<A> action) {
    A& a = *action;
    Install(std::move(action));
    return a;
  }
  template <class A>
  A& Use() {
    return Use(std::make_unique<A>());
  }
  // One frame of the agent; the action's result of that frame (Nothing when
  // it was not updated or reported nothing).
  AIResult Frame(float dt = 0.1f);
  // The action's scratch pad as it stands.
  const ActionState& Values() const;
  // The layer enters the node afresh at the next frame, with a new scratch pad.
  void Restart();

  void Place(Vector3 position);
  // The events fed to the agent itself.
  const std::vector<EventDesc>& SelfFed() const;
  // Another AI agent with a body and a State of its own, running a brain
  // that does nothing.
  Listener& AddAgent(const std::string& name, Vector3 at, int side);
  // A weapon item carrying a gun (or a melee weapon).
  WeaponDescription Gun(WeaponType type, TestGun** gun = nullptr);
  WeaponDescription Melee(WeaponType type);

 private:
  struct Results;
  void Install(std::unique_ptr<BaseAction> action);
  std::unique_ptr<Results> results_;
  Brain idle_;
  std::vector<std::unique_ptr<State>> others_;
  std::vector<std::unique_ptr<Listener>> listeners_;
};

}  // namespace Flintmarch::AI::ActionTest
