/*
 * Picks spawn positions in a rectangle centred on the object, working in local axes so that the
 * transform places and turns them.
 */
#include "toolkit/spawn_area.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"

namespace Flintmarch {

HOLDOUT_REGISTER_CLASS(SpawnArea, "SpawnArea", [](auto& c) {
  c.Field("Side", &SpawnArea::Side);
  c.Field("Size", &SpawnArea::Size);
})

Holdout::Vector3 SpawnArea::RandomPoint(Holdout::Random& random) const {
  const float x = random.Range(-0.5f, 0.5f) * Size.x;
  const float z = random.Range(-0.5f, 0.5f) * Size.z;
  return transform().TransformPoint({x, 0.0f, z});
}

Holdout::Vector3 SpawnArea::GridPoint(int i, int count) const {
  count = std::max(count, 1);
  i = std::clamp(i, 0, count - 1);
  // As many columns across x as keep the cells square over the area.
  const float ratio = Size.z > 0.0f ? std::max(Size.x, 0.0f) / Size.z : 1.0f;
  // For 10 points on the default 6 by 20 area the ratio is 0.3, the root of 3 rounds up to 2
  // columns, and 5 rows follow: cells of 3 by 4 m.
  const int columns = std::clamp(static_cast<int>(std::ceil(std::sqrt(count * ratio))), 1, count);
  const int rows = (count + columns - 1) / columns;
  // The added half puts the point in the middle of its cell, off the area's edge.
  const float x = (static_cast<float>(i % columns) + 0.5f) / static_cast<float>(columns) - 0.5f;
  const float z = (static_cast<float>(i / columns) + 0.5f) / static_cast<float>(rows) - 0.5f;
  return transform().TransformPoint({x * Size.x, 0.0f, z * Size.z});
}

}  // namespace Flintmarch
