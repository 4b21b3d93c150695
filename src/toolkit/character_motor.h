#pragma once
// The character body behind the AI's Actor: it walks navigation paths, steers
// directly, turns, crouches, rolls, takes covers, equips and fires weapons,
// strikes and blocks, throws grenades and plays custom actions, all on a
// capsule CharacterController on its object.
//
// Inputs are requests for the frame they are given in; the body acts on them
// after Update (in LateUpdate), so the order of components on the object does
// not matter, and forgets them afterwards. Timed actions (equipping, a roll, a
// throw, a strike, a custom action) run to their end once started.
//
// The body keeps out of other bodies' way (CharacterMotorSystem), tells the
// height listeners on its object (the actor) its standing height at start and
// its current height whenever it changes (the capsule's height follows), and
// raises a death alert when its actor dies.
#include <array>
#include <span>
#include <string>

#include "ai/spatial/actor_motor.h"
#include "ai/spatial/weapon_description.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/component.h"
#include "toolkit/grenade_path.h"

namespace Holdout {
class CharacterController;
class Collider;
}  // namespace Holdout

namespace Flintmarch {

namespace AI {
class Actor;
class Cover;
}  // namespace AI

class BaseGun;
class CharacterInventory;
class Grenade;
class MeleeWeapon;

struct MotorSpeeds {
  float RunSpeed = 4.0f;         // [m/s] at speed factor 1 (0.5 walks, 2 sprints)
  float CrouchFactor = 0.5f;     // speed multiplier while crouched
  float AimFactor = 0.75f;       // speed multiplier while aiming
  float Acceleration = 24.0f;    // [m/s²] toward the wanted velocity
  float TurnRate = 540.0f;       // [degrees/s]
  float Gravity = 9.81f;         // [m/s²] while falling
  float CornerReach = 0.2f;      // [m] a path corner this close is passed
  float AvoidanceRadius = 0.6f;  // [m] room kept from other bodies
  float AvoidanceRate = 4.0f;    // [1/s] speed of the push per metre of overlap
  static void DescribeFields(Holdout::RecordBuilder<MotorSpeeds>& b);
};

struct MotorHeights {
  float StandingHeight = 1.8f;  // [m]
  float CrouchHeight = 1.1f;    // [m] crouched, or hidden behind a low cover
  static void DescribeFields(Holdout::RecordBuilder<MotorHeights>& b);
};

struct MotorTimings {
  float EquipDuration = 0.4f;         // [s]
  float UnequipDuration = 0.3f;       // [s]
  float RollDuration = 0.6f;          // [s]
  float RollSpeed = 6.0f;             // [m/s]
  float ThrowDuration = 0.8f;         // [s] the whole throw
  float ThrowRelease = 0.4f;          // [s] into the throw, the grenade leaves the hand
  float MeleeDuration = 0.6f;         // [s] the whole strike
  float MeleeHit = 0.3f;              // [s] into the strike, the blow lands
  float CustomActionDuration = 1.2f;  // [s]
  float MaxFireAngle = 15.0f;         // [degrees] between facing and target to fire
  float BlockAngle = 60.0f;           // [degrees] either side of facing a block covers
  float CoverRadius = 0.5f;           // [m] reach of the cover search at the feet
  float CoverLeaveDistance = 1.0f;    // [m] walking this far off leaves the cover
  float DeathAlertRange = 20.0f;      // [m]
  static void DescribeFields(Holdout::RecordBuilder<MotorTimings>& b);
};

struct MotorGrenades {
  float MaxVelocity = 12.0f;   // [m/s] the strongest throw
  float Gravity = 9.81f;       // [m/s²]
  float Step = 0.05f;          // [s] between two points of an arc
  float OriginHeight = 1.6f;   // [m] above the feet, where the hand lets go
  float OriginForward = 0.4f;  // [m] ahead of the body
  static void DescribeFields(Holdout::RecordBuilder<MotorGrenades>& b);
};

class CharacterMotor : public Holdout::Behaviour, public AI::ActorMotor {
  HOLDOUT_CLASS(CharacterMotor, Holdout::Behaviour)
 public:
  MotorSpeeds Speeds;
  MotorHeights Heights;
  MotorTimings Timings;
  MotorGrenades Grenades;
  // Holds the inventory's first weapon from the start.
  bool StartEquipped = true;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // --- AI::ActorMotor ------------------------------------------------------
  void InputMoveTo(Holdout::Vector3 target, float speed, bool replan) override;
  void StopMoving() override;
  void InputMovement(const AI::CharacterMovement& movement) override;
  void InputRoll(float angle) override;
  void InputCrouch() override;
  void InputLook(Holdout::Vector3 position) override;
  void InputAim(Holdout::Vector3 position) override;
  void InputFireAvoidFriendly() override;
  void InputFireAvoidFriendly(Holdout::Vector3 position) override;
  void InputReload() override;
  void InputEquip() override;
  void InputEquip(const AI::WeaponDescription& weapon) override;
  void InputUnequip() override;
  void InputMelee() override;
  void InputBlock() override;
  void InputThrowGrenade(Holdout::Vector3 position) override;
  void InputCustomAction(const std::string& name) override;
  void InputTakeCover() override;
  void InputLeaveCover() override;

