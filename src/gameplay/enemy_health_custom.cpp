/*
 * Runs an enemy's life from activation to removal, and starts again when the pool hands the same
 * object out. Activation counts the enemy into the spawner and restores it through Reset.
 * TakeDamage lowers health and calls Dead once it reaches zero. Dead makes the body inert and
 * starts RemoveBody, which counts the enemy out, lets the spawner refill, drops a diamond and
 * returns the body to its pool. isDead guards the sequence until the next Reset.
 */
#include "gameplay/enemy_health_custom.h"

#include <cmath>

#include "core/generic_pool_manager.h"
#include "engine/anim/animator.h"
#include "engine/effects/particle_system.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "gameplay/enemy_controller.h"
#include "gameplay/object_spawner.h"
#include "gameplay/pickable_green_diamond.h"
#include "gameplay/pickable_red_diamond.h"

namespace Kestrivane {

using Holdout::Quaternion;
using Holdout::Vector3;

HOLDOUT_REGISTER_CLASS(EnemyHealthCustom, "EnemyHealthCustom", [](auto& c) {
  c.Field("enemyController", &EnemyHealthCustom::enemyController);
  c.Field("enemyAgent", &EnemyHealthCustom::enemyAgent);
  c.Field("damageParticle", &EnemyHealthCustom::damageParticle);
  c.Field("deathParticle", &EnemyHealthCustom::deathParticle);
  c.Field("health", &EnemyHealthCustom::health);
  c.Field("maxHealth", &EnemyHealthCustom::maxHealth);
  c.Field("isTakingDamage", &EnemyHealthCustom::isTakingDamage);
  c.Field("isDead", &EnemyHealthCustom::isDead);
  c.Method("TakeDamage", &EnemyHealthCustom::TakeDamage);
  c.Method("Reset", &EnemyHealthCustom::Reset);
  c.Method("Dead", &EnemyHealthCustom::Dead);
})

namespace {
constexpr float kBodyRemovalDelay = 1.0f;  // [s] the body lies inert before it goes

// Does nothing when the controller is null or has no animator, so callers need no check of their
// own.
void SetAnimatorTrigger(EnemyController* controller, const char* trigger) {
  if (Holdout::Animator* animator = controller ? controller->animator.Get() : nullptr) animator->SetTrigger(trigger);
}
}  // namespace

void EnemyHealthCustom::OnEnable() {
  // Pairs with the decrement in RemoveBody. SpawnObjects leaves currentObjects alone and relies on
  // this step.
  if (ObjectSpawner* spawner = ObjectSpawner::instance.Get()) ++spawner->currentObjects;
  Reset();
}

void EnemyHealthCustom::Reset() {
  if (Holdout::Collider* collider = GetComponent<Holdout::Collider>()) collider->SetEnabled(true);
  // The siblings are looked up before the lines below switch them on, since Dead left them
  // disabled in the previous life.
  enemyAgent = GetComponent<Holdout::NavMeshAgent>();
  enemyController = GetComponent<EnemyController>();
  health = maxHealth;
  if (Holdout::NavMeshAgent* agent = enemyAgent.Get()) agent->SetEnabled(true);
  if (EnemyController* controller = enemyController.Get()) controller->SetEnabled(true);
  SetAnimatorTrigger(enemyController.Get(), "Alive");
  isTakingDamage = false;
  isDead = false;
}

void EnemyHealthCustom::TakeDamage(float damage) {
  // A non-finite hit would leave health unable ever to reach zero.
  if (!isDead && std::isfinite(damage)) {
    if (Holdout::ParticleSystem* effect = damageParticle.Get()) effect->Play();
    isTakingDamage = true;
    health -= damage;
    // With 100 health, a hit of 60 leaves 40, and a second one gives -20 and calls Dead. Health is
    // not clamped at zero.
    if (health <= 0.0f) Dead();
  }
  isTakingDamage = false;
}

void EnemyHealthCustom::Dead() {
  // A second death would remove the body twice and count it out twice.
  if (isDead) return;
  // Set before the effects and the routine, so a call to Dead or TakeDamage made during them finds
  // the enemy already dead.
  isDead = true;
  if (Holdout::ParticleSystem* effect = deathParticle.Get()) effect->Play();
  EnemyController* controller = enemyController.Get();
  SetAnimatorTrigger(controller, "Dead");
  if (controller) controller->SetEnabled(false);
  if (Holdout::NavMeshAgent* agent = enemyAgent.Get()) agent->SetEnabled(false);
  if (Holdout::Collider* collider = GetComponent<Holdout::Collider>()) collider->SetEnabled(false);
  StartRoutine(RemoveBody());
}

Holdout::Routine EnemyHealthCustom::RemoveBody() {
  co_await Holdout::WaitForSeconds{kBodyRemovalDelay};
  if (ObjectSpawner* spawner = ObjectSpawner::instance.Get()) {
    // Must come before SpawnObjects, which compares this count with the target: with 10 of 10
    // alive it falls to 9, one enemy is spawned, and that enemy's OnEnable brings it back to 10.
    --spawner->currentObjects;
    // Replacements come first, so the body still holds its pool slot and
    // cannot be handed out as its own replacement.
    spawner->SpawnObjects();
    DropDiamond();
    GenericPoolManager<EnemyController>::Despawn(this, EnemyController::kPoolName);
  }
  // Without a spawner this line alone removes the body, and no diamond drops.
  gameObject().SetActive(false);
}

void EnemyHealthCustom::DropDiamond() {
  const Vector3 where = transform().position();
  const Quaternion upright = Quaternion::identity();
  // The upper bound is exclusive, so the draw is 0 for green first or 1 for red first.
  if (world().random().Range(0, 2) == 0) {
    // A null result from the first pool falls back to the other colour; if both give none, nothing
    // drops.
    if (!GenericPoolManager<PickableGreenDiamond>::Spawn(PickableGreenDiamond::kPoolName, where, upright))
      GenericPoolManager<PickableRedDiamond>::Spawn(PickableRedDiamond::kPoolName, where, upright);
  } else {
    if (!GenericPoolManager<PickableRedDiamond>::Spawn(PickableRedDiamond::kPoolName, where, upright))
      GenericPoolManager<PickableGreenDiamond>::Spawn(PickableGreenDiamond::kPoolName, where, upright);
  }
}

}  // namespace Kestrivane
