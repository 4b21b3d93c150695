/*
 * Steers an enemy toward the player by distance and hurts whatever it touches that has a
 * CharacterHealth. Start finds the player by tag and switches the navigation agent off; a delayed
 * call turns it on, and until then Update gives it no orders. Damage does not depend on Update: it
 * comes from the collision callbacks, which also keep the health's IsTakingDamage flag in step
 * with contact.
 */
#include "gameplay/enemy_controller.h"

#include "engine/anim/animator.h"
#include "engine/app/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "toolkit/character_health.h"

namespace Kestrivane {

using Holdout::Vector3;

HOLDOUT_REGISTER_CLASS(EnemyController, "EnemyController", [](auto& c) {
  c.Field("player", &EnemyController::player);
  c.Field("chaseRange", &EnemyController::chaseRange);
  c.Field("attackRange", &EnemyController::attackRange);
  c.Field("attackRate", &EnemyController::attackRate);
  c.Field("nextAttackTime", &EnemyController::nextAttackTime);
  c.Field("navMeshAgent", &EnemyController::navMeshAgent);
  c.Field("animator", &EnemyController::animator);
  c.Field("DestroyedParticles", &EnemyController::DestroyedParticles);
  c.Method("TurnOnNavMesh", &EnemyController::TurnOnNavMesh);
  c.Method("ChasePlayer", &EnemyController::ChasePlayer);
  c.Method("StopChasingPlayer", &EnemyController::StopChasingPlayer);
  c.Method("AttackPlayer", &EnemyController::AttackPlayer);
})

namespace {
constexpr float kNavMeshDelay = 2.0f;  // [s] the agent stays off after the first start
}

void EnemyController::Start() {
  Holdout::GameObject* found = world().FindWithTag(kPlayerTag);
  // Overwrites any value loaded from a scene. When it is null, Update returns early, so the enemy
  // stands still but still deals contact damage.
  player = found ? &found->transform() : nullptr;
  if (!found) Holdout::Log::Warning("EnemyController on " + gameObject().name() + ": no object is tagged \"Player\".");
  navMeshAgent = GetComponent<Holdout::NavMeshAgent>();
  if (Holdout::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetEnabled(false);
  Invoke("TurnOnNavMesh", kNavMeshDelay);
}

void EnemyController::Update() {
  const Holdout::Transform* target = player.Get();
  if (!target) return;
  const float d = Vector3::Distance(transform().position(), target->position());
  const Holdout::NavMeshAgent* agent = navMeshAgent.Get();
  const bool agentOn = agent && agent->isActiveAndEnabled();
  // The narrower range is tested first: with attackRange 2 and chaseRange 10, a distance of 5
  // chases and 12 stops.
  if (d <= attackRange)
    AttackPlayer();
  else if (d <= chaseRange && agentOn)
    ChasePlayer();
  else if (agentOn)
    StopChasingPlayer();
}

void EnemyController::TurnOnNavMesh() {
  if (Holdout::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetEnabled(true);
}

void EnemyController::ChasePlayer() {
  Holdout::NavMeshAgent* agent = navMeshAgent.Get();
  const Holdout::Transform* target = player.Get();
  // Called each frame while chasing, so the path follows a moving player.
  if (agent && target) agent->SetDestination(target->position());
}

void EnemyController::StopChasingPlayer() {
  // Without this the agent would walk on to the last position it was given.
  if (Holdout::NavMeshAgent* agent = navMeshAgent.Get()) agent->ResetPath();
}

void EnemyController::AttackPlayer() {}

void EnemyController::OnCollisionEnter(Holdout::Collider& other) { DealContactDamage(other); }

void EnemyController::OnCollisionStay(Holdout::Collider& other) { DealContactDamage(other); }

void EnemyController::OnCollisionExit(Holdout::Collider& other) {
  // Contact has ended, so the flag set by DealContactDamage is cleared.
  if (auto* health = other.gameObject().GetComponent<Flintmarch::CharacterHealth>()) health->IsTakingDamage = false;
}

// Runs on entry and again on every stay callback, so lasting contact calls Deal repeatedly, each
// time with attackRate as the amount.
void EnemyController::DealContactDamage(Holdout::Collider& other) {
  auto* health = other.gameObject().GetComponent<Flintmarch::CharacterHealth>();
  // Walls, floors and other objects without health end here.
  if (!health) return;
  health->IsTakingDamage = true;
  health->Deal(attackRate);
}

}  // namespace Kestrivane
