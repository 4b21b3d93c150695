#pragma once
// The navigation of one World: its mesh, the surfaces that build it and the
// agents that walk it (moved by DetourCrowd every frame, after Update).
//
// A NavMeshSurface registers itself when enabled and is built before the
// first query or agent update that needs a mesh, or when a scene finishes
// loading, whichever comes first. The last mesh built (or set) is the one
// queries and agents use.
#include <memory>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/world.h"

namespace Holdout {

class NavMeshAgent;
class NavMeshData;
class NavMeshSurface;
struct NavMeshBuildReport;

class NavMeshSystem final : public WorldSystem {
 public:
  explicit NavMeshSystem(World& world);
  ~NavMeshSystem() override;

  // The world's mesh, after building the surfaces still waiting; null when there is none.
  const NavMeshData* navMesh();
  // The world's mesh as it is, without building anything.
  std::shared_ptr<const NavMeshData> current() const;
  // Makes `mesh` the world's mesh; agents are placed on it again.
  void SetNavMesh(std::shared_ptr<const NavMeshData> mesh);
  void ClearNavMesh();

  void AddSurface(NavMeshSurface& surface);
  void RemoveSurface(NavMeshSurface& surface);
  void BuildPendingSurfaces();

  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  std::size_t agentCount() const;

  // The best obstacle avoidance any agent gets: a level with many agents
  // trades steering quality for time. Agents asking for less keep theirs.
  void SetAvoidanceLimit(ObstacleAvoidanceType limit);
  ObstacleAvoidanceType avoidanceLimit() const;

  void OnUpdate(float dt) override;

  // --- used by NavMeshAgent ---------------------------------------------------
  struct AgentStatus {
    bool onMesh = false;
    bool hasPath = false;
    bool pending = false;
    bool partial = false;
    bool failed = false;
    Vector3 position;  // on the mesh surface
    Vector3 velocity;
    Vector3 desiredVelocity;
    Vector3 steeringTarget;
  };
  bool SetDestination(NavMeshAgent& agent, Vector3 target);
  void ResetPath(NavMeshAgent& agent);
  bool Warp(NavMeshAgent& agent, Vector3 position);
  float RemainingDistance(const NavMeshAgent& agent);
  // Zeroes (onMesh false) for an agent outside the crowd.
  AgentStatus StatusOf(const NavMeshAgent& agent);

  struct Impl;

 private:
  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Holdout
