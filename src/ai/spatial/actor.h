#pragma once
// The character body as the graph AI drives it. Actor keeps the move target
// and its path length, keeps the character registered on the cover at its
// destination, works out how far it sees in the level's zones, and forwards
// every other input and read-out to the motor on its object (the toolkit's).
// Without a motor the inputs do nothing and the read-outs are neutral.
#include <optional>
#include <span>
#include <string>

#include "ai/spatial/actor_motor.h"
#include "ai/spatial/base_actor.h"
#include "engine/nav/nav_mesh.h"

namespace Flintmarch::AI {

class Actor : public BaseActor {
  HOLDOUT_CLASS(Actor, BaseActor)
 public:
  // [m] a target that moves less than this keeps the current path.
  static constexpr float ReplanDistance = 0.3f;
  // [m] horizontally this close to the move target the body has arrived.
  static constexpr float ArrivalDistance = 0.03f;

  // --- life cycle --------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // --- moving ------------------------------------------------------------
  // Walks toward `target` at `speed` (0.5 walk, 1 run) as long as it is
  // asked every frame; a frame without it ends the move.
  void InputMoveTo(Holdout::Vector3 target, float speed);
  void InputMovement(const CharacterMovement& movement);
  void InputRoll(float angle);
  void InputCrouch();
  // A complete navigation path leads from the body to `target`.
  bool CanMoveTo(Holdout::Vector3 target);
  // That path is complete and each of its straight legs stays strictly
  // farther than `distance` from `avoid`.
  bool CanMoveToAvoiding(Holdout::Vector3 target, Holdout::Vector3 avoid, float distance);

  // --- looking and fighting ----------------------------------------------
  void InputLook(Holdout::Vector3 position);
  void InputAim(Holdout::Vector3 position);
  void InputFireAvoidFriendly();
  void InputFireAvoidFriendly(Holdout::Vector3 position);
  void InputReload();
  void InputEquip();
  void InputEquip(const WeaponDescription& weapon);
  void InputUnequip();
  void InputMelee();
  void InputBlock();
  void InputThrowGrenade(Holdout::Vector3 position);
  void InputCustomAction(const std::string& name);
  void InputTakeCover();
  void InputLeaveCover();

  // The effective view distance in the zones the body is in: at most what
  // darkness allows, at least what light allows, then at most what grass
  // allows while crouching.
  float GetViewDistance(float viewDistance, bool isAlerted);

  // --- read-outs ---------------------------------------------------------
  // The head's forward; the object's forward without a motor.
  Holdout::Vector3 HeadDirection() const;
  Holdout::Vector3 MoveDirection() const;
  // [m] straight-line length of the current move, set by InputMoveTo.
  float MovePathLength() const { return _movePathLength; }
  Holdout::Vector3 BodyLookTarget() const;
  WeaponDescription Weapon() const;
  bool IsEquipped() const;
  bool IsUnequipped() const;
  bool IsReloading() const;
  bool IsRolling() const;
  bool IsThrowing() const;
  bool IsPerformingCustomAction() const;
  bool IsCrouching() const;
  // The move target, while a move lasts.
  const std::optional<Holdout::Vector3>& MoveTarget() const { return _moveTarget; }
  bool IsMoving() const { return _moveTarget.has_value(); }

  // --- grenades ----------------------------------------------------------
  const IGrenade* PotentialGrenade() const;
  Holdout::Vector3 GrenadePathOrigin(float angle) const;
  GrenadeThrowSettings GrenadeSettings() const;
  int CalculateGrenadePath(Holdout::Vector3 start, Holdout::Vector3 target, const GrenadeThrowSettings& settings,
                           float duration, float bounciness, std::span<Holdout::Vector3> points) const;

  // The motor found on the object, or null.
  ActorMotor* Motor() const;
  // The inventory found on the object, or null.
  const ICharacterInventory* Inventory() const;

 private:
  void EndMove();
  void FindRoles();
  // The role found (or not) may have changed since FindRoles.
  bool RolesChanged(const Holdout::ObjectRef& found) const;

  std::optional<Holdout::Vector3> _moveTarget;
  float _movePathLength = 0.0f;
  // InputMoveTo was called since the last frame's update.
  bool _moveRequested = false;
  Holdout::ObjectRef _motorComponent;
  ActorMotor* _motor = nullptr;
  Holdout::ObjectRef _inventoryComponent;
  const ICharacterInventory* _inventory = nullptr;
  std::size_t _componentsSeen = 0;
  Holdout::NavMeshPath _path;
};

}  // namespace Flintmarch::AI
