#pragma once
// A grenade: once activated its fuse burns for Timer seconds of game time,
// then it explodes. The blast hurts, with CenterDamage and no fall-off, every
// solid (non-trigger) collider within ExplosionRadius whose object carries an
// IDamageable, logging "Grenade Attack" for each; an object with several
// colliders in the blast is hurt once per collider. It raises an explosion
// alert that carries AlertRange, and the spent grenade's object is destroyed.
//
// A thrown grenade flies along the arc its thrower computed (see
// grenade_path.h): it is moved from point to point, Step seconds apart, and
// rests on the last one. While enabled it is listed in the world's
// GrenadeList, so agents can see it coming.
#include <array>
#include <cstdint>
#include <span>

#include "ai/spatial/grenade_list.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "toolkit/grenade_path.h"

namespace Flintmarch {

namespace AI {
class BaseActor;
}

class Grenade : public Holdout::Behaviour, public AI::IGrenade {
  HOLDOUT_CLASS(Grenade, Holdout::Behaviour)
 public:
  float Timer = 4.0f;            // [s] fuse
  float ExplosionRadius = 4.0f;  // [m]
  float CenterDamage = 100.0f;   // per collider in the blast
  float Bounciness = 0.3f;       // share of its speed a bounce keeps, 0..1
  float AlertRange = 30.0f;      // [m] how far the blast is heard
  std::int32_t Layers = -1;      // what the blast reaches (layer mask)

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Lights the fuse; a lit or spent grenade ignores it.
  void Activate();
  // Lights the fuse and sends the grenade along `path` (positions `step`
  // seconds apart, as CalculateGrenadePath writes them; at most
  // MaxGrenadePathPoints are kept). `thrower` is named in its alert.
  void Throw(std::span<const Holdout::Vector3> path, float step, AI::BaseActor* thrower);
  // Explodes now (once).
  void Explode();

  bool IsActivated() const override { return activated_; }
  bool HasExploded() const { return exploded_; }
  bool IsFlying() const { return pathCount_ > 0 && flightTime_ < pathStep_ * static_cast<float>(pathCount_ - 1); }
  // [s] until the explosion; Timer before activation, 0 once exploded.
  float TimeLeft() const override;

  Holdout::GameObject& GetGrenadeObject() const override { return gameObject(); }
  float GetTimer() const override { return Timer; }
  float GetExplosionRadius() const override { return ExplosionRadius; }
  float GetBounciness() const override { return Bounciness; }

 private:
  void Fly(float dt);

  bool activated_ = false;
  bool exploded_ = false;
  float timeLeft_ = 0.0f;
  std::array<Holdout::Vector3, MaxGrenadePathPoints> path_{};
  int pathCount_ = 0;
  float pathStep_ = 0.0f;
  float flightTime_ = 0.0f;
  Holdout::ObjectRef thrower_;
};

}  // namespace Flintmarch
