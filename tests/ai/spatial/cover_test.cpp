/*
 * Pins down the geometry of a cover and the bookkeeping around it. Forward points to the threat
 * side, and users stand behind the rear face, so closest points and corners are measured there.
 * The expected values are worked out by hand from simple boxes, first along the axes and then
 * turned by 90 degrees. Other tests cover the height limit, the left and right bands with angles
 * that wrap, the list of users, and the remembered lookup from an object to its cover.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ai/spatial/cover_search.h"
#include "spatial_fixture.h"

namespace Flintmarch::AI::SpatialTest {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A 4 m wide, 1 m deep, 1 m high cover at the origin facing +z: its rear face
// runs along z −0.5 from x −2 to x 2.
class StraightCover : public ::testing::Test {
 protected:
  Level level;
  Cover& cover = level.AddCover({0, 0, 0}, {4, 1, 1});
};

TEST_F(StraightCover, ClosestPointLiesOnTheRearFaceKeptInFromTheEnds) {
  struct Case {
    const char* name;
    Vector3 point;
    float side, front;
    Vector3 expected;
  };
  // The height is taken from the point, even above the 1 m cover. The side margin shrinks the half
  // width, 2 − 0.5 = 1.5, and a margin of 3 leaves no width, so the result falls to the middle.
  // The front margin moves away from the threat, −0.5 − 0.4 = −0.9.
  const Case cases[] = {
      {"behind", {1, 0.3f, -3}, 0, 0, {1, 0.3f, -0.5f}},
      {"in front, projected horizontally", {-1, 2, 5}, 0, 0, {-1, 2, -0.5f}},
      {"beyond the right end", {5, 0, -3}, 0, 0, {2, 0, -0.5f}},
      {"kept in from the end", {5, 0, -3}, 0.5f, 0, {1.5f, 0, -0.5f}},
      {"moved toward the user", {1, 0, -3}, 0, 0.4f, {1, 0, -0.9f}},
      {"margins wider than the cover", {5, 0, -3}, 3, 0, {0, 0, -0.5f}},
  };
  for (const Case& c : cases) ExpectNear(cover.ClosestPointTo(c.point, c.side, c.front), c.expected, c.name);
}

TEST_F(StraightCover, CornersAreTheRearFaceEndsMovedOutwardAtTheGivenHeight) {
  ExpectNear(cover.LeftCorner(0), {-2, 0, -0.5f}, "left");
  ExpectNear(cover.RightCorner(0.7f), {2, 0.7f, -0.5f}, "right");
  // The offset lengthens the face outward, −2 − 1.5 = −3.5, and is applied on top of the
  // remembered corner.
  ExpectNear(cover.LeftCorner(0, 1.5f), {-3.5f, 0, -0.5f}, "left, offset");
  ExpectNear(cover.RightCorner(0, 1.5f), {3.5f, 0, -0.5f}, "right, offset");
  // Remembered once computed.
  cover.transform().SetPosition({10, 0, 0});
  ExpectNear(cover.LeftCorner(0), {-2, 0, -0.5f}, "left after a move");
  // Unlike the corners, this follows the object: the moved face spans x 8 to 12, so 11 is kept as
  // it is.
  ExpectNear(cover.ClosestPointTo({11, 0, -3}, 0, 0), {11, 0, -0.5f}, "closest point after a move");
}

TEST_F(StraightCover, IsInFrontWithinTheForwardConeNewOrOld) {
  // From the right end of the rear face, the observer is placed so that the
  // direction to the end has the given dot product with Forward.
  struct Case {
    float dot;
    bool fresh, old;
  };
  // The fresh limit lies between 0.9 and 0.96 and the old one between 0.8 and 0.9. A cover already
  // in use is thus kept at an angle at which it would not be newly chosen.
  for (const Case c : {Case{1.0f, true, true}, Case{0.96f, true, true}, Case{0.9f, false, true},
                       Case{0.8f, false, false}}) {
    // Completes a unit vector. For 0.8 the sideways part is 0.6, and two metres back from the end
    // the observer stands at (3.2, 0, −2.1).
    const float sideways = std::sqrt(1.0f - c.dot * c.dot);
    const Vector3 observer = Vector3{2, 0, -0.5f} - Vector3{-sideways, 0, c.dot} * 2.0f;
    EXPECT_EQ(cover.IsInFront(observer, false), c.fresh) << c.dot;
    EXPECT_EQ(cover.IsInFront(observer, true), c.old) << c.dot;
  }
  EXPECT_FALSE(cover.IsInFront({1, 0, -0.5f}, true)) << "on the rear face";
  EXPECT_FALSE(cover.IsInFront({0, 0, 3}, true)) << "on the threat side";
}

TEST_F(StraightCover, HeightAndBottomComeFromTheBounds) {
  EXPECT_FLOAT_EQ(cover.Bottom(), 0.0f);
  EXPECT_FALSE(cover.IsTall());
  Cover& exactly = level.AddCover({0, 0.5f, 10}, {2, 1.2f, 1});
  EXPECT_FLOAT_EQ(exactly.Bottom(), 0.5f);
  // Height is measured from the bottom, not from the ground: the top is at 1.7, yet a box 1.2 high
  // is not tall.
  EXPECT_FALSE(exactly.IsTall());
  EXPECT_TRUE(level.AddCover({0, 0, 20}, {2, 1.25f, 1}).IsTall());
}

TEST_F(StraightCover, UsersAreRecordedOncePerActor) {
  Actor& a = level.AddActor({20, 0, 20}, 0, true, "a");
  Actor& b = level.AddActor({22, 0, 20}, 0, true, "b");
  cover.RegisterUser(a, {1, 0, -1});
  cover.RegisterUser(b, {-1, 0, -1});
  // Registering again replaces the stored position instead of adding a second entry.
  cover.RegisterUser(a, {0.5f, 0, -1});
  auto users = UsersOf(cover);
  // Sorted by name so that the comparison does not depend on the order in which the cover keeps
  // its users.
  std::sort(users.begin(), users.end(), [](auto& l, auto& r) { return l.first < r.first; });
  EXPECT_EQ(users, (std::vector<std::pair<std::string, Vector3>>{{"a", {0.5f, 0, -1}}, {"b", {-1, 0, -1}}}));
  cover.UnregisterUser(a);
  cover.UnregisterUser(a);
  EXPECT_EQ(UsersOf(cover), (std::vector<std::pair<std::string, Vector3>>{{"b", {-1, 0, -1}}}));
}

TEST(TurnedCover, DirectionsAngleAndCornersFollowTheObject) {
  Level level;
  Cover& cover = level.AddCover({5, 0, 5}, {4, 1, 1}, 90.0f);
  ExpectNear(cover.Forward(), {1, 0, 0}, "forward");
  ExpectNear(cover.Right(), {0, 0, -1}, "right");
  ExpectNear(cover.Left(), {0, 0, 1}, "left");
  EXPECT_NEAR(cover.Angle(), 90.0f, 1e-3f);
  // Turned by 90 degrees, the rear face lies at x 5 − 0.5 = 4.5 and runs along z from 3 to 7, with
  // left toward +z.
  ExpectNear(cover.LeftCorner(0), {4.5f, 0, 7}, "left corner");
  ExpectNear(cover.RightCorner(0), {4.5f, 0, 3}, "right corner");
  ExpectNear(cover.ClosestPointTo({0, 1, 6}, 0, 1), {3.5f, 1, 6}, "closest");
  EXPECT_TRUE(cover.IsInFront({0, 0, 5}));
}

TEST(CoverSides, IsLeftAndIsRightWrapTheAngleDifference) {
  struct Case {
    float coverAngle, angle, margin;
    bool left, right;
  };
  // With d as the cover's angle minus the given one, wrapped into ±180, left means d is at least
  // the margin and right means d is at most minus the margin. Both limits are inclusive, so a zero
  // margin at d = 0 satisfies both.
  const Case cases[] = {
      {10, 350, 10, true, false},    // d = −340 → 20
      {350, 10, 10, false, true},    // d = 340 → −20
      {170, -170, 10, false, true},  // d = 340 → −20
      {90, 0, 90, true, false},      // d = 90 = margin
      {90, 0, 91, false, false},     // inside neither band
      {179, 0, 0, true, false},      // d = 179
      {181, 0, 0, false, true},      // d = 181 → −179
      {0, 0, 0, true, true},         // d = 0 with no margin
      {0, 5, 10, false, false},
  };
  for (const Case& c : cases) {
    Level level;
    Cover& cover = level.AddCover({0, 0, 0}, {2, 1, 1}, c.coverAngle);
    EXPECT_EQ(cover.IsLeft(c.angle, c.margin), c.left) << c.coverAngle << " vs " << c.angle;
    EXPECT_EQ(cover.IsRight(c.angle, c.margin), c.right) << c.coverAngle << " vs " << c.angle;
  }
}

TEST(CoverSearchCache, RemembersEachObjectsAnswerNoneIncluded) {
  Level level;
  Cover& cover = level.AddCover({0, 0, 0}, {2, 1, 1});
  GameObject& plain = level.Box("plain", {5, 0, 0}, {1, 1, 1});
  EXPECT_EQ(CoverSearch::GetCover(&cover.gameObject()), &cover);
  EXPECT_EQ(CoverSearch::GetCover(&plain), nullptr);
  EXPECT_EQ(CoverSearch::GetCover(nullptr), nullptr);
  // A cover added later does not change the remembered answer.
  plain.AddComponent<Cover>();
  // The lookup above stored "none" for this object, and a stored "none" counts as an answer, so
  // the object is not searched again.
  EXPECT_EQ(CoverSearch::GetCover(&plain), nullptr);
  // A destroyed cover reads as none.
  GameObject& coverObject = cover.gameObject();
  // Only the component is destroyed. The object stays and is still a valid key, which is why a
  // reference to it was taken beforehand.
  level.world.Destroy(&cover);
  level.Frame();
  EXPECT_EQ(CoverSearch::GetCover(&coverObject), nullptr);
}

}  // namespace
}  // namespace Flintmarch::AI::SpatialTest
