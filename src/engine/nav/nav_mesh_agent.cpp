/*
 * Connects the agent component to the world's NavMeshSystem, which holds the simulated state.
 * Enabling registers the agent and disabling removes it; commands and queries in between are
 * forwarded to the system. slot_ is the shared link: a negative value means not registered, and
 * each call checks it before asking the system about the agent.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/app/log.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/scene/world.h"

namespace Holdout {

const std::vector<std::string>& EnumNames(ObstacleAvoidanceType) {
  // Listed in the order of the enumerators, so a change to either needs the same change in the
  // other.
  static const std::vector<std::string> names = {"NoObstacleAvoidance", "LowQualityObstacleAvoidance",
                                                 "MedQualityObstacleAvoidance", "GoodQualityObstacleAvoidance",
                                                 "HighQualityObstacleAvoidance"};
  return names;
}

// Binds field and method names to members; the strings are separate from the C++ identifiers, so
// renaming a member does not rename its entry.
HOLDOUT_REGISTER_CLASS(NavMeshAgent, "NavMeshAgent", [](auto& c) {
  c.Field("speed", &NavMeshAgent::speed);
  c.Field("angularSpeed", &NavMeshAgent::angularSpeed);
  c.Field("acceleration", &NavMeshAgent::acceleration);
  c.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  c.Field("radius", &NavMeshAgent::radius);
  c.Field("height", &NavMeshAgent::height);
  c.Field("baseOffset", &NavMeshAgent::baseOffset);
  c.Field("updatePosition", &NavMeshAgent::updatePosition);
  c.Field("updateRotation", &NavMeshAgent::updateRotation);
  c.Field("isStopped", &NavMeshAgent::isStopped);
  c.Field("areaMask", &NavMeshAgent::areaMask);
  c.Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType);
  c.Method("ResetPath", &NavMeshAgent::ResetPath);
})

void NavMeshAgent::OnEnable() { world().System<NavMeshSystem>().AddAgent(*this); }

void NavMeshAgent::OnDisable() {
  // FindSystem can return null, in which case there is nothing to be removed from.
  if (NavMeshSystem* nav = world().FindSystem<NavMeshSystem>()) nav->RemoveAgent(*this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  if (slot_ < 0) {
    Log::Error("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.");
    return false;
  }
  return world().System<NavMeshSystem>().SetDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
  // Does nothing when unregistered, unlike SetDestination, which logs an error.
  if (slot_ >= 0) world().System<NavMeshSystem>().ResetPath(*this);
}

// The slot test comes first, so an unregistered agent returns false without reaching the system.
bool NavMeshAgent::Warp(Vector3 position) { return slot_ >= 0 && world().System<NavMeshSystem>().Warp(*this, position); }

namespace {
// Takes a fresh status on each call, falling back to a default one when the agent has no slot or
// the system is absent. Callers needing several values should keep one result, as pathStatus does.
NavMeshSystem::AgentStatus StatusOf(const NavMeshAgent& agent, int slot) {
  NavMeshSystem* nav = slot >= 0 ? agent.world().FindSystem<NavMeshSystem>() : nullptr;
  return nav ? nav->StatusOf(agent) : NavMeshSystem::AgentStatus{};
}
}  // namespace

bool NavMeshAgent::hasPath() const { return StatusOf(*this, slot_).hasPath; }
bool NavMeshAgent::pathPending() const { return StatusOf(*this, slot_).pending; }
bool NavMeshAgent::isOnNavMesh() const { return StatusOf(*this, slot_).onMesh; }
Vector3 NavMeshAgent::velocity() const { return StatusOf(*this, slot_).velocity; }
Vector3 NavMeshAgent::desiredVelocity() const { return StatusOf(*this, slot_).desiredVelocity; }

NavMeshPathStatus NavMeshAgent::pathStatus() const {
  const auto st = StatusOf(*this, slot_);
  // Being off the mesh or having failed outranks a partial result. PathComplete is simply what
  // remains, so it does not prove that a path exists; hasPath tells that.
  if (!st.onMesh || st.failed) return NavMeshPathStatus::PathInvalid;
  return st.partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

float NavMeshAgent::remainingDistance() const {
  NavMeshSystem* nav = slot_ >= 0 ? world().FindSystem<NavMeshSystem>() : nullptr;
  // 0 also stands for an unregistered agent, so it alone does not mean arrival.
  return nav ? nav->RemainingDistance(*this) : 0.0f;
}

Vector3 NavMeshAgent::nextPosition() const {
  const auto st = StatusOf(*this, slot_);
  // The offset raises the simulated point to the object's origin. Off the mesh, the transform's
  // position is used as it is.
  return st.onMesh ? st.position + Vector3(0, baseOffset, 0) : transform().position();
}

Vector3 NavMeshAgent::steeringTarget() const {
  const auto st = StatusOf(*this, slot_);
  // No baseOffset is added here, unlike in nextPosition, so heights from the two can differ.
  return st.onMesh ? st.steeringTarget : transform().position();
}

}  // namespace Holdout
