#include "toolkit/grenade.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/app/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "toolkit/damageable.h"

namespace Flintmarch {

HOLDOUT_REGISTER_CLASS(Grenade, "Grenade", [](auto& c) {
  c.Field("Timer", &Grenade::Timer);
  c.Field("ExplosionRadius", &Grenade::ExplosionRadius);
  c.Field("CenterDamage", &Grenade::CenterDamage);
  c.Field("Layers", &Grenade::Layers);
  c.Method("Activate", &Grenade::Activate);
  c.Method("Explode", &Grenade::Explode);
})

void Grenade::Activate() {
  if (activated_ || exploded_) return;
  activated_ = true;
  timeLeft_ = std::max(Timer, 0.0f);
}

float Grenade::TimeLeft() const {
  if (exploded_) return 0.0f;
  return activated_ ? timeLeft_ : std::max(Timer, 0.0f);
}

void Grenade::Update() {
  if (!activated_ || exploded_) return;
  timeLeft_ -= world().time().deltaTime;
  if (timeLeft_ <= 0.0f) Explode();
}

void Grenade::Explode() {
  if (exploded_) return;
  exploded_ = true;
  timeLeft_ = 0.0f;

  std::array<Holdout::Collider*, 512> found;
  const int n = Holdout::Physics::OverlapSphere(world(), transform().position(), ExplosionRadius, found, Layers,
                                                Holdout::QueryTriggerInteraction::Ignore);
  // A victim's TakeDamage may disable or destroy colliders of the blast:
  // hold handles and look each one up again before it is hurt.
  std::vector<Holdout::Ref<Holdout::Collider>> victims(found.begin(), found.begin() + n);
  for (const auto& ref : victims) {
    Holdout::Collider* collider = ref.Get();
    if (!collider || !collider->IsAlive() || collider->isTrigger()) continue;
    if (IDamageable* target = FindDamageable(collider->gameObject())) {
      Holdout::Log::Info("Grenade Attack");
      target->TakeDamage(CenterDamage);
    }
  }
  world().Destroy(&gameObject());
}

}  // namespace Flintmarch