  Holdout::Vector3 HeadDirection() const override;
  Holdout::Vector3 MoveDirection() const override;
  Holdout::Vector3 BodyLookTarget() const override { return bodyLookTarget_; }
  AI::WeaponDescription Weapon() const override { return weapon_; }
  bool IsEquipped() const override;
  bool IsUnequipped() const override;
  bool IsReloading() const override;
  bool IsRolling() const override { return rollLeft_ > 0.0f; }
  bool IsThrowing() const override { return throwElapsed_ >= 0.0f; }
  bool IsPerformingCustomAction() const override { return customLeft_ > 0.0f; }
  bool IsCrouching() const override { return crouching_; }

  const AI::IGrenade* PotentialGrenade() const override;
  Holdout::Vector3 GrenadePathOrigin(float angle) const override;
  AI::GrenadeThrowSettings GrenadeSettings() const override;
  // The arc of CalculateGrenadePath, cut short where it first runs into level
  // geometry (the grenade stops there).
  int CalculateGrenadePath(Holdout::Vector3 start, Holdout::Vector3 target, const AI::GrenadeThrowSettings& settings,
                           float duration, float bounciness, std::span<Holdout::Vector3> points) const override;

  // --- further read-outs -----------------------------------------------------
  // The cover the body is in, or null.
  AI::Cover* CurrentCover() const;
  bool IsAiming() const { return aiming_; }
  bool IsBlocking() const { return blocking_; }
  bool IsMeleeAttacking() const { return meleeElapsed_ >= 0.0f; }
  const std::string& CustomActionName() const { return customName_; }
  // The body walks a planned path.
  bool HasPath() const { return hasPath_; }
  std::span<const Holdout::Vector3> PathCorners() const { return path_.corners(); }
  // A block held last frame covers a strike from `attacker`.
  bool Blocks(Holdout::Vector3 attacker) const;
  // The gun of the weapon in hand, or null.
  BaseGun* HeldGun() const;
  // A friend (an actor of the same Side, alive) stands between the muzzle and `target`.
  bool IsFriendInLineOfFire(Holdout::Vector3 target) const;
  // The velocity of the last move [m/s].
  Holdout::Vector3 Velocity() const { return velocity_; }

 private:
  // What was asked for in this frame.
  struct FrameInput {
    bool move = false;
    bool direct = false;
    Holdout::Vector3 directVelocity;  // [m/s]
    bool look = false;
    bool aim = false;
    Holdout::Vector3 lookAt;
    bool fire = false;
    bool fireAtAim = false;
    Holdout::Vector3 fireAt;
    bool crouch = false;
    bool block = false;
  };

  void FindParts();
  void RunTimers(float dt);
  void UpdateStance();
  Holdout::Vector3 WantedVelocity(float dt);
  Holdout::Vector3 PathVelocity(float dt);
  Holdout::Vector3 Avoidance(Holdout::Vector3 wanted) const;
  void Move(float dt);
  void Turn(float dt);
  void TryFire();
  void ReleaseGrenade();
  void Strike();
  void ShowHeld(bool on);
  void FinishEquip();
  void TellHeights(bool standing);
  void WatchDeath();
  bool Busy() const;
  MeleeWeapon* HeldMelee() const;

  Holdout::Ref<Holdout::CharacterController> controller_;
  Holdout::Ref<AI::Actor> actor_;
  Holdout::Ref<CharacterInventory> inventory_;

  FrameInput input_;
  // Moving.
  Holdout::NavMeshPath path_;
  bool hasPath_ = false;
  bool moving_ = false;
  int corner_ = 1;
  Holdout::Vector3 moveTarget_;
  Holdout::Vector3 pathEnd_;
  float moveSpeed_ = 1.0f;
  Holdout::Vector3 velocity_;
  float fallSpeed_ = 0.0f;
  bool grounded_ = false;
  static constexpr int kGroundProbeFrames = 8;
  // Looking and stance.
  Holdout::Vector3 bodyLookTarget_;
  bool aiming_ = false;
  bool blocking_ = false;
  bool crouching_ = false;
  float currentHeight_ = 0.0f;
  // Weapons.
  AI::WeaponDescription weapon_;
  AI::WeaponDescription held_;
  float equipLeft_ = 0.0f;
  float unequipLeft_ = 0.0f;
  // Timed actions; elapsed < 0 when not running.
  float rollLeft_ = 0.0f;
  Holdout::Vector3 rollDirection_;
  float throwElapsed_ = -1.0f;
  Holdout::Vector3 throwTarget_;
  float meleeElapsed_ = -1.0f;
  float customLeft_ = 0.0f;
  std::string customName_;
  // Cover.
  Holdout::Ref<AI::Cover> cover_;
  Holdout::Vector3 coverTakenAt_;
  bool wasAlive_ = true;
  std::array<Holdout::Vector3, MaxGrenadePathPoints> arc_{};
};

}  // namespace Flintmarch
