#pragma once
// An enemy's health. At zero the enemy dies: it stops chasing and colliding,
// and a second later its body is removed, a diamond drops where it lay, the
// spawner tops the level up and the enemy returns to its pool. Weapons of the
// character toolkit hurt it through IDamageable.
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"
#include "toolkit/damageable.h"

namespace Holdout {
class NavMeshAgent;
class ParticleSystem;
}  // namespace Holdout

namespace Kestrivane {

class EnemyController;

class EnemyHealthCustom : public Holdout::Behaviour, public Flintmarch::IDamageable {
  HOLDOUT_CLASS(EnemyHealthCustom, Holdout::Behaviour)
 public:
  // Siblings, resolved on every activation.
  Holdout::Ref<EnemyController> enemyController;
  Holdout::Ref<Holdout::NavMeshAgent> enemyAgent;
  Holdout::Ref<Holdout::ParticleSystem> damageParticle;  // played on every hit
  Holdout::Ref<Holdout::ParticleSystem> deathParticle;   // played on death
  float health = 100.0f;
  float maxHealth = 100.0f;  // health on every activation
  bool isTakingDamage = false;  // only while a hit is being applied
  bool isDead = false;

  // Every activation, the pool's spawn included: counts the enemy into the
  // spawner and restores it for a new life.
  void OnEnable() override;

  // One hit; nothing once dead.
  void TakeDamage(float damage) override;
  // Full health, collider, agent and controller on, animation "Alive".
  void Reset();
  // Plays the death, makes the body inert and starts RemoveBody.
  void Dead();
  // One second after death: count down, top up, drop a diamond, back to the pool.
  Holdout::Routine RemoveBody();

 private:
  void DropDiamond();
};

}  // namespace Kestrivane
