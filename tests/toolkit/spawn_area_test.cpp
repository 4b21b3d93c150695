/*
 * Checks that SpawnArea hands out points inside its rectangle, whether spread on a grid or drawn
 * at random. World points are turned back into the area's own axes before they are measured, so
 * the limits hold however the area is placed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "engine/math/quaternion.h"
#include "engine/scene/world.h"
#include "toolkit/spawn_area.h"

namespace Flintmarch {
namespace {

using Holdout::Vector3;

// The point in the area's own axes.
Vector3 Local(const SpawnArea& area, Vector3 p) { return area.transform().InverseTransformPoint(p); }

TEST(SpawnAreaTest, PointsLieInsideTheTurnedRectangle) {
  Holdout::World world;
  Holdout::GameObject& go = world.CreateGameObject("spawn");
  go.transform().SetPosition({10, 2, -5});
  // With a turn and an offset, points that ignored the area's transform would fall outside the
  // limits.
  go.transform().SetRotation(Holdout::Quaternion::Euler(0, 30, 0));
  SpawnArea& area = go.AddComponent<SpawnArea>();
  // Full sizes, so local x may reach 3 and local z 10 either way.
  area.Size = {6, 0, 20};
  for (int count : {1, 5, 12, 100}) {
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < count; ++i) {
      const Vector3 local = Local(area, area.GridPoint(i, count));
      EXPECT_LE(std::abs(local.x), 3.0f + 1e-4f) << count << " " << i;
      EXPECT_LE(std::abs(local.z), 10.0f + 1e-4f) << count << " " << i;
      EXPECT_NEAR(local.y, 0.0f, 1e-4f);
      // Rounded to whole centimetres so that nearly equal points count as the same spot.
      cells.insert({static_cast<int>(std::lround(local.x * 100)), static_cast<int>(std::lround(local.z * 100))});
    }
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(count)) << "no two soldiers on one spot";
  }
  for (int i = 0; i < 200; ++i) {
    const Vector3 local = Local(area, area.RandomPoint(world.random()));
    EXPECT_LE(std::abs(local.x), 3.0f + 1e-4f);
    EXPECT_LE(std::abs(local.z), 10.0f + 1e-4f);
  }
  // Indices outside 0..count−1 and counts below one are brought into range.
  EXPECT_EQ(area.GridPoint(-3, 4), area.GridPoint(0, 4));
  EXPECT_EQ(area.GridPoint(9, 4), area.GridPoint(3, 4));
  EXPECT_EQ(area.GridPoint(0, 0), area.GridPoint(0, 1));
}

}  // namespace
}  // namespace Flintmarch
