/*
 * Gathers world-space triangles from colliders and explicit shapes into one flat vertex array and
 * one index array. Boxes, spheres and capsules become convex solids whose faces are turned
 * outwards about their centre, while mesh triangles keep their own winding. Winding matters
 * because it decides which faces count as pointing up and so can be walkable. Data is only ever
 * appended, so each shape offsets its indices by the vertex count found on entry.
 */
#include "engine/nav/nav_mesh_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace Holdout {

namespace {

constexpr int kRoundSegments = 12;  // facets around spheres and capsules

// Makes mirrored scales usable as sizes, so -2 becomes 2, and turns NaN or infinity into 0.
float Size(float v) { return std::isfinite(v) ? std::fabs(v) : 0.0f; }

// Rings of points around an axis, for spheres and capsules: each ring is
// (height along the axis, radius); a zero radius is a pole.
void Lathe(const std::vector<std::pair<float, float>>& rings, std::vector<Vector3>& points, std::vector<int>& faces) {
  // Index of each ring's first point. It has to be recorded because a pole adds one point and a
  // full ring adds 12.
  std::vector<int> start;
  for (const auto& [h, r] : rings) {
    start.push_back(static_cast<int>(points.size()));
    if (r <= 0.0f) {
      points.push_back({0, h, 0});
      continue;
    }
    for (int i = 0; i < kRoundSegments; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kRoundSegments;
      points.push_back({r * std::cos(a), h, r * std::sin(a)});
    }
  }
  // Joins neighbouring rings with two triangles per facet, or one where a ring is a pole. A
  // sphere's five rings give 38 points and 12 + 24 + 24 + 12 = 72 triangles. Winding is left to
  // AddConvex.
  for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
    const bool poleA = rings[k].second <= 0.0f, poleB = rings[k + 1].second <= 0.0f;
    for (int i = 0; i < kRoundSegments; ++i) {
      const int j = (i + 1) % kRoundSegments;
      const int a0 = start[k] + (poleA ? 0 : i), a1 = start[k] + (poleA ? 0 : j);
      const int b0 = start[k + 1] + (poleB ? 0 : i), b1 = start[k + 1] + (poleB ? 0 : j);
      if (!poleA) faces.insert(faces.end(), {a0, a1, b1});
      if (!poleB) faces.insert(faces.end(), {a0, b1, b0});
    }
  }
}

}  // namespace

int NavMeshGeometry::AddVertex(Vector3 v) {
  vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
  return static_cast<int>(vertices_.size() / 3) - 1;
}

void NavMeshGeometry::AddTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& triangles) {
  const int n = static_cast<int>(vertices.size());
  auto valid = [&](int i) { return i >= 0 && i < n && vertices[static_cast<std::size_t>(i)].IsFinite(); };
  const int base = static_cast<int>(vertices_.size() / 3);
  // Even non-finite vertices are added, so that base plus the old index stays right. Triangles
  // using them are dropped below, as are one or two leftover indices at the end.
  for (Vector3 v : vertices) AddVertex(v);
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    if (valid(triangles[t]) && valid(triangles[t + 1]) && valid(triangles[t + 2]))
      triangles_.insert(triangles_.end(), {base + triangles[t], base + triangles[t + 1], base + triangles[t + 2]});
}

// A single non-finite point drops the whole solid. Face indices are not checked here, so callers
// must pass valid ones, and the centre must lie inside the solid.
void NavMeshGeometry::AddConvex(const std::vector<Vector3>& points, const std::vector<int>& faces, Vector3 center) {
  for (Vector3 p : points)
    if (!p.IsFinite()) return;
  const int base = static_cast<int>(vertices_.size() / 3);
  for (Vector3 p : points) AddVertex(p);
  for (std::size_t t = 0; t + 2 < faces.size(); t += 3) {
    int a = faces[t], b = faces[t + 1], c = faces[t + 2];
    const Vector3 pa = points[static_cast<std::size_t>(a)], pb = points[static_cast<std::size_t>(b)],
                  pc = points[static_cast<std::size_t>(c)];
    const Vector3 normal = Vector3::Cross(pb - pa, pc - pa);
    // A normal pointing towards the centre means the face is inside out, and swapping two corners
    // turns it. For a box of half-size 1, top face 2, 3, 7 has normal (0, -4, 0) and lies 1 above
    // the centre, so the product is -4 and it becomes 2, 7, 3.
    if (Vector3::Dot(normal, (pa + pb + pc) / 3.0f - center) < 0.0f) std::swap(b, c);
    triangles_.insert(triangles_.end(), {base + a, base + b, base + c});
  }
}

