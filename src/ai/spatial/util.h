#pragma once
// Plane geometry in the horizontal (x, z) plane, and the shared buffers of a
// world's cover and ray queries (the next query overwrites them).
#include <array>

#include "engine/math/vector.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {

class Util final : public Holdout::WorldSystem {
 public:
  static constexpr int MaxColliders = 256;
  static constexpr int MaxHits = 256;
  static constexpr int MaxZoneColliders = 64;

  explicit Util(Holdout::World&) {}
  static Util& Of(Holdout::World& world) { return world.System<Util>(); }

  // Cover sphere queries write here.
  std::array<Holdout::Collider*, MaxColliders> Colliders{};
  // Ray queries of the body write here.
  std::array<Holdout::RaycastHit, MaxHits> Hits{};
  // The zone look-up of a body's view distance writes here, so that asking
  // for a view distance never overwrites Colliders.
  std::array<Holdout::Collider*, MaxZoneColliders> ZoneColliders{};

  // [degrees] signed angle in the horizontal plane from +Z toward +X, in
  // (−180, 180]; 0 for a vector without horizontal length.
  static float HorizontalAngle(Holdout::Vector3 vector);
  // (sin a, 0, cos a) for `angle` a in degrees.
  static Holdout::Vector3 HorizontalVector(float angle);
  // The point of segment a–b nearest to `point`, judged in the horizontal plane.
  static Holdout::Vector3 FindClosestToPath(Holdout::Vector3 a, Holdout::Vector3 b, Holdout::Vector3 point);
  // `angle` [degrees] wrapped to (−180, 180].
  static float WrapAngle(float angle);
};

}  // namespace Flintmarch::AI
