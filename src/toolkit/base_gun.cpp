/*
 * Fires single rays under a cooldown and keeps the books of magazine and inventory. Fire and
 * FireAt both end in Shoot, which checks CanFire, spends the bullet, finds what stops it, tells
 * and hurts the victim, and then informs the effects, the combat record and the alert system.
 * Update runs down the cooldown and the reload timer, and the reload moves bullets only when its
 * timer ends.
 */
#include "toolkit/base_gun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

HOLDOUT_REGISTER_CLASS(BaseGun, "BaseGun", [](auto& c) {
  c.Field("Damage", &BaseGun::Damage);
  c.Field("Rate", &BaseGun::Rate);
  c.Field("Distance", &BaseGun::Distance);
  c.Field("MagazineSize", &BaseGun::MagazineSize);
  c.Field("LoadedBulletsLeft", &BaseGun::LoadedBulletsLeft);
  c.Field("BulletInventory", &BaseGun::BulletInventory);
  c.Field("ReloadDuration", &BaseGun::ReloadDuration);
  c.Field("AutoReload", &BaseGun::AutoReload);
  c.Field("Layers", &BaseGun::Layers);
  c.Field("Type", &BaseGun::Type);
  c.Field("AlertRange", &BaseGun::AlertRange);
  c.Method("Fire", &BaseGun::Fire);
  c.Method("Reload", &BaseGun::Reload);
})

void BaseGun::Update() {
  const float dt = world().time().deltaTime;
  // The cooldown stops just past zero, so the next shot keeps the rate's
  // rhythm without banking shots while the trigger rests.
  if (cooldown_ > 0.0f) cooldown_ -= dt;
  if (reloadLeft_ > 0.0f) {
    reloadLeft_ -= dt;
    if (reloadLeft_ <= 0.0f) FinishReload();
  }
}

bool BaseGun::CanLoad() const {
  // Inventory is compared with zero for inequality, since a negative count means unlimited and
  // must pass.
  return !IsReloading() && LoadedBulletsLeft < MagazineSize && BulletInventory != 0;
}

int BaseGun::TotalBulletsLeft() const {
  if (BulletInventory < 0) return std::numeric_limits<int>::max();
  // Summed as long long because two large ints could overflow, then capped to the int range.
  const long long total = static_cast<long long>(std::max(LoadedBulletsLeft, 0)) + BulletInventory;
  return static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
}

void BaseGun::FinishReload() {
  reloadLeft_ = 0.0f;
  // With a magazine of 30, 12 loaded and 10 carried, 18 are wanted but 10 are loaded, leaving 22
  // in the magazine and none beside it. An unlimited inventory gives all 18 and stays negative.
  const int wanted = std::max(MagazineSize, 0) - std::max(LoadedBulletsLeft, 0);
  const int loaded = BulletInventory < 0 ? wanted : std::min(wanted, BulletInventory);
  if (loaded <= 0) return;
  LoadedBulletsLeft = std::max(LoadedBulletsLeft, 0) + loaded;
  if (BulletInventory > 0) BulletInventory -= loaded;
}

bool BaseGun::CanFire() const {
  return isActiveAndEnabled() && Rate > 0.0f && !IsReloading() && LoadedBulletsLeft > 0 && cooldown_ <= 0.0f;
}

bool BaseGun::Reload() {
  if (!CanLoad()) return false;
  // A duration of zero or less fills the magazine within this call, so IsReloading never turns
  // true for it.
  if (ReloadDuration > 0.0f) {
    reloadLeft_ = ReloadDuration;
  } else {
    FinishReload();
  }
  return true;
}

bool BaseGun::Fire() { return Shoot(transform().forward()); }

bool BaseGun::FireAt(Holdout::Vector3 target) { return Shoot(target - transform().position()); }

bool BaseGun::Shoot(Holdout::Vector3 direction) {
  if (!CanFire()) return false;
  // Added rather than assigned, so the overshoot of the last frame counts toward the next shot. At
  // Rate 10 and frames of 0.016 s the cooldown goes from 0.1 to -0.012 after seven frames, and the
  // next shot sets it to 0.088.
  cooldown_ += 1.0f / Rate;
  --LoadedBulletsLeft;

  const Holdout::Vector3 origin = transform().position();
  std::array<Holdout::RaycastHit, 32> hits;
  const int n = Holdout::Physics::RaycastAll(world(), origin, direction, hits, Distance, Layers,
                                             Holdout::QueryTriggerInteraction::Ignore);
  // Hits come nearest first; the first one that is not the bearer's own body
  // (a collider on the gun's object or above it) stops the bullet.
  ShotEntry shot{GetComponentInParent<AI::BaseActor>(), origin, origin + direction.normalized() * Distance, false, {}};
  // Stays null when nothing stops the bullet, which is how the effects tell a miss from a hit.
  const Holdout::Vector3* stopped = nullptr;
  for (int i = 0; i < n; ++i) {
    Holdout::Collider* collider = hits[i].collider;
    if (!collider || transform().IsChildOf(collider->transform())) continue;
    shot.To = hits[i].point;
    shot.Hit = &collider->gameObject();
    stopped = &hits[i].point;
    if (IDamageable* target = FindDamageable(collider->gameObject())) {
      Holdout::Log::Info("Attackinggggggggggggggggg");
      shot.Damaged = true;
      Holdout::GameObject* bearer = Bearer();
      Holdout::GameObject& victim = collider->gameObject();
      // The hit is told before the damage is dealt, so an agent's state gets GetHit before the
      // Dead event this damage may lead to.
      TellHit(victim, {hits[i].point, hits[i].normal, bearer, Damage});
      target->TakeDamage(Damage);
    }
    break;
  }
  if (GunEffects* effects = GetComponent<GunEffects>()) effects->OnShot(origin, stopped);
  if (CombatRecord* record = CombatRecord::Watching(world())) record->Shots.push_back(shot);
  RaiseAlert();
  // Checked after the bullet was spent, so the shot that empties the magazine starts the reload
  // itself. Reload refuses if nothing is left to load.
  if (AutoReload && LoadedBulletsLeft <= 0) Reload();
  return true;
}

Holdout::GameObject* BaseGun::Bearer() const {
  AI::BaseActor* actor = GetComponentInParent<AI::BaseActor>();
  return actor ? &actor->gameObject() : nullptr;
}

void BaseGun::RaiseAlert() {
  AI::GeneratedAlert alert;
  alert.Position = transform().position();
  alert.Range = AlertRange;
  alert.IsHostile = true;
  alert.Type = AI::AlertType::Gunshot;
  alert.Object = &gameObject();
  alert.Actor = GetComponentInParent<AI::BaseActor>();
  AlertSystem::Of(world()).Generate(alert);
}

}  // namespace Flintmarch
