/*
 * Tests the shared space of points that bodies search. A rebuild turns cover corners and zone
 * grids into points, links neighbouring corners and groups the points into blocks. The result
 * stays unpublished until an update in a later frame merges it into GeneratedPoints and
 * GeneratedBlocks. BuildCount and MergeCount tell these two steps apart and show that repeated
 * calls within a frame do no extra work. The early tests drive the cache by hand, while the last
 * ones let actors do it.
 */
#include "ai/spatial/global_search_cache.h"

#include <gtest/gtest.h>

#include <cmath>

#include "search_fixture.h"

namespace Flintmarch::AI::SearchTest {
namespace {

constexpr float kNear = 0.2f;  // the navigation mesh's height detail

struct SearchSpaceTest : testing::Test {
  Level level;
  GlobalSearchCache& cache = GlobalSearchCache::Of(level.world);

  // The ground comes first in every test built on this fixture, because points are kept only where
  // there is a navigation mesh.
  void SetUp() override { level.Ground(); }
  // A rebuild and the update after it, which publishes.
  void Build() {
    // The order matters. Objects just placed must reach the physics scene before the rebuild looks
    // at them, and a new frame must begin before the update can publish.
    Holdout::Physics::SyncTransforms(level.world);
    cache.Restart();
    level.Frame();
    cache.Update();
  }
  // Three 2 m covers side by side along x, facing +z: corners at x −3, −1, 1, 3.
  void Chain() {
    // The covers touch, so their six ends fall on four places; the joins make each shared end a
    // single point.
    Cover& a = level.AddCover({-2, 0, 0}, {2, 1, 0.5f}, "a");
    Cover& b = level.AddCover({0, 0, 0}, {2, 1, 0.5f}, "b");
    Cover& c = level.AddCover({2, 0, 0}, {2, 1, 0.5f}, "c");
    Level::Join(a, b);
    Level::Join(b, c);
  }
};

TEST_F(SearchSpaceTest, ALevelWithoutCoversOrZonesPublishesNothing) {
  Build();
  EXPECT_TRUE(cache.GeneratedPoints.Points.empty());
  EXPECT_TRUE(cache.GeneratedBlocks.empty());
  // An empty result still goes through both steps and is counted, so zero points do not look like
  // a build that never ran.
  EXPECT_EQ(cache.BuildCount(), 1);
  EXPECT_EQ(cache.MergeCount(), 1);
}

TEST_F(SearchSpaceTest, AChainOfThreeCoversGivesFourLinkedCorners) {
  Chain();
  Build();
  const auto& points = cache.GeneratedPoints.Points;
  ASSERT_EQ(points.size(), 4u);
  const float xs[] = {-3, -1, 1, 3};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const SearchPoint& p = points[static_cast<std::size_t>(i)];
    EXPECT_NEAR(p.Position.x, xs[i], kNear);
    EXPECT_NEAR(p.Position.z, -0.25f, kNear) << "on the users' side of the covers";
    EXPECT_TRUE(p.HasNormal);
    EXPECT_NEAR(p.Normal.z, -1.0f, 1e-4f) << "facing away from the threat side";
    EXPECT_FALSE(p.RequiresReaching);
    // Left and Right are indices into the same list, and −1 means no neighbour. For the first
    // point i − 1 gives that −1 by itself.
    EXPECT_EQ(p.Left, i - 1);
    EXPECT_EQ(p.Right, i == 3 ? -1 : i + 1);
  }
  // The step past an open end is 1.5, so −3 becomes −4.5. Inner corners have a cover on both sides
  // and keep their own position.
  EXPECT_NEAR(points[0].ApproachPosition.x, -4.5f, kNear) << "an open end is looked around from a step past it";
  EXPECT_NEAR(points[3].ApproachPosition.x, 4.5f, kNear);
  EXPECT_EQ(points[1].ApproachPosition, points[1].Position) << "a joint has no better place";
  EXPECT_EQ(points[2].ApproachPosition, points[2].Position);
  EXPECT_LT(points[0].Visibility, SearchPoint::UnknownVisibility);
}

TEST_F(SearchSpaceTest, AChainIsWalkedFromItsLeftEndWhicheverCoverIsFoundFirst) {
  // Added from right to left, so that a walk starting at the first cover added would begin at the
  // wrong end of the chain.
  Cover& c = level.AddCover({2, 0, 0}, {2, 1, 0.5f}, "c");
  Cover& b = level.AddCover({0, 0, 0}, {2, 1, 0.5f}, "b");
  Cover& a = level.AddCover({-2, 0, 0}, {2, 1, 0.5f}, "a");
  Level::Join(a, b);
  Level::Join(b, c);
  Build();
  const auto& points = cache.GeneratedPoints.Points;
  ASSERT_EQ(points.size(), 4u);
  EXPECT_NEAR(points[0].Position.x, -3.0f, kNear);
  EXPECT_NEAR(points[3].Position.x, 3.0f, kNear);
}

TEST_F(SearchSpaceTest, ARingOfCoversIsTurnedIntoPointsOnce) {
  Cover& a = level.AddCover({-2, 0, 0}, {2, 1, 0.5f}, "a");
  Cover& b = level.AddCover({0, 0, 0}, {2, 1, 0.5f}, "b");
  Level::Join(a, b);
  // Closes the loop: going left from either cover never reaches an open end, so the walk has to
  // notice covers it has already visited.
  Level::Join(b, a);
  Build();
  EXPECT_EQ(cache.GeneratedPoints.Points.size(), 3u) << "left end, joint, right end; no endless walk";
}

// An open end steps 1.5 past the corner to look around it, unless that
// spot is on another floor (0.5 or more higher or lower).
struct StepCase {
  const char* name;
  float platformHeight;  // 0: no platform
  float approachX;
};

class OpenEndTest : public SearchSpaceTest, public testing::WithParamInterface<StepCase> {};

TEST_P(OpenEndTest, ApproachFromTheSideOnlyOnTheSameFloor) {
  const StepCase& c = GetParam();
  // The platform spans x −9.75 to −3.75, so the approach spot at −4.5 is on top of it while the
  // corner at −3 stays on the ground.
  if (c.platformHeight > 0)
    level.Wall({-6.75f, c.platformHeight / 2, 0}, {6, c.platformHeight, 6});  // its edge 0.75 left of the corner
  level.AddCover({0, 0, 0}, {6, 1, 0.5f});
  Build();
  ASSERT_EQ(cache.GeneratedPoints.Points.size(), 2u);
  const SearchPoint& left = cache.GeneratedPoints.Points[0];
  EXPECT_NEAR(left.Position.x, -3.0f, kNear);
  // A rise of 0.3 is below the 0.5 limit and keeps the spot at −4.5. At 0.8 the approach falls
  // back to the corner itself.
  EXPECT_NEAR(left.ApproachPosition.x, c.approachX, kNear);
}

INSTANTIATE_TEST_SUITE_P(Steps, OpenEndTest,
                         testing::Values(StepCase{"flat", 0.0f, -4.5f}, StepCase{"low_step", 0.3f, -4.5f},
                                         StepCase{"other_floor", 0.8f, -3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchSpaceTest, AZoneOfFiveByNineWithThreshold2_9IsAThreeByThreeGrid) {
  SearchZone& zone = level.AddSearchZone({10, 0, 10}, {5, 3, 9});
  Holdout::Physics::SyncTransforms(level.world);
  std::vector<Vector3> points;
  zone.Points(2.9f, points);
  ASSERT_EQ(points.size(), 9u);
  // Half the size on either side of the centre: 10 ± 2.5 along x and 10 ± 4.5 along z, at the
  // zone's bottom.
  const Vector3 corners[] = {{7.5f, 0, 5.5f}, {7.5f, 0, 14.5f}, {12.5f, 0, 5.5f}, {12.5f, 0, 14.5f}};
  for (const Vector3& corner : corners) {
    SCOPED_TRACE(testing::Message() << corner.x << ", " << corner.z);
    bool found = false;
    for (const Vector3& p : points) found |= Vector3::Distance(p, corner) < kNear;
    EXPECT_TRUE(found) << "the bottom corners are grid points";
  }
  // Index 4 is the middle one of nine. An odd number of points per edge is what guarantees a point
  // in the centre.
  EXPECT_NEAR(points[4].x, 10.0f, kNear) << "and so is the middle";
  EXPECT_NEAR(points[4].z, 10.0f, kNear);
}

struct GridCase {
  float width, depth, threshold;
  std::size_t points;
};

class ZoneGridTest : public SearchSpaceTest, public testing::WithParamInterface<GridCase> {};

// The edge length divided by the threshold is cut to a whole number, raised to the next odd one if
// even, and never less than three. The spacing may therefore exceed the threshold on short edges.
TEST_P(ZoneGridTest, EdgesGetAnOddNumberOfAtLeastThreePoints) {
  const GridCase& c = GetParam();
  SearchZone& zone = level.AddSearchZone({0, 0, 0}, {c.width, 2, c.depth});
  Holdout::Physics::SyncTransforms(level.world);
  std::vector<Vector3> points;
  zone.Points(c.threshold, points);
  EXPECT_EQ(points.size(), c.points);
}

// The depth of 9 gives 3.1, cut to 3, which is odd already. A threshold of zero must not lead to a
// division and yields the minimum of three per edge.
INSTANTIATE_TEST_SUITE_P(Grids, ZoneGridTest,
                         testing::Values(GridCase{2, 2, 2.9f, 9},       // tiny: 3 × 3
                                         GridCase{12, 9, 2.9f, 5 * 3},  // 4.1 → 4 → 5
                                         GridCase{20, 9, 2.9f, 7 * 3},  // 6.9 → 6 → 7
                                         GridCase{10, 10, 0.0f, 9}));   // no spacing: the fewest

TEST_F(SearchSpaceTest, ZonePointsOffTheNavigationMeshAreLeftOut) {
  // Half of the zone lies past the ground's edge at x = 30.
  SearchZone& zone = level.AddSearchZone({30, 0, 0}, {16, 2, 4});
  Holdout::Physics::SyncTransforms(level.world);
  std::vector<Vector3> points;
  zone.Points(2.9f, points);
  ASSERT_FALSE(points.empty());
  // The full grid would be 5 × 3: 16 / 2.9 is cut to 5, at x 22, 26, 30, 34 and 38, and the last
  // two columns have no ground.
  EXPECT_LT(points.size(), 5u * 3u);
  for (const Vector3& p : points) EXPECT_LE(p.x, 30.0f);
}

TEST_F(SearchSpaceTest, ZoneAndCornerPointsAreGroupedIntoBlocksOfNearbyPoints) {
  Chain();
  level.AddSearchZone({0, 0, 15}, {4, 3, 4});
  Build();
  const auto& points = cache.GeneratedPoints.Points;
  ASSERT_EQ(points.size(), 4u + 9u);
  for (std::size_t b = 0; b < cache.GeneratedBlocks.size(); ++b) {
    const SearchBlock& block = cache.GeneratedBlocks[b];
    EXPECT_EQ(block.Index, static_cast<int>(b));
    ASSERT_FALSE(block.Empty());
    bool corners = false, zone = false;
    // Sets whichever flag fits the index. This relies on corner points being stored before zone
    // points, so that 0 to 3 are the chain.
    for (int index : *block.Indices) (index < 4 ? corners : zone) = true;
    EXPECT_FALSE(corners && zone) << "the chain and the zone are 15 m apart";
  }
  std::size_t listed = 0;
  // A point missing from the blocks or listed twice would change this sum.
  for (const SearchBlock& block : cache.GeneratedBlocks) listed += block.Indices->size();
  EXPECT_EQ(listed, points.size()) << "every point is in exactly one block";
}

TEST_F(SearchSpaceTest, ManyCallersInOneFrameCauseOneStep) {
  Chain();
  Holdout::Physics::SyncTransforms(level.world);
  for (int i = 0; i < 20; ++i) cache.Restart();
  // The rebuild runs inside the first Restart, and the other nineteen in the same frame are
  // ignored.
  EXPECT_EQ(cache.BuildCount(), 1) << "one rebuild however many bodies see the level load";
  EXPECT_TRUE(cache.GeneratedPoints.Points.empty()) << "published at the next update only";

  level.Frame();
  for (int i = 0; i < 100; ++i) cache.Update();
  EXPECT_EQ(cache.MergeCount(), 1);
  EXPECT_EQ(cache.GeneratedPoints.Points.size(), 4u);

  for (int frame = 0; frame < 60; ++frame) {
    level.Frame();
    for (int i = 0; i < 100; ++i) cache.Update();
  }
  EXPECT_EQ(cache.BuildCount(), 1) << "nothing more until 300 s have passed";
  EXPECT_EQ(cache.MergeCount(), 1);
}

TEST_F(SearchSpaceTest, TheSpaceIsRebuiltEveryFiveMinutesAndBlocksAreRecycled) {
  Chain();
  Build();
  const std::size_t blocks = cache.GeneratedBlocks.size();
  auto firstList = cache.GeneratedBlocks[0].Indices;
  // Lets a step of one second count in full; with a lower cap the clock would not get past 300 s
  // in 301 steps.
  level.world.time().maximumDeltaTime = 1.0f;
  for (int second = 0; second < 301; ++second) {
    level.world.Step(1.0f);
    cache.Update();
  }
  // The rebuild and its publishing are separate steps here too, so the second merge needs one more
  // frame.
  EXPECT_EQ(cache.BuildCount(), 2);
  level.world.Step(1.0f);
  cache.Update();
  EXPECT_EQ(cache.MergeCount(), 2);
  EXPECT_EQ(cache.GeneratedBlocks.size(), blocks);
  bool reused = false;
  // Compares which list it is, not what it contains, and looks at every block because a recycled
  // list may return at another index.
  for (const SearchBlock& block : cache.GeneratedBlocks) reused |= block.Indices == firstList;
  EXPECT_TRUE(reused) << "the published blocks come back out of the recycler";
}

TEST(SearchSpaceLoadTest, ABodyArrivingAfterTheLevelLoadedStillGetsASpace) {
  Level level;
  level.Ground();
  level.AddCover({0, 0, 0}, {2, 1, 0.5f});
  // Nothing asks for the cache during these frames, so the build counted below is the one brought
  // about by the actor's arrival.
  for (int i = 0; i < 120; ++i) level.Frame();  // the level runs a while with no body in it
  level.AddActor({0, 0, -5});
  Holdout::Physics::SyncTransforms(level.world);
  for (int i = 0; i < 3; ++i) level.Frame();
  const GlobalSearchCache& cache = GlobalSearchCache::Of(level.world);
  EXPECT_EQ(cache.BuildCount(), 1);
  EXPECT_EQ(cache.GeneratedPoints.Points.size(), 2u);
}

TEST(SearchSpaceLoadTest, EachLoadedLevelIsBuiltAndPublished) {
  Level level;
  int loads = 0;
  // The loader fills the same Level object at each load, and the counter proves that the second
  // load really ran.
  level.world.RegisterScene("yard", [&](Holdout::World&, std::string&) {
    ++loads;
    level.Ground();
    level.AddCover({0, 0, 0}, {2, 1, 0.5f});
    level.AddActor({0, 0, -5});
    return true;
  });
  std::string error;
  ASSERT_TRUE(level.world.LoadSceneNow("yard", error)) << error;
  for (int i = 0; i < 3; ++i) level.Frame();
  // The same reference is read again after the second load: the cache belongs to the world, not to
  // the scene, and its counts run on.
  const GlobalSearchCache& cache = GlobalSearchCache::Of(level.world);
  EXPECT_EQ(cache.BuildCount(), 1) << "built when the level loaded";
  EXPECT_EQ(cache.GeneratedPoints.Points.size(), 2u);
  // Lets the first level's clock run well ahead, so that a build time left over from it would lie
  // in the second level's future.
  for (int i = 0; i < 600; ++i) level.Frame();
  level.world.LoadScene("yard");
  for (int i = 0; i < 3; ++i) level.Frame();
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(cache.BuildCount(), 2) << "the second level's clock starts again and it is built too";
  EXPECT_EQ(cache.MergeCount(), 2);
  // Two points and not four: the second level's space replaces the first one's.
  EXPECT_EQ(cache.GeneratedPoints.Points.size(), 2u);
}

TEST_F(SearchSpaceTest, BodiesKeepTheSpaceUpToDate) {
  Chain();
  Actor& a = level.AddActor({0, 0, -5}, "a");
  Actor& b = level.AddActor({2, 0, -5}, "b");
  Holdout::Physics::SyncTransforms(level.world);
  cache.Restart();
  // No call to Update here: the actors make it themselves as the frames run, and the published
  // points depend on that.
  for (int i = 0; i < 3; ++i) level.Frame();
  EXPECT_EQ(cache.BuildCount(), 1);
  EXPECT_EQ(cache.MergeCount(), 1) << "two bodies, one merge step";
  EXPECT_EQ(cache.GeneratedPoints.Points.size(), 4u);
  (void)a;
  (void)b;
}

}  // namespace
}  // namespace Flintmarch::AI::SearchTest
