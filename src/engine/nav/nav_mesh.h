#pragma once
// Engine-style queries on a world's navigation mesh, and their results.
//
//   NavMeshHit hit;
//   if (NavMesh::SamplePosition(world, p, hit, 3.0f, NavMesh::AllAreas)) p = hit.position;
//   NavMeshPath path;
//   NavMesh::CalculatePath(world, from, to, NavMesh::AllAreas, path);
//   if (path.status() == NavMeshPathStatus::PathComplete) ... path.corners() ...
//
// Areas: a polygon's area is a number 0..15 and an area mask has bit 1 << area
// set for each area it allows. Built meshes are all area 0 (walkable, mask 1).
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/math/vector.h"

namespace Holdout {

class World;

struct NavMeshHit {
  Vector3 position{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
  Vector3 normal;
  float distance = std::numeric_limits<float>::infinity();
  std::int32_t mask = 0;  // area mask of the polygon at `position`
  bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

const std::vector<std::string>& EnumNames(NavMeshPathStatus);

// A path's corners, from the start to the end (or to the reachable point
// nearest the end when the path is partial). Holds at most kMaxCorners; the
// storage is made once, so recalculating a path does not allocate.
class NavMeshPath {
 public:
  static constexpr int kMaxCorners = 128;
  NavMeshPath();

  NavMeshPathStatus status() const { return status_; }
  std::span<const Vector3> corners() const { return {corners_.data(), corners_.size()}; }
  // Copies as many corners as `out` holds; returns how many.
  int GetCornersNonAlloc(std::span<Vector3> out) const;
  void ClearCorners();
  // Sum of the straight lengths between corners; 0 with fewer than two.
  float Length() const;

 private:
  friend class NavMeshData;
  std::vector<Vector3> corners_;
  NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
};

class NavMesh {
 public:
  static constexpr std::int32_t AllAreas = -1;
  static constexpr int WalkableArea = 0;

  // The nearest point of the mesh within maxDistance of sourcePosition.
  static bool SamplePosition(World& world, Vector3 sourcePosition, NavMeshHit& hit, float maxDistance,
                             std::int32_t areaMask);
  // True when a complete or partial path was found; false (PathInvalid, no
  // corners) when either end is not on the mesh.
  static bool CalculatePath(World& world, Vector3 sourcePosition, Vector3 targetPosition, std::int32_t areaMask,
                            NavMeshPath& path);
  // Walks the mesh surface from source toward target; true when an edge of the
  // mesh stops it, with the stop in `hit` (a source off the mesh stops at once).
  static bool Raycast(World& world, Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit,
                      std::int32_t areaMask);
};

}  // namespace Holdout
