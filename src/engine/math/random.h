#pragma once
// The seeded random source a world owns. Our own xoshiro128** generator and
// exact conversions only, so the same seed gives the same sequence on every
// run, compiler and standard library (the std distributions differ between
// library vendors).
#include <cstdint>

#include "engine/math/vector.h"

namespace Holdout {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { InitState(seed); }

  // Restarts the sequence; the same seed always gives the same sequence.
  void InitState(std::uint64_t seed);

  // Uniform in [minInclusive, maxExclusive); minInclusive when max <= min.
  int Range(int minInclusive, int maxExclusive);
  // Uniform in [min, max], both ends included (also when max < min).
  float Range(float min, float max);

  // Uniform in [0, 1], both ends included.
  float value();
  // Uniform inside (or on) the sphere of radius 1.
  Vector3 insideUnitSphere();
  // Uniform on the sphere of radius 1.
  Vector3 onUnitSphere();
  // Uniform inside (or on) the circle of radius 1.
  Vector2 insideUnitCircle();

  // The next 32 raw bits of the generator.
  std::uint32_t NextUInt();

 private:
  std::uint32_t s_[4];
};

}  // namespace Holdout
