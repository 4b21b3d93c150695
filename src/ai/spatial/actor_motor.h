#pragma once
// The character body's motor as the AI drives it. The toolkit's motor
// component implements this role on the character's object; Actor finds it
// there, keeps the move and cover bookkeeping itself and forwards the rest.
// Every input acts on the frame it is given in.
#include <span>
#include <string>

#include "ai/spatial/character_movement.h"
#include "ai/spatial/weapon_description.h"
#include "engine/math/vector.h"

namespace Flintmarch::AI {

class IGrenade;

// How the motor throws grenades.
struct GrenadeThrowSettings {
  float MaxVelocity = 10.0f;  // [m/s] initial speed of a throw at most
  float Gravity = 9.81f;      // [m/s²] downward
  float Step = 0.05f;         // [s] between two points of a computed arc
};

class ActorMotor {
 public:
  // --- moving ------------------------------------------------------------
  // Walks a navigation path toward `target` at `speed` (0.5 walk, 1 run,
  // 2 sprint). Called on every frame of a move; `replan` is true when the
  // path must be planned anew for `target`, false when the current path
  // stays (then `target` is the move target it was planned for).
  virtual void InputMoveTo(Holdout::Vector3 target, float speed, bool replan) = 0;
  // The move has ended (arrived, or not asked for this frame): stop walking the path.
  virtual void StopMoving() = 0;
  // Direct steering for this frame, without path finding.
  virtual void InputMovement(const CharacterMovement& movement) = 0;
  // A roll toward a horizontal angle [degrees].
  virtual void InputRoll(float angle) = 0;
  virtual void InputCrouch() = 0;

  // --- looking and fighting ----------------------------------------------
  virtual void InputLook(Holdout::Vector3 position) = 0;
  virtual void InputAim(Holdout::Vector3 position) = 0;
  // Fires at the current aim target unless a friend (same Side) is in the line of fire.
  virtual void InputFireAvoidFriendly() = 0;
  // Fires at `position` unless a friend is in the way.
  virtual void InputFireAvoidFriendly(Holdout::Vector3 position) = 0;
  virtual void InputReload() = 0;
  // Equips the current Weapon.
  virtual void InputEquip() = 0;
  // Makes `weapon` the current Weapon, then equips it.
  virtual void InputEquip(const WeaponDescription& weapon) = 0;
  virtual void InputUnequip() = 0;
  virtual void InputMelee() = 0;
  virtual void InputBlock() = 0;
  virtual void InputThrowGrenade(Holdout::Vector3 position) = 0;
  // Starts the named custom action (an animation the body plays).
  virtual void InputCustomAction(const std::string& name) = 0;

  // --- cover -------------------------------------------------------------
  // Searches for a cover at the body's position at once and takes it (the
  // body tells its actor with OnEnterCover).
  virtual void InputTakeCover() = 0;
  // Leaves the current cover (the body tells its actor with OnLeaveCover).
  virtual void InputLeaveCover() = 0;

  // --- read-outs ---------------------------------------------------------
  virtual Holdout::Vector3 HeadDirection() const = 0;
  // Unit or zero.
  virtual Holdout::Vector3 MoveDirection() const = 0;
  // The point the body turns toward now.
  virtual Holdout::Vector3 BodyLookTarget() const = 0;
  virtual WeaponDescription Weapon() const = 0;
  // Equipping has finished and the equipped weapon is Weapon.
  virtual bool IsEquipped() const = 0;
  // No weapon is held.
  virtual bool IsUnequipped() const = 0;
  virtual bool IsReloading() const = 0;
  virtual bool IsRolling() const = 0;
  virtual bool IsThrowing() const = 0;
  virtual bool IsPerformingCustomAction() const = 0;
  virtual bool IsCrouching() const = 0;

  // --- grenades ----------------------------------------------------------
  // The grenade a throw would release now, or null.
  virtual const IGrenade* PotentialGrenade() const = 0;
  // Where a thrown grenade starts when the body faces the horizontal `angle` [degrees].
  virtual Holdout::Vector3 GrenadePathOrigin(float angle) const = 0;
  virtual GrenadeThrowSettings GrenadeSettings() const = 0;
  // The points of a thrown grenade's arc from `start` toward `target` under
  // `settings`, flying for `duration` seconds and bouncing with `bounciness`,
  // written into `points`; returns how many (0 when no throw reaches).
  virtual int CalculateGrenadePath(Holdout::Vector3 start, Holdout::Vector3 target,
                                   const GrenadeThrowSettings& settings, float duration, float bounciness,
                                   std::span<Holdout::Vector3> points) const = 0;

 protected:
  ~ActorMotor() = default;
};

}  // namespace Flintmarch::AI
