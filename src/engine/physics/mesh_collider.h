#pragma once
// A static triangle mesh (level geometry). Triangles with an index outside
// the vertex list, and a trailing incomplete triangle, are left out.
#include <vector>

#include "engine/physics/collider.h"

namespace Holdout {

class MeshCollider : public Collider {
  HOLDOUT_CLASS(MeshCollider, Collider)
 public:
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);

  ColliderShape shape() const override;

 private:
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
};

}  // namespace Holdout
