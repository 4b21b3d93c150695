#pragma once
// A melee weapon (a knife, a machete, bare fists) on an item a character
// holds. The body swings it: Strike hurts the first other character in front
// of the bearer within Reach, unless that character is blocking toward it.
#include <cstdint>

#include "ai/spatial/weapon_description.h"
#include "engine/scene/component.h"

namespace Flintmarch {

class MeleeWeapon : public Holdout::Behaviour, public AI::IMelee {
  HOLDOUT_CLASS(MeleeWeapon, Holdout::Behaviour)
 public:
  float Damage = 35.0f;  // per strike
  float Reach = 1.2f;    // [m] from the bearer's centre
  float Radius = 0.6f;   // [m] of the striking volume at the end of the reach
  AI::WeaponType Type = AI::WeaponType::Machete;
  std::int32_t Layers = 0x400;  // what a strike can hit (the AI's Character layer)

  // Strikes from `bearer`'s object toward `forward` (horizontal); true when a
  // character was hit (blocked strikes count as no hit).
  bool Strike(Holdout::GameObject& bearer, Holdout::Vector3 forward);

  AI::WeaponType GetWeaponType() const override { return Type; }
};

}  // namespace Flintmarch
