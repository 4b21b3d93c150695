/*
 * Runs a grenade from lit fuse to blast. Throw copies the arc and ends by calling Activate; from
 * then on each Update moves the grenade along the arc, burns the fuse and calls Explode once it
 * has run out. The flags activated_ and exploded_ gate these calls, so a second throw, activation
 * or explosion does nothing. Explode spawns the effects, hurts what the blast overlaps, fills the
 * combat record if there is one, raises the alert and destroys the object last.
 */
#include "toolkit/grenade.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ai/spatial/base_actor.h"
#include "engine/app/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "toolkit/alerts.h"
#include "toolkit/character_hit.h"
#include "toolkit/combat_record.h"
#include "toolkit/damageable.h"
#include "toolkit/weapon_effects.h"

namespace Flintmarch {

HOLDOUT_REGISTER_CLASS(Grenade, "Grenade", [](auto& c) {
  c.Field("Timer", &Grenade::Timer);
  c.Field("ExplosionRadius", &Grenade::ExplosionRadius);
  c.Field("CenterDamage", &Grenade::CenterDamage);
  c.Field("Bounciness", &Grenade::Bounciness);
  c.Field("AlertRange", &Grenade::AlertRange);
  c.Field("Layers", &Grenade::Layers);
  c.Method("Activate", &Grenade::Activate);
  c.Method("Explode", &Grenade::Explode);
})

void Grenade::OnEnable() { AI::GrenadeList::Of(world()).Register(*this); }

void Grenade::OnDisable() { AI::GrenadeList::Of(world()).Unregister(*this); }

void Grenade::Activate() {
  if (activated_ || exploded_) return;
  activated_ = true;
  // A negative Timer counts as zero, so the next Update explodes the grenade.
  timeLeft_ = std::max(Timer, 0.0f);
}

void Grenade::Throw(std::span<const Holdout::Vector3> path, float step, AI::BaseActor* thrower) {
  if (activated_ || exploded_) return;
  pathCount_ = static_cast<int>(std::min(path.size(), path_.size()));
  std::copy_n(path.begin(), pathCount_, path_.begin());
  // Zero stands for an unusable step; Fly then puts the grenade straight on the last point.
  pathStep_ = std::isfinite(step) && step > 0.0f ? step : 0.0f;
  flightTime_ = 0.0f;
  thrower_ = thrower;
  if (pathCount_ > 0) transform().SetPosition(path_[0]);
  if (CombatRecord* record = CombatRecord::Watching(world()); record && pathCount_ > 0)
    record->Throws.push_back({thrower, path_[0], path_[static_cast<std::size_t>(pathCount_ - 1)]});
  Activate();
}

float Grenade::TimeLeft() const {
  if (exploded_) return 0.0f;
  return activated_ ? timeLeft_ : std::max(Timer, 0.0f);
}

void Grenade::Update() {
  if (!activated_ || exploded_) return;
  const float dt = world().time().deltaTime;
  // Moves before the fuse is checked, so that a blast in this frame goes off at the position
  // reached in this frame.
  Fly(dt);
  timeLeft_ -= dt;
  if (timeLeft_ <= 0.0f) Explode();
}

void Grenade::Fly(float dt) {
  if (pathCount_ == 0) return;
  flightTime_ += dt;
  const float last = static_cast<float>(pathCount_ - 1);
  // The flight time as a fractional index into the path. With a step of 0.1 s, 0.25 s of flight
  // gives 2.5, halfway between points 2 and 3; beyond the end it stays at the last index, where i
  // and j are equal and the grenade rests.
  const float at = pathStep_ > 0.0f ? std::min(flightTime_ / pathStep_, last) : last;
  const int i = std::min(static_cast<int>(at), pathCount_ - 1);
  const int j = std::min(i + 1, pathCount_ - 1);
  transform().SetPosition(Holdout::Vector3::Lerp(path_[i], path_[j], at - static_cast<float>(i)));
}

void Grenade::Explode() {
  if (exploded_) return;
  // Set before anything is hurt, so that a TakeDamage that leads back to this grenade's Explode
  // returns at once.
  exploded_ = true;
  timeLeft_ = 0.0f;

  const Holdout::Vector3 at = transform().position();
  if (GrenadeEffects* effects = GetComponent<GrenadeEffects>()) effects->OnExplode(at);
  std::array<Holdout::Collider*, 512> found;
  const int n = Holdout::Physics::OverlapSphere(world(), at, ExplosionRadius, found, Layers,
                                                Holdout::QueryTriggerInteraction::Ignore);
  // A victim's TakeDamage may disable or destroy colliders of the blast:
  // hold handles and look each one up again before it is hurt.
  std::vector<Holdout::Ref<Holdout::Collider>> victims(found.begin(), found.begin() + n);
  int damaged = 0;
  for (const auto& ref : victims) {
    Holdout::Collider* collider = ref.Get();
    if (!collider || !collider->IsAlive() || collider->isTrigger()) continue;
    if (IDamageable* target = FindDamageable(collider->gameObject())) {
      Holdout::Log::Info("Grenade Attack");
      ++damaged;
      Holdout::GameObject& victim = collider->gameObject();
      const Holdout::Vector3 toBlast = at - victim.transform().position();
      const auto* thrower = dynamic_cast<AI::BaseActor*>(thrower_.Get());
      // The victim hears of the hit before the damage lands. The direction points from victim to
      // blast, or up when the two are within 0.1 mm and cannot be normalized.
      TellHit(victim, {victim.transform().position(),
                       toBlast.sqrMagnitude() > 1e-8f ? toBlast.normalized() : Holdout::Vector3::up(),
                       thrower ? &thrower->gameObject() : nullptr, CenterDamage});
      target->TakeDamage(CenterDamage);
    }
  }
  if (CombatRecord* record = CombatRecord::Watching(world()))
    record->Blasts.push_back({Holdout::Ref<AI::BaseActor>::FromUntyped(thrower_), at, damaged});
  AI::GeneratedAlert alert;
  alert.Position = at;
  alert.Range = AlertRange;
  alert.IsHostile = true;
  alert.Type = AI::AlertType::Explosion;
  alert.Object = &gameObject();
  alert.Actor = Holdout::Ref<AI::BaseActor>::FromUntyped(thrower_);
  AlertSystem::Of(world()).Generate(alert);
  // Comes last, since the alert and its position are still taken from this object.
  world().Destroy(&gameObject());
}

}  // namespace Flintmarch
