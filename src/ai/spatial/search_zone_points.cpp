#include <algorithm>

#include "ai/spatial/ai_util.h"
#include "ai/spatial/zones.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// Points along one edge: the edge's length over the spacing, truncated,
// raised to 3 and then to the next odd number, so the middle and both ends
// are always among them.
int GridCount(float length, float threshold) {
  int count = static_cast<int>(length / threshold);
  if (count < 3) count = 3;
  if (count % 2 == 0) ++count;
  return count;
}

}  // namespace

void SearchZone::Points(float threshold, std::vector<Vector3>& points) const {
  const Vector3 size = Size();
  const int countX = GridCount(size.x, threshold);
  const int countZ = GridCount(size.z, threshold);
  AIUtil& util = AIUtil::Of(world());
  for (int i = 0; i < countX; ++i)
    for (int j = 0; j < countZ; ++j) {
      const Vector3 local(-size.x / 2 + static_cast<float>(i) * size.x / static_cast<float>(countX - 1), -size.y / 2,
                          -size.z / 2 + static_cast<float>(j) * size.z / static_cast<float>(countZ - 1));
      Vector3 p = BoxToWorld(local);
      if (util.GetClosestStandablePosition(p)) points.push_back(p);
    }
}

}  // namespace Flintmarch::AI
