/*
 * Turns colliders and navigation polygons into flat x/z shapes for a TopDownPicture.
 * LevelFootprints walks the colliders that are in the world, has FootprintOf convert each one into
 * outlines, an area and a kind, then sorts by area; DrawColliders maps the kind to a fill and
 * queues the outlines in that order. The outlines still carry y, but neither the hull nor the area
 * reads it. No footprint is kept between calls.
 */
#include "engine/render/level_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/nav/nav_mesh_data.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace Holdout {

namespace {

constexpr int kCircleSegments = 24;
constexpr Rgba kFloor{0.86f, 0.86f, 0.84f, 1.0f};
constexpr Rgba kSolid{0.42f, 0.42f, 0.45f, 1.0f};
constexpr Rgba kBody{0.25f, 0.45f, 0.85f, 0.85f};
constexpr Rgba kTrigger{0.95f, 0.8f, 0.2f, 0.45f};
constexpr Rgba kEdge{0.2f, 0.2f, 0.2f, 0.8f};

// Positive when o, a, b turn left with x to the right and z up, zero when they lie on one line.
float Cross(Vector3 o, Vector3 a, Vector3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

// Convex hull of the points seen from above (monotone chain).
std::vector<Vector3> Hull(std::vector<Vector3> pts) {
  std::sort(pts.begin(), pts.end(), [](Vector3 a, Vector3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  if (pts.size() < 3) return pts;
  std::vector<Vector3> h(pts.size() * 2);
  std::size_t k = 0;
  // Lower chain from left to right; popping on zero as well drops duplicates and points in the
  // middle of an edge.
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // Upper chain back from right to left; t keeps the finished lower chain from being popped.
  for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
    h[k++] = pts[i - 1];
  }
  // The walk back ends on the starting point, so the last entry repeats the first and is cut.
  h.resize(k - 1);
  return h;
}

float Area(const std::vector<Vector3>& poly) {
  float a = 0.0f;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vector3 p = poly[i], q = poly[(i + 1) % poly.size()];
    a += p.x * q.z - q.x * p.z;
  }
  return std::fabs(a) * 0.5f;
}

void Ring(Vector3 center, float r, std::vector<Vector3>& out) {
  for (int i = 0; i < kCircleSegments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kCircleSegments;
    out.push_back(center + Vector3(r * std::cos(a), 0, r * std::sin(a)));
  }
}

LevelFootprint FootprintOf(const Collider& c) {
  LevelFootprint f;
  f.collider = &c;
  const ColliderShape s = c.shape();
  const Transform& t = c.transform();
  const Vector3 scale = t.lossyScale();
  // An upright shape ignores its object's rotation, for the centre offset as well.
  const Quaternion rot = s.upright ? Quaternion::identity() : t.rotation();
  const Vector3 center = t.position() + rot * Vector3::Scale(s.center, scale);
  std::vector<Vector3> pts;
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const Vector3 h = Vector3::Scale(s.size, scale) * 0.5f;
      for (int i = 0; i < 8; ++i)
        pts.push_back(center + rot * Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
      break;
    }
    case ColliderShape::Kind::Sphere:
      // The largest axis scale wins: radius 0.5 under scale (1, 3, 1) gives 1.5.
      Ring(center, std::fabs(s.radius) * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}), pts);
      break;
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(s.direction, 0, 2);
      Vector3 dir;
      dir[axis] = 1.0f;
      const float r = std::fabs(s.radius) * std::max(std::fabs(scale[(axis + 1) % 3]), std::fabs(scale[(axis + 2) % 3]));
      // Distance from the middle to each cap's centre: at scale 1, height 2 and radius 0.5 give
      // 0.5, while height 0.8 gives 0 and the capsule becomes a ball.
      const float half = std::max(0.0f, std::fabs(s.height * scale[axis]) * 0.5f - r);
      Ring(center + rot * dir * half, r, pts);
      Ring(center - rot * dir * half, r, pts);
      break;
    }
    case ColliderShape::Kind::Mesh:
      if (s.vertices && s.triangles) {
        const auto& v = *s.vertices;
        const auto& tri = *s.triangles;
        const int n = static_cast<int>(v.size());
        // Triangles with an index outside the vertex list are skipped, as is an incomplete last
        // one. Stacked surfaces each add their area.
        for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
          if (tri[i] < 0 || tri[i] >= n || tri[i + 1] < 0 || tri[i + 1] >= n || tri[i + 2] < 0 || tri[i + 2] >= n)
            continue;
          std::vector<Vector3> one = {t.TransformPoint(v[static_cast<std::size_t>(tri[i])]),
                                      t.TransformPoint(v[static_cast<std::size_t>(tri[i + 1])]),
                                      t.TransformPoint(v[static_cast<std::size_t>(tri[i + 2])])};
          f.area += Area(one);
          f.polygons.push_back(std::move(one));
        }
      }
      break;
  }
  if (!pts.empty()) {
    // Eight box corners or two capsule rings merge into one outline; an unrotated box comes down
    // to four points.
    f.polygons.push_back(Hull(std::move(pts)));
    f.area = Area(f.polygons.back());
  }
  const bool moving = dynamic_cast<const CharacterController*>(&c) || c.attachedRigidbody();
  // Floor means a top no higher than y = 0.1 in world space; a crate reaching y = 1 is solid.
  const bool floor = c.bounds().max().y <= 0.1f;
  using Kind = LevelFootprint::Kind;
  // The order decides: a trigger on a moving body is still a Trigger.
  f.kind = c.isTrigger() ? Kind::Trigger : moving ? Kind::Body : floor ? Kind::Floor : Kind::Solid;
  return f;
}

