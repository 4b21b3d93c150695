#pragma once
// Chases the object tagged "Player" over the navigation mesh and hurts it by
// touching it: every physics step of contact deals attackRate to the
// player's health. Close enough to touch, the enemy stops taking new chase
// orders; out of chase range it stops.
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace Holdout {
class Animator;
class Collider;
class NavMeshAgent;
}  // namespace Holdout

namespace Kestrivane {

class EnemyController : public Holdout::Behaviour {
  HOLDOUT_CLASS(EnemyController, Holdout::Behaviour)
 public:
  static constexpr const char* kPoolName = "EnemyController";
  static constexpr const char* kPlayerTag = "Player";

  // Placement of the object tagged "Player", found at start.
  Holdout::Ref<Holdout::Transform> player;
  float chaseRange = 10.0f;   // [m] within which the enemy chases
  float attackRange = 1.0f;   // [m] within which it stops issuing chase orders
  float attackRate = 1.0f;    // damage dealt to the player per physics step of contact
  float nextAttackTime = 0.0f;  // kept for scene files; nothing reads it
  // The agent on the enemy's own object, resolved at start.
  Holdout::Ref<Holdout::NavMeshAgent> navMeshAgent;
  // Receives the triggers "Alive" and "Dead".
  Holdout::Ref<Holdout::Animator> animator;
  Holdout::Ref<Holdout::GameObject> DestroyedParticles;  // kept for scene files; nothing reads it

  // Once per object: finds the player, and keeps the agent off for its
  // first 2 s (TurnOnNavMesh, by name).
  void Start() override;
  void Update() override;

  void TurnOnNavMesh();
  // The player's current position becomes the agent's destination.
  void ChasePlayer();
  void StopChasingPlayer();
  // Called every frame while the player is within attackRange. Damage comes
  // from contact alone, so there is nothing to do.
  void AttackPlayer();

  void OnCollisionEnter(Holdout::Collider& other) override;
  void OnCollisionStay(Holdout::Collider& other) override;
  // Ends the player's intake of damage until the next enemy contact.
  void OnCollisionExit(Holdout::Collider& other) override;

 private:
  void DealContactDamage(Holdout::Collider& other);
};

}  // namespace Kestrivane
