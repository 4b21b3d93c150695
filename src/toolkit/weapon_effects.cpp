/*
 * Spawns the effect templates of guns and grenades through the inherited Instantiate calls when
 * the weapon reports a shot or a blast.
 */
#include "toolkit/weapon_effects.h"

namespace Flintmarch {

HOLDOUT_REGISTER_CLASS(GunEffects, "GunEffects", [](auto& c) {
  c.Field("Flash", &GunEffects::Flash);
  c.Field("Hit", &GunEffects::Hit);
  c.Field("FlashDelay", &GunEffects::FlashDelay);
})

HOLDOUT_REGISTER_CLASS(GrenadeEffects, "GrenadeEffects", [](auto& c) {
  c.Field("Explosion", &GrenadeEffects::Explosion);
})

void GunEffects::OnShot(Holdout::Vector3 muzzle, const Holdout::Vector3* hit) {
  // Only the flash waits for FlashDelay; the hit effect below is spawned at once, and not at all
  // when hit is null.
  if (FlashDelay > 0.0f)
    InstantiateIn(FlashDelay, Flash.Get(), muzzle);
  else
    Instantiate(Flash.Get(), muzzle);
  if (hit) Instantiate(Hit.Get(), *hit);
}

void GrenadeEffects::OnExplode(Holdout::Vector3 position) { Instantiate(Explosion.Get(), position); }

}  // namespace Flintmarch
