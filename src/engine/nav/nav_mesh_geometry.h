#pragma once
// Triangles a navigation mesh is built from, in world space. Collect them
// from a world's level colliders, or add explicit geometry.
#include <cstdint>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"

namespace Holdout {

class World;
class Collider;
class Transform;

class NavMeshGeometry {
 public:
  // Triangles face the side from which their corners run clockwise, as in
  // the engine's meshes; those facing up within the slope limit are walkable.
  // Triangles with an index out of range or a non-finite corner are skipped.
  void AddTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& triangles);
  // A solid box (its top is walkable when level enough).
  void AddBox(Vector3 center, Vector3 size, Quaternion rotation = Quaternion::identity());
  // The collider's volume as it stands in the world (capsules and spheres as
  // low-polygon solids).
  void AddCollider(const Collider& collider);
  // Every level collider of the world: enabled, active, solid, on a layer of
  // `layerMask`, not on a moving body (Rigidbody, CharacterController) nor on a
  // navigation agent; only those below `root` when it is given.
  int CollectColliders(const World& world, std::int32_t layerMask = -1, const Transform* root = nullptr);

  const std::vector<float>& vertices() const { return vertices_; }   // x, y, z per vertex
  const std::vector<int>& triangles() const { return triangles_; }   // three indices per triangle
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
  bool empty() const { return triangles_.empty(); }
  Bounds bounds() const;

 private:
  int AddVertex(Vector3 v);
  // Adds a convex solid's faces, turned to face away from its centre.
  void AddConvex(const std::vector<Vector3>& points, const std::vector<int>& faces, Vector3 center);

  std::vector<float> vertices_;
  std::vector<int> triangles_;
};

}  // namespace Holdout
