/*
 * Converts between headings and horizontal vectors, wraps angles and finds nearest points on
 * segments, without touching the shared buffers.
 */
#include "ai/spatial/util.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

float Util::WrapAngle(float angle) {
  if (!std::isfinite(angle)) return angle;
  // The remainder keeps its sign, so one turn at most is added or removed: −190 becomes 170, and
  // −180 becomes 180.
  float a = std::fmod(angle, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

float Util::HorizontalAngle(Vector3 vector) {
  if (vector.x == 0.0f && vector.z == 0.0f) return 0.0f;
  // atan2 yields [−180, 180]; −180 is the same direction as 180.
  const float a = std::atan2(vector.x, vector.z) * Holdout::Mathf::Rad2Deg;
  return a <= -180.0f ? 180.0f : a;
}

Vector3 Util::HorizontalVector(float angle) {
  const float a = angle * Holdout::Mathf::Deg2Rad;
  return {std::sin(a), 0.0f, std::cos(a)};
}

Vector3 Util::FindClosestToPath(Vector3 a, Vector3 b, Vector3 point) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float lengthSq = dx * dx + dz * dz;
  // Ends that coincide horizontally would cause a division by zero.
  if (lengthSq <= 0.0f) return a;
  const float t = std::clamp(((point.x - a.x) * dx + (point.z - a.z) * dz) / lengthSq, 0.0f, 1.0f);
  // Height is interpolated too.
  return a + (b - a) * t;
}

}  // namespace Flintmarch::AI
