#pragma once
// Where a team's characters enter a level: a flat rectangle of Size (x by z,
// in the object's own axes) around the object, for the characters of Side.
#include <cstdint>

#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace Flintmarch {

class SpawnArea : public Holdout::Behaviour {
  HOLDOUT_CLASS(SpawnArea, Holdout::Behaviour)
 public:
  std::int32_t Side = 0;
  Holdout::Vector3 Size{6.0f, 0.0f, 20.0f};  // [m] only x and z count

  // A point of the area drawn from `random`, on the area's level.
  Holdout::Vector3 RandomPoint(Holdout::Random& random) const;
  // The i-th of `count` points spread over the area in rows, front to back.
  Holdout::Vector3 GridPoint(int i, int count) const;
};

}  // namespace Flintmarch