void NavMeshGeometry::AddBox(Vector3 center, Vector3 size, Quaternion rotation) {
  const Vector3 h(Size(size.x) * 0.5f, Size(size.y) * 0.5f, Size(size.z) * 0.5f);
  std::vector<Vector3> points;
  // The three bits of i choose the sign on x, y and z, so corner 5 (binary 101) is +x, -y, +z. The
  // face table relies on this numbering.
  for (int i = 0; i < 8; ++i)
    points.push_back(center + rotation * Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  static const std::vector<int> faces = {0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 4, 5, 0, 5, 1,
                                         2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  AddConvex(points, faces, center);
}

void NavMeshGeometry::AddCollider(const Collider& collider) {
  const ColliderShape s = collider.shape();
  const Transform& t = collider.transform();
  const Vector3 scale = t.lossyScale();
  const Quaternion rot = s.upright ? Quaternion::identity() : t.rotation();
  // The offset uses the signed scale, so mirroring moves the shape to the other side, while its
  // sizes use the absolute scale below.
  const Vector3 center = t.position() + rot * Vector3::Scale(s.center, scale);
  const Vector3 sc(Size(scale.x), Size(scale.y), Size(scale.z));
  switch (s.kind) {
    case ColliderShape::Kind::Box:
      AddBox(center, Vector3::Scale(s.size, sc), rot);
      return;
    case ColliderShape::Kind::Sphere:
    case ColliderShape::Kind::Capsule: {
      const bool sphere = s.kind == ColliderShape::Kind::Sphere;
      const int axis = sphere ? 1 : std::clamp(s.direction, 0, 2);
      // Round shapes stay round under uneven scale by taking the largest one that applies. A
      // capsule along y with scale (2, 3, 1) has its radius doubled.
      const float r = Size(s.radius) * (sphere ? std::max({sc.x, sc.y, sc.z})
                                               : std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]));
      // Half the straight part, since the height includes both caps. Height 2 and radius 0.5 give
      // 0.5, while height 0.8 gives 0 and the capsule becomes a sphere.
      const float half = sphere ? 0.0f : std::max(0.0f, Size(s.height) * sc[axis] * 0.5f - r);
      const float d = r * 0.7071f;
      std::vector<Vector3> points;
      std::vector<int> faces;
      std::vector<std::pair<float, float>> rings = {{-half - r, 0}, {-half - d, d}, {-half, r}};
      // Without a straight part this ring would repeat the one before and add a band of zero-area
      // triangles.
      if (half > 0.0f) rings.push_back({half, r});
      rings.insert(rings.end(), {{half + d, d}, {half + r, 0}});
      Lathe(rings, points, faces);
      // The lathe runs along y; turn it onto the capsule's axis.
      const Quaternion toAxis = axis == 0 ? Quaternion::Euler(0, 0, 90)
                                          : (axis == 2 ? Quaternion::Euler(90, 0, 0) : Quaternion::identity());
      for (Vector3& p : points) p = center + rot * (toAxis * p);
      AddConvex(points, faces, center);
      return;
    }
    case ColliderShape::Kind::Mesh: {
      if (!s.vertices || !s.triangles) return;
      std::vector<Vector3> world;
      world.reserve(s.vertices->size());
      for (Vector3 v : *s.vertices) world.push_back(t.TransformPoint(v));
      AddTriangles(world, *s.triangles);
      return;
    }
  }
}

int NavMeshGeometry::CollectColliders(const World& world, std::int32_t layerMask, const Transform* root) {
  int added = 0;
  for (const Collider* c : world.FindObjectsOfType<Collider>()) {
    if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
    // Layer 3 tests bit 8, and the default mask of -1 has every bit set.
    if ((layerMask & (1 << c->gameObject().layer())) == 0) continue;
    if (root && !c->transform().IsChildOf(*root)) continue;
    if (dynamic_cast<const CharacterController*>(c) || c->attachedRigidbody() || c->GetComponent<NavMeshAgent>())
      continue;
    AddCollider(*c);
    ++added;
  }
  // Counts colliders passed on, including a mesh collider without data that added no triangles.
  return added;
}

Bounds NavMeshGeometry::bounds() const {
  Bounds b;
  bool first = true;
  // Walks the triangles rather than the vertices, so points no triangle uses cannot stretch the
  // box. With no triangles the default Bounds is returned.
  for (int i : triangles_) {
    const Vector3 v(vertices_[static_cast<std::size_t>(i) * 3], vertices_[static_cast<std::size_t>(i) * 3 + 1],
                    vertices_[static_cast<std::size_t>(i) * 3 + 2]);
    if (first) {
      b = Bounds(v, Vector3::zero());
      first = false;
    } else {
      b.Encapsulate(v);
    }
  }
  return b;
}

}  // namespace Holdout
