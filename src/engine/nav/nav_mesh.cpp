/*
 * Answers mesh queries for a world by fetching the current mesh from its NavMeshSystem and passing
 * the call on to NavMeshData. When there is no mesh, each query fills in a definite failure result
 * itself. NavMeshPath keeps the corners and status such a query leaves behind.
 */
#include "engine/nav/nav_mesh.h"

#include <algorithm>

#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_system.h"

namespace Holdout {

const std::vector<std::string>& EnumNames(NavMeshPathStatus) {
  // The order must match the enumerators. The parameter only selects the overload.
  static const std::vector<std::string> names = {"PathComplete", "PathPartial", "PathInvalid"};
  return names;
}

NavMeshPath::NavMeshPath() { corners_.reserve(kMaxCorners); }

int NavMeshPath::GetCornersNonAlloc(std::span<Vector3> out) const {
  const std::size_t n = std::min(out.size(), corners_.size());
  // Corners beyond the size of out are dropped from the end of the path.
  std::copy_n(corners_.begin(), n, out.begin());
  return static_cast<int>(n);
}

void NavMeshPath::ClearCorners() {
  // clear() keeps the reserved capacity, so the path can be refilled without allocating.
  corners_.clear();
  status_ = NavMeshPathStatus::PathInvalid;
}

float NavMeshPath::Length() const {
  float total = 0.0f;
  for (std::size_t i = 1; i < corners_.size(); ++i) total += Vector3::Distance(corners_[i - 1], corners_[i]);
  return total;
}

bool NavMesh::SamplePosition(World& world, Vector3 sourcePosition, NavMeshHit& hit, float maxDistance,
                             std::int32_t areaMask) {
  const NavMeshData* mesh = world.System<NavMeshSystem>().navMesh();
  if (!mesh) {
    // Resets the hit so that no result from an earlier query survives.
    hit = NavMeshHit{};
    return false;
  }
  return mesh->SamplePosition(sourcePosition, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(World& world, Vector3 sourcePosition, Vector3 targetPosition, std::int32_t areaMask,
                            NavMeshPath& path) {
  const NavMeshData* mesh = world.System<NavMeshSystem>().navMesh();
  if (!mesh) {
    path.ClearCorners();
    return false;
  }
  return mesh->CalculatePath(sourcePosition, targetPosition, areaMask, path);
}

bool NavMesh::Raycast(World& world, Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit,
                      std::int32_t areaMask) {
  const NavMeshData* mesh = world.System<NavMeshSystem>().navMesh();
  if (!mesh) {
    hit = NavMeshHit{};
    // Without a mesh the ray counts as blocked at its source, hence distance 0 and a true return.
    hit.position = sourcePosition;
    hit.distance = 0.0f;
    hit.hit = true;
    return true;
  }
  return mesh->Raycast(sourcePosition, targetPosition, hit, areaMask);
}

}  // namespace Holdout
