#pragma once
// Choosing and readying a weapon. These keep no state: every update
// re-evaluates what to equip until the body reports it equipped.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Readies a gun of type Weapon: the current weapon when it is one, else the
// first such gun of the inventory, else (unless GivenTypeOnly) any gun.
class ArmGun : public BaseAction {
  FLINTMARCH_ATTACHMENT(ArmGun, BaseAction)
 public:
  AI::Value Weapon{WeaponType::Rifle};
  AI::Value GivenTypeOnly{false};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// The same with melee weapons.
class ArmMelee : public BaseAction {
  FLINTMARCH_ATTACHMENT(ArmMelee, BaseAction)
 public:
  AI::Value Weapon{WeaponType::Fist};
  AI::Value GivenTypeOnly{false};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Readies the current weapon when it has a gun, else the first gun of the inventory.
class ArmAnyGun : public BaseAction {
  FLINTMARCH_ATTACHMENT(ArmAnyGun, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Puts the weapon away.
class Disarm : public BaseAction {
  FLINTMARCH_ATTACHMENT(Disarm, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
