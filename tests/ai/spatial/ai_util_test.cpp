/*
 * Checks the world queries that agents share: finding actors nearby, comparing teams, testing
 * sight lines and obstruction, and measuring ways on the navigation mesh, plus the plain angle and
 * path geometry below them. Each test builds its own level and gets the AIUtil that belongs to
 * that level's world. The actor searches return a count and leave their results in the shared
 * Actors list, so a result has to be read before the next search. Sight tests work on a wall in
 * front of an observer, navigation tests on a walled ground with a closed pen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ai/spatial/ai_util.h"
#include "ai/spatial/util.h"
#include "spatial_fixture.h"

namespace Flintmarch::AI::SpatialTest {
namespace {

// Reads the first count entries of the shared list, which are the ones the last search filled in.
// The names are sorted because the tests do not depend on the order in which physics reports
// volumes.
std::vector<std::string> FoundNames(const AIUtil& util, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(util.Actors[static_cast<std::size_t>(i)]->gameObject().name());
  std::sort(names.begin(), names.end());
  return names;
}

// The form with three arguments skips the dead and the given actor. The one with a flag makes the
// two choices separately: false lists the dead as well, and a null ignore leaves self in the
// result. The actor at 9 m is outside the radius of 4 in each search.
TEST(FindActors, IgnoreAndIgnoreDeadChooseWhoIsListed) {
  Level level;
  Actor& self = level.AddActor({0, 0, 0}, 0, true, "self");
  level.AddActor({2, 0, 0}, 1, true, "alive");
  level.AddActor({0, 0, 2}, 1, true, "dead").OnDead();
  level.AddActor({9, 0, 0}, 1, true, "far");
  AIUtil& util = AIUtil::Of(level.world);
  using Names = std::vector<std::string>;
  EXPECT_EQ(FoundNames(util, util.FindActors({0, 0, 0}, 4, &self)), (Names{"alive"}));
  EXPECT_EQ(FoundNames(util, util.FindActorsIncludingDead({0, 0, 0}, 4, &self)), (Names{"alive", "dead"}));
  EXPECT_EQ(FoundNames(util, util.FindActors({0, 0, 0}, 4, false, nullptr)), (Names{"alive", "dead", "self"}));
  EXPECT_EQ(FoundNames(util, util.FindActors({0, 0, 0}, 4, true, nullptr)), (Names{"alive", "self"}));
}

// Being dead belongs to the actor and not to its registration, so disabling and enabling it does
// not bring it back to life. Disabling hides it even from the search that includes the dead.
TEST(FindActors, DeathAndResurrectionShowAcrossReRegistration) {
  Level level;
  Actor& actor = level.AddActor({0, 0, 0}, 0, true, "soldier");
  AIUtil& util = AIUtil::Of(level.world);
  actor.OnDead();
  actor.SetEnabled(false);
  actor.SetEnabled(true);
  EXPECT_EQ(util.FindActors({0, 0, 0}, 2), 0) << "still dead after re-registering";
  EXPECT_EQ(util.FindActorsIncludingDead({0, 0, 0}, 2), 1);
  actor.OnResurrect();
  EXPECT_EQ(util.FindActors({0, 0, 0}, 2), 1);
  actor.SetEnabled(false);
  EXPECT_EQ(util.FindActorsIncludingDead({0, 0, 0}, 2), 0) << "a disabled actor is not listed";
}

// Each volume that is hit adds an entry, so an actor with two colliders on its own object is
// listed twice. Callers that count actors have to allow for this. The child's collider and the
// crate lead to no actor.
TEST(FindActors, OnlyVolumesOnTheActorsOwnObjectLeadToItOncePerVolume) {
  Level level;
  Actor& actor = level.AddActor({0, 0, 0}, 0, true, "twice");
  actor.gameObject().AddComponent<Holdout::SphereCollider>();
  GameObject& child = level.Box("arm", {0, 1, 0}, {0.2f, 0.2f, 0.2f}, Level::CharacterLayer);
  child.transform().SetParent(&actor.transform());
  level.Box("crate", {1, 0, 0}, {1, 1, 1}, Level::CharacterLayer);
  AIUtil& util = AIUtil::Of(level.world);
  EXPECT_EQ(FoundNames(util, util.FindActors({0, 0, 0}, 3)), (std::vector<std::string>{"twice", "twice"}));
}

// The actors stand in ten columns and sixty rows 1 cm apart, so the whole crowd is well inside the
// radius of 5. The result must stop at the smaller limit, the 128 entries of the list, with no
// slot left empty.
TEST(FindActors, CrowdsBeyondTheBuffersStopAtTheirCapacity) {
  Level level;
  // 600 actors in one spot: more volumes than the 512-entry buffer and more
  // actors than the 128-entry list.
  for (int i = 0; i < 600; ++i) level.AddActor({0.01f * static_cast<float>(i % 10), 0, 0.01f * (i / 10)}, 0, false);
  AIUtil& util = AIUtil::Of(level.world);
  EXPECT_EQ(util.FindActors({0, 0, 0}, 5), AIUtil::MaxActors);
  EXPECT_EQ(util.FindActorsIncludingDead({0, 0, 0}, 5), AIUtil::MaxActors);
  for (const BaseActor* actor : util.Actors) EXPECT_NE(actor, nullptr);
}

// Three hundred covers share one spot. The body must still end up registered with one of them, as
// its single user.
TEST(CoverSearchAroundABody, ManyCoversStopAtTheSharedBuffer) {
  Level level;
  for (int i = 0; i < 300; ++i) level.AddCover({10, 0, 10}, {0.2f, 1, 0.2f});
  Actor& actor = level.AddActor({10, 0, 10});
  level.Frame();
  ASSERT_NE(actor.RegisteredCover(), nullptr);
  EXPECT_EQ(actor.RegisteredCover()->Users().size(), 1u);
}

// As the rows show, 0 accepts either side, 1 asks for the same side and 2 for a different one; an
// actor is on its own side. Other values match nobody, and a null actor fails even with 0.
TEST(CompareTeams, FriendsShareASide) {
  Level level;
  Actor& a = level.AddActor({0, 0, 0}, 1);
  Actor& friendOfA = level.AddActor({2, 0, 0}, 1);
  Actor& enemy = level.AddActor({4, 0, 0}, 2);
  struct Case {
    const BaseActor* self;
    const BaseActor* other;
    int team;
    bool expected;
  };
  const Case cases[] = {
      {&a, &friendOfA, 0, true},  {&a, &enemy, 0, true},       {&a, &friendOfA, 1, true},
      {&a, &enemy, 1, false},     {&a, &friendOfA, 2, false},  {&a, &enemy, 2, true},
      {&a, &a, 1, true},          {&a, &a, 2, false},          {&a, &enemy, 3, false},
      {&a, &friendOfA, -1, false}, {nullptr, &a, 0, false},    {&a, nullptr, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AIUtil::CompareTeams(c.self, c.other, static_cast<ActorTeam>(c.team)), c.expected) << c.team;
}

// An observer at the origin looking along +z with its eye at 1.8 m, and a
// 3 m high wall across z 0.6..0.8.
class SightLine : public ::testing::Test {
 protected:
  // The members below are initialised in this order, and the references point into the level, so
  // it has to come first.
  Level level;
  Actor& observer = level.AddActor({0, 0, 0});
  GameObject& wall = level.Wall({0, 1.5f, 0.7f}, {6, 3, 0.2f});
  AIUtil& util = AIUtil::Of(level.world);
};

// The last argument is the distance within which walls are ignored. The targets at 0.9 and 1.1 are
// both behind the wall, but only the first is within 1. With 0 the wall hides the target at 5
// until it is switched off.
TEST_F(SightLine, CloseTargetsAreSeenThroughWallsFartherOnesAreNot) {
  EXPECT_TRUE(AIUtil::IsInSight(observer, {0, 1.8f, 0.9f}, 40, 120, 1));
  EXPECT_FALSE(AIUtil::IsInSight(observer, {0, 1.8f, 1.1f}, 40, 120, 1));
  EXPECT_FALSE(AIUtil::IsInSight(observer, {0, 1.8f, 5}, 40, 120, 0));
  wall.SetActive(false);
  EXPECT_TRUE(AIUtil::IsInSight(observer, {0, 1.8f, 5}, 40, 120, 0));
}

TEST_F(SightLine, DistanceAndFieldOfViewLimitSight) {
  wall.SetActive(false);
  const Vector3 eye{0, 1.8f, 0};
  // 40° and 50° to the right of the head direction, 10 m away.
  const Vector3 at40 = eye + Util::HorizontalVector(40) * 10;
  const Vector3 at50 = eye + Util::HorizontalVector(50) * 10;
  // A view of 90 degrees reaches 45 to each side, so 40 is inside and 50 outside. Both points are
  // 10 m away, which a range of 9.9 excludes.
  EXPECT_TRUE(AIUtil::IsInSight(observer, at40, 40, 90, 0));
  EXPECT_FALSE(AIUtil::IsInSight(observer, at50, 40, 90, 0));
  EXPECT_FALSE(AIUtil::IsInSight(observer, at40, 9.9f, 90, 0));
  // Turning the head brings the second point into view; height does not count.
  Level::MotorOf(observer).head = Vector3{1, -0.8f, 1};
  EXPECT_TRUE(AIUtil::IsInSight(observer, at50, 40, 90, 0));
  // The head now points 45 degrees to the right, which puts the second point 5 degrees off. A
  // point straight above has no horizontal direction and counts as seen even with a view of 10
  // degrees.
  EXPECT_TRUE(AIUtil::IsInSight(observer, eye + Vector3{0, 5, 0}, 40, 10, 0)) << "straight above";
}

TEST_F(SightLine, ObstructionCountsOnlyWallsWellShortOfTheTarget) {
  const Vector3 eye{0, 1.8f, 0};
  // What counts is the gap between the wall's near face and the target. A target at 0.9 leaves
  // 0.3, which a threshold of 0.4 forgives; one at 1.1 leaves 0.5, which it does not. A target at
  // 0.3 lies in front of the wall.
  struct Case {
    const char* name;
    float targetZ, threshold;
    bool obstructed;
  };
  // The wall's near face is at z 0.6.
  const Case cases[] = {
      {"wall 0.3 short, threshold 0.4", 0.9f, 0.4f, false},
      {"wall 0.5 short, threshold 0.4", 1.1f, 0.4f, true},
      {"wall 0.3 short, threshold 0.3", 0.9f, 0.3f, true},
      {"wall just behind the target", 0.3f, 0.0f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(util.IsObstructed(eye, {0, 1.8f, c.targetZ}, c.threshold), c.obstructed) << c.name;
  EXPECT_FALSE(util.IsObstructed(eye, {0, 1.8f, -5}, 0.4f)) << "nothing that way";
  EXPECT_FALSE(util.IsObstructed(eye, eye, 0.4f)) << "zero length";
}

// The second actor and the trigger box both stand on the line to the target at z 10, so a ray that
// did not filter them out would stop there.
TEST_F(SightLine, OtherActorsAndTriggersNeverBlock) {
  wall.SetActive(false);
  level.AddActor({0, 0, 3});
  level.Box("trigger", {0, 1.5f, 5}, {4, 3, 0.5f}, 0, true);
  EXPECT_FALSE(util.IsObstructed({0, 1.8f, 0}, {0, 1.8f, 10}, 0.4f));
  EXPECT_TRUE(AIUtil::IsInSight(observer, {0, 1.8f, 10}, 40, 90, 0));
}

// A 60 × 60 m ground with a wall across x −20..10 at z 0 and a closed 4 × 4 m
// pen at (20, 20).
class NavigationLevel : public ::testing::Test {
 protected:
  // The long wall leaves a gap at its east end, so there is a way round from one side to the
  // other. The four walls of the pen are 1 m thick and overlap at the corners, so no path leads
  // inside.
  NavigationLevel() {
    level.Ground();
    level.Wall({-5, 1, 0}, {30, 2, 1});
    level.Wall({20, 1, 17.5f}, {5, 2, 1});
    level.Wall({20, 1, 22.5f}, {5, 2, 1});
    level.Wall({17.5f, 1, 20}, {1, 2, 5});
    level.Wall({22.5f, 1, 20}, {1, 2, 5});
  }
  Level level;
  AIUtil& util = AIUtil::Of(level.world);
};

// The position is passed in and changed in place. From 2.5 m up it drops to the ground and keeps
// its x; from 5 m up nothing is within reach and it stays as it was.
TEST_F(NavigationLevel, StandablePositionsSnapWithinThreeMetres) {
  Vector3 above{-10, 2.5f, -10};
  EXPECT_TRUE(util.GetClosestStandablePosition(above));
  EXPECT_NEAR(above.y, 0.0f, 0.2f);
  EXPECT_NEAR(above.x, -10.0f, 0.01f);
  Vector3 high{-10, 5, -10};
  EXPECT_FALSE(util.GetClosestStandablePosition(high));
  EXPECT_EQ(high, (Vector3{-10, 5, -10}));
}

TEST_F(NavigationLevel, PathsGoAroundWallsAndMeasureTheirCorners) {
  std::unique_ptr<Holdout::NavMeshPath> path;
  // The pointer starts out null, and the call creates the path object.
  util.Path(path, {0, 0, -5}, {0, 1.5f, 5});
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->status(), Holdout::NavMeshPathStatus::PathComplete);
  ASSERT_GE(path->corners().size(), 3u);
  EXPECT_NEAR(path->corners().back().y, 0.0f, 0.2f) << "the raised end is snapped";
  const float length = util.DistanceOf(*path);
  // The way must round the wall's end at x 10. Going there and back measures about 11.2 m each
  // way, so the length has to exceed 22.4 less a slack of 0.5, whereas a straight line through the
  // wall would be 10.
  EXPECT_GT(length, 2 * Vector3::Distance({0, 0, -5}, {10, 0, 0}) - 0.5f);
  EXPECT_NEAR(length, path->Length(), 1e-3f);

  Holdout::NavMeshPath empty;
  EXPECT_EQ(util.DistanceOf(empty), 0.0f);
  util.Path(empty, {0, 0, -5}, {0, 40, -5});
  EXPECT_NE(empty.status(), Holdout::NavMeshPathStatus::PathComplete) << "an end off the mesh stays unsnapped";
}

TEST_F(NavigationLevel, BodiesMoveOnlyWhereACompletePathAvoidsThePoint) {
  Actor& actor = level.AddActor({0, 0, -5});
  EXPECT_TRUE(actor.CanMoveTo({0, 0, 5}));
  EXPECT_FALSE(actor.CanMoveTo({20, 0, 20})) << "inside the pen";
  // The agent walks from (0, 0, -5) east around the wall to (0, 0, 5). A point 15 m to the west is
  // clear of that way. The wall's end and a point beside the first stretch are not, and neither is
  // the destination when it is itself the point to avoid.
  struct Case {
    Vector3 avoid;
    float distance;
    bool expected;
  };
  // The way around passes the wall's east end at x ≈ 10.5.
  for (const Case c : {Case{{-15, 0, -5}, 3, true}, Case{{10.5f, 0, 0}, 1, false}, Case{{5, 0, -3}, 2, false},
                       Case{{0, 0, 5}, 0.5f, false}})
    EXPECT_EQ(actor.CanMoveToAvoiding({0, 0, 5}, c.avoid, c.distance), c.expected) << c.avoid;
  // The point to avoid is far away in a corner, so the refusal comes from the missing path into
  // the pen.
  EXPECT_FALSE(actor.CanMoveToAvoiding({20, 0, 20}, {-25, 0, -25}, 1));
}

// This tests the straight line on the mesh, not whether a path exists: the first pair is blocked
// by the wall although a way around it was found above.
TEST_F(NavigationLevel, NavigationRaysStopAtMeshEdges) {
  EXPECT_TRUE(util.IsNavigationBlocked({0, 0, -5}, {0, 0, 5}));
  EXPECT_FALSE(util.IsNavigationBlocked({0, 0, -5}, {5, 0, -8}));
}

// Angles start at +z and grow toward +x, with height ignored: (1, 7, 0) gives 90. A vector without
// a horizontal part gives 0 instead of an undefined angle.
TEST(UtilGeometry, HorizontalAnglesAndVectors) {
  struct Case {
    Vector3 vector;
    float angle;
  };
  for (const Case c : {Case{{0, 0, 1}, 0}, Case{{1, 7, 0}, 90}, Case{{0, 0, -1}, 180}, Case{{-1, 0, 0}, -90},
                       Case{{-1, 0, -1}, -135}, Case{{0, 3, 0}, 0}, Case{{0, 0, 0}, 0}})
    EXPECT_NEAR(Util::HorizontalAngle(c.vector), c.angle, 1e-4f) << c.vector;
  EXPECT_NEAR(Util::HorizontalVector(90).x, 1.0f, 1e-6f);
  EXPECT_NEAR(Util::HorizontalVector(-90).x, -1.0f, 1e-6f);
  EXPECT_NEAR(Util::HorizontalVector(180).z, -1.0f, 1e-6f);
  EXPECT_EQ(Util::HorizontalVector(30).y, 0.0f);
  // The two functions undo each other between -180 and 180. Adding 180 here would be fragile,
  // since the rounded sine may have either sign and turn the result into -180.
  for (const float a : {-170.0f, -45.0f, 0.0f, 60.0f, 179.0f})
    EXPECT_NEAR(Util::HorizontalAngle(Util::HorizontalVector(a)), a, 1e-3f);

  // Wrapped angles lie above -180 and up to 180 inclusive, so -180 becomes 180. For example 190 -
  // 360 = -170 and -350 + 360 = 10.
  struct Wrap {
    float in, out;
  };
  for (const Wrap w : {Wrap{180, 180}, Wrap{-180, 180}, Wrap{540, 180}, Wrap{190, -170}, Wrap{-350, 10}, Wrap{0, 0}})
    EXPECT_FLOAT_EQ(Util::WrapAngle(w.in), w.out) << w.in;
}

// The point's height is ignored when finding the place along the path, and the result takes its
// height from the path. For (5, 50, 3) that is halfway, giving (5, 1, 0); a projection that
// included the height of 50 would land on b. Points beyond either end give that end.
TEST(UtilGeometry, ClosestPointToAPathIsClampedAndJudgedHorizontally) {
  const Vector3 a{0, 0, 0}, b{10, 2, 0};
  struct Case {
    Vector3 point, expected;
  };
  for (const Case c : {Case{{5, 50, 3}, {5, 1, 0}}, Case{{-4, 0, 1}, a}, Case{{14, 0, -1}, b}, Case{{2.5f, -9, 0}, {2.5f, 0.5f, 0}}}) {
    const Vector3 p = Util::FindClosestToPath(a, b, c.point);
    EXPECT_NEAR(Vector3::Distance(p, c.expected), 0.0f, 1e-5f) << c.point << " gave " << p;
  }
  // A path without length has no direction to project on, so its start is returned.
  EXPECT_EQ(Util::FindClosestToPath(a, a, {3, 0, 3}), a);
}

}  // namespace
}  // namespace Flintmarch::AI::SpatialTest
