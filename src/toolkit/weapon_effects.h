#pragma once
// The effects weapons spawn, from the world's effect pools: a gun's muzzle
// flash at the muzzle and a hit where its bullet stops, a grenade's
// explosion where it goes off. Each sits on the weapon's object; the weapon
// tells it when it fires or explodes. A template left empty shows nothing.
#include "ai/spatial/base_effects.h"
#include "engine/math/vector.h"
#include "engine/scene/game_object.h"

namespace Flintmarch {

class GunEffects : public AI::BaseEffects {
  HOLDOUT_CLASS(GunEffects, AI::BaseEffects)
 public:
  Holdout::Ref<Holdout::GameObject> Flash;
  Holdout::Ref<Holdout::GameObject> Hit;
  // [s] the flash shows this much after the shot leaves.
  float FlashDelay = 0.0f;

  // A bullet left the muzzle at `muzzle`; `hit` is where it stopped, if it did.
  void OnShot(Holdout::Vector3 muzzle, const Holdout::Vector3* hit);
};

class GrenadeEffects : public AI::BaseEffects {
  HOLDOUT_CLASS(GrenadeEffects, AI::BaseEffects)
 public:
  Holdout::Ref<Holdout::GameObject> Explosion;

  void OnExplode(Holdout::Vector3 position);
};

}  // namespace Flintmarch
