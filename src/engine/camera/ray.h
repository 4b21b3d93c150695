#pragma once
// A half-line: where it starts and the unit direction it goes in. The shape
// picking code hands to the physics queries (origin, direction).
#include "engine/math/vector.h"

namespace Holdout {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length

  Ray() = default;
  // The direction is normalized; a zero direction stays zero.
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Holdout