Rgba FillOf(LevelFootprint::Kind kind) {
  switch (kind) {
    case LevelFootprint::Kind::Floor: return kFloor;
    case LevelFootprint::Kind::Body: return kBody;
    case LevelFootprint::Kind::Trigger: return kTrigger;
    case LevelFootprint::Kind::Solid: break;
  }
  return kSolid;
}

}  // namespace

Bounds LevelBounds(const World& world) {
  Bounds b(Vector3::zero(), Vector3::one());
  bool first = true;
  for (const Collider* c : world.FindObjectsOfType<Collider>()) {
    if (!c->isInWorld()) continue;
    const Bounds cb = c->bounds();
    // The first collider replaces the placeholder box; encapsulating it instead would stretch a
    // distant level's bounds to the origin.
    if (first) {
      b = cb;
      first = false;
    } else {
      b.Encapsulate(cb);
    }
  }
  return b;
}

std::vector<LevelFootprint> LevelFootprints(const World& world) {
  std::vector<LevelFootprint> all;
  for (const Collider* c : world.FindObjectsOfType<Collider>())
    if (c->isInWorld()) all.push_back(FootprintOf(*c));
  // Stable, so equal areas keep the order in which they were found.
  std::stable_sort(all.begin(), all.end(),
                   [](const LevelFootprint& a, const LevelFootprint& b) { return a.area > b.area; });
  return all;
}

void DrawColliders(TopDownPicture& picture, const World& world) {
  // A mesh queues one polygon per triangle, so its inner edges are stroked too.
  for (const LevelFootprint& f : LevelFootprints(world))
    for (const auto& poly : f.polygons) picture.AddPolygon(poly, FillOf(f.kind), kEdge, 1.0f);
}

void DrawNavMesh(TopDownPicture& picture, const NavMeshData& mesh) {
  mesh.ForEachPolygon([&](std::span<const Vector3> outline, int) {
    picture.AddPolygon(outline, {0.35f, 0.75f, 0.95f, 0.45f}, {0.1f, 0.45f, 0.7f, 0.9f}, 0.8f);
  });
}

}  // namespace Holdout
