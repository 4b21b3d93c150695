#pragma once
// An agent that walks its object over the world's navigation mesh toward a
// destination, avoiding other agents (DetourCrowd). Its object is moved every
// frame after Update; moving the object by hand (a pool placing it) puts the
// agent there on the next frame, as a Warp would.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh.h"
#include "engine/scene/component.h"

namespace Holdout {

enum class ObstacleAvoidanceType {
  NoObstacleAvoidance,
  LowQualityObstacleAvoidance,
  MedQualityObstacleAvoidance,
  GoodQualityObstacleAvoidance,
  HighQualityObstacleAvoidance,
};

const std::vector<std::string>& EnumNames(ObstacleAvoidanceType);

class NavMeshAgent : public Behaviour {
  HOLDOUT_CLASS(NavMeshAgent, Behaviour)
 public:
  // Editor fields.
  float speed = 3.5f;                // [m/s] top speed
  float angularSpeed = 120.0f;       // [degrees/s] turn rate when updateRotation
  float acceleration = 8.0f;         // [m/s^2]
  float stoppingDistance = 0.0f;     // [m] stops this far from the destination
  float radius = 0.5f;               // [m] avoidance radius
  float height = 2.0f;               // [m]
  float baseOffset = 0.0f;           // [m] object origin above the mesh surface
  bool updatePosition = true;        // write the simulated position to the transform
  bool updateRotation = true;        // turn the object toward its motion
  bool isStopped = false;            // keeps the path but stands still
  std::int32_t areaMask = NavMesh::AllAreas;
  ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;

  // Plans a path to the point of the mesh nearest `target`; false (and an
  // error in the log) when the agent is not on a mesh, false when the target
  // is nowhere near the mesh.
  bool SetDestination(Vector3 target);
  void ResetPath();
  // Moves the agent (and its object) to the mesh point nearest `position`;
  // drops its path. False when that point is too far off the mesh.
  bool Warp(Vector3 position);

  Vector3 destination() const { return destination_; }
  bool hasPath() const;
  bool pathPending() const;
  NavMeshPathStatus pathStatus() const;
  // Along the path; infinity while the path is still being planned.
  float remainingDistance() const;
  Vector3 velocity() const;
  Vector3 desiredVelocity() const;
  // Where the simulation has the agent (its object, unless updatePosition is off).
  Vector3 nextPosition() const;
  // The next corner the agent steers for.
  Vector3 steeringTarget() const;
  bool isOnNavMesh() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavMeshSystem;
  Vector3 destination_;
  int slot_ = -1;  // place in the navigation system, -1 when not registered
};

}  // namespace Holdout
