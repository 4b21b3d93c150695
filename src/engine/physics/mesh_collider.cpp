/*
 * Stores a triangle mesh and lends it to the physics world by pointer when a shape is built.
 */
#include "engine/physics/mesh_collider.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(MeshCollider, "MeshCollider", [](auto& c) {
  c.Field("vertices", &MeshCollider::vertices_);
  c.Field("triangles", &MeshCollider::triangles_);
})

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  ShapeChanged();
}

ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  // BuildShape copies through these pointers at once; they dangle once the collider is gone.
  s.vertices = &vertices_;
  s.triangles = &triangles_;
  return s;
}

}  // namespace Holdout
