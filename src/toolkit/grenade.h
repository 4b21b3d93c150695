#pragma once
// A grenade: once activated its fuse burns for Timer seconds of game time,
// then it explodes. The blast hurts, with CenterDamage and no fall-off, every
// solid (non-trigger) collider within ExplosionRadius whose object carries an
// IDamageable, logging "Grenade Attack" for each; an object with several
// colliders in the blast is hurt once per collider. The spent grenade's
// object is destroyed.
#include <cstdint>

#include "engine/scene/component.h"

namespace Flintmarch {

class Grenade : public Holdout::Behaviour {
  HOLDOUT_CLASS(Grenade, Holdout::Behaviour)
 public:
  float Timer = 4.0f;            // [s] fuse
  float ExplosionRadius = 4.0f;  // [m]
  float CenterDamage = 100.0f;   // per collider in the blast
  std::int32_t Layers = -1;      // what the blast reaches (layer mask)

  void Update() override;

  // Lights the fuse; a lit or spent grenade ignores it.
  void Activate();
  // Explodes now (once).
  void Explode();

  bool IsActivated() const { return activated_; }
  bool HasExploded() const { return exploded_; }
  // [s] until the explosion; Timer before activation, 0 once exploded.
  float TimeLeft() const;

 private:
  bool activated_ = false;
  bool exploded_ = false;
  float timeLeft_ = 0.0f;
};

}  // namespace Flintmarch
