/*
 * Checks the geometry by which an agent judges and picks cover, using small scenes with covers at
 * or near the origin. The tests first pin the parts: the angle limits, then whether a position is
 * free of other users, on one cover or across adjacent ones. Next come the two validity tests
 * against a threat, and last Consider, which combines distance and occupancy into one offered
 * position. Most tests share the fixture's scene, and covers keep their registered users, so
 * within a test each registration carries over to the checks after it.
 */
#include "ai/spatial/ai_cover_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/spatial/cover.h"
#include "spatial_scene.h"

namespace Flintmarch::AI {
namespace {

using Holdout::Vector3;
using Testing::SpatialScene;

// The scenes use two heights. IsGoodAngle is told the kind by a flag, while the other calls get
// only the cover built with one of these heights.
constexpr float kTall = 2.0f;
constexpr float kLow = 1.0f;
// The rear face of a cover at the origin lies at z = -0.9; threats stand at +z.
constexpr float kRearZ = -(Testing::kCoverDepth * 0.5f + Testing::kCoverReach);

// A point at `degrees` from the cover's forward (+z), seen from `from`, in the horizontal plane.
Vector3 AtAngle(Vector3 from, float degrees, float distance) {
  const float r = degrees * 3.14159265f / 180.0f;
  return from + Vector3(std::sin(r), 0, std::cos(r)) * distance;
}

class CoverUtil : public ::testing::Test {
 protected:
  SpatialScene scene;
};

// One row of the angle table. The degrees are measured from the cover's forward direction at the
// agent's position, and isTall picks which of the two limits passed to IsGoodAngle applies.
struct AngleCase {
  const char* name;
  float degrees;
  bool isTall;
  bool expected;
};

TEST_F(CoverUtil, GoodAngleUsesTheLimitOfTheCoversKind) {
  Cover& cover = scene.AddCover({0, 0, 0}, 0, 4, kTall);
  const Vector3 a(0, 0, kRearZ);
  const AngleCase cases[] = {
      {"straight ahead", 0, true, true},        {"tall at its limit", 44.9f, true, true},
      {"tall past its limit", 45.5f, true, false}, {"low at its limit", 89.5f, false, true},
      {"low past its limit", 90.5f, false, false}, {"behind", 180, false, false},
  };
  for (const AngleCase& c : cases)
    EXPECT_EQ(AICoverUtil::IsGoodAngle(45, 90, cover, a, AtAngle(a, c.degrees, 10), c.isTall), c.expected) << c.name;
}

TEST_F(CoverUtil, GoodAngleIsThreeDimensionalAndNinetyDegreesForOnePoint) {
  Cover& cover = scene.AddCover({0, 0, 0}, 0, 4, kLow);
  const Vector3 a(0, 0, kRearZ);
  // Straight ahead but 10 up: 45 degrees off the forward.
  EXPECT_TRUE(AICoverUtil::IsGoodAngle(46, 46, cover, a, a + Vector3(0, 10, 10), false));
  // The same 45 degree direction fails once both limits drop to 44, which it would not do if
  // height were ignored, since the horizontal angle is 0.
  EXPECT_FALSE(AICoverUtil::IsGoodAngle(44, 44, cover, a, a + Vector3(0, 10, 10), false));
  // With both points equal there is no direction, and the angle counts as 90. It passes a limit of
  // 90 and fails one of 89, so the limit itself is accepted.
  EXPECT_TRUE(AICoverUtil::IsGoodAngle(90, 90, cover, a, a, false));
  EXPECT_FALSE(AICoverUtil::IsGoodAngle(89, 89, cover, a, a, false));
}

TEST_F(CoverUtil, APositionIsTakenWithinTheThresholdOfAnotherUserButNeverByTheNewcomersOwn) {
  Cover& cover = scene.AddCover({0, 0, 0}, 0, 4, kLow);
  Actor& other = scene.AddActor("other", {5, 0, 5});
  Actor& newcomer = scene.AddActor("newcomer", {-5, 0, 5});
  const Vector3 spot(0, 0, kRearZ);
  cover.RegisterUser(other, spot + Vector3(0.5f, 0, 0));
  cover.RegisterUser(newcomer, spot);

  // The other user stands exactly 0.5 away, so a threshold of 0.5 finds the spot taken and 0.49
  // finds it free: the comparison includes the threshold.
  EXPECT_FALSE(AICoverUtil::IsJustThisCoverPositionFree(cover, spot, 0.5f, &newcomer));
  EXPECT_TRUE(AICoverUtil::IsJustThisCoverPositionFree(cover, spot, 0.49f, &newcomer));
  // The newcomer's own registration on the very spot does not count.
  cover.UnregisterUser(other);
  EXPECT_TRUE(AICoverUtil::IsJustThisCoverPositionFree(cover, spot, 0.5f, &newcomer));
  // Without a newcomer every registration counts.
  EXPECT_FALSE(AICoverUtil::IsJustThisCoverPositionFree(cover, spot, 0.5f, nullptr));
}

// The covers are 4 wide and centred at x -2 and 2, so they meet at x 0. The single-cover check
// looks at the left cover's own users, while IsCoverPositionFree follows the adjacency links too.
// The far cover has a user on the very spot, which must not matter because no link leads to it.
TEST_F(CoverUtil, UsersOfAnAdjacentCoverTakePositionsNearTheSharedEnd) {
  Cover& left = scene.AddCover({-2, 0, 0}, 0, 4, kLow);
  Cover& right = scene.AddCover({2, 0, 0}, 0, 4, kLow);
  Cover& far = scene.AddCover({10, 0, 0}, 0, 4, kLow);
  left.RightAdjacent = &right;
  right.LeftAdjacent = &left;
  Actor& other = scene.AddActor("other", {5, 0, 5});
  const Vector3 sharedEnd(0, 0, kRearZ);
  right.RegisterUser(other, sharedEnd + Vector3(0.3f, 0, 0));
  far.RegisterUser(other, sharedEnd);

  EXPECT_TRUE(AICoverUtil::IsJustThisCoverPositionFree(left, sharedEnd, 1.0f, nullptr));
  EXPECT_FALSE(AICoverUtil::IsCoverPositionFree(left, sharedEnd, 1.0f, nullptr));
  // A cover that is not adjacent does not count.
  left.RightAdjacent = nullptr;
  EXPECT_TRUE(AICoverUtil::IsCoverPositionFree(left, sharedEnd, 1.0f, nullptr));
}

// One row of the threat table: a standing position, an enemy, and the expected results of
// IsValidCoverAgainst and IsValidCoverFrom. No row has against without from, as fighting from a
// cover asks for more than hiding behind it.
struct ThreatCase {
  const char* name;
  bool tall;
  Vector3 ground;
  Vector3 enemy;
  bool against;
  bool from;
};

TEST_F(CoverUtil, AgainstNeedsACornerOnTheThreatsSideAndALineOfFireWhileFromNeedsOnlyTheAngle) {
  const Vector3 leftCorner(-2, 0, kRearZ), rightCorner(2, 0, kRearZ), middle(0, 0, kRearZ);
  const ThreatCase cases[] = {
      {"low cover, threat ahead", false, middle, {0, 0, 15}, true, true},
      {"low cover, threat 70 degrees off", false, middle, AtAngle(middle, 70, 15), false, false},
      {"tall cover, threat ahead of the middle", true, middle, {0, 0, 15}, false, true},
      {"tall cover, left corner, threat on the left", true, leftCorner, {-6, 0, 12}, true, true},
      {"tall cover, left corner, threat on the right", true, leftCorner, {3, 0, 12}, false, true},
      {"tall cover, right corner, threat on the right", true, rightCorner, {6, 0, 12}, true, true},
      {"tall cover, right corner, threat on the left", true, rightCorner, {-3, 0, 12}, false, true},
      {"tall cover, left corner, threat 70 degrees off", true, leftCorner, AtAngle(leftCorner, -70, 12), false, false},
  };
  for (const ThreatCase& c : cases) {
    // A fresh scene for each row keeps the previous row's cover out of the way; the fixture's own
    // scene is not used here.
    SpatialScene s;
    Cover& cover = s.AddCover({0, 0, 0}, 0, 4, c.tall ? kTall : kLow);
    EXPECT_EQ(AICoverUtil::IsValidCoverAgainst(cover, c.ground, c.enemy), c.against) << c.name;
    EXPECT_EQ(AICoverUtil::IsValidCoverFrom(cover, c.ground, c.enemy), c.from) << c.name;
  }
}

TEST_F(CoverUtil, AThreatBehindAWallIsOnlyWorthFightingWhenItIsWithinTwo) {
  Cover& cover = scene.AddCover({0, 0, 0}, 0, 4, kLow);
  const Vector3 ground(0, 0, kRearZ);
  // A wall taller than the firing point between the cover and the threats.
  scene.Solid("wall", {0, 2, 0.6f}, {6, 4, 0.2f});
  // The wall stands at z 0.6 and both threats are beyond it, at z 1.0 and 2.1. The first is 1.9
  // from the agent and accepted despite the wall; the second, at 3.0, needs a line of fire and has
  // none.
  EXPECT_TRUE(AICoverUtil::IsValidCoverAgainst(cover, ground, ground + Vector3(0, 0, 1.9f)));
  EXPECT_FALSE(AICoverUtil::IsValidCoverAgainst(cover, ground, ground + Vector3(0, 0, 3.0f)));
  EXPECT_TRUE(AICoverUtil::IsValidCoverFrom(cover, ground, ground + Vector3(0, 0, 3.0f)));
}

TEST_F(CoverUtil, ATallCoverOffersItsNearerOpenCornerAndTheRightOneAtEqualDistance) {
  Cover& cover = scene.AddCover({0, 0, 0}, 0, 4, kTall);
  const Vector3 left = cover.LeftCorner(cover.Bottom(), -0.3f);
  const Vector3 right = cover.RightCorner(cover.Bottom(), -0.3f);
  Vector3 p;
  // From x -1 the left corner is nearer. From x 0 both are equally far, and the right one wins the
  // tie.
  ASSERT_TRUE(AICoverUtil::Consider(cover, p, {-1, 0, -5}, 30, 2, nullptr));
  EXPECT_EQ(p, left);
  ASSERT_TRUE(AICoverUtil::Consider(cover, p, {0, 0, -5}, 30, 2, nullptr));
  EXPECT_EQ(p, right);

  // A taken corner leaves the other; a closed corner is never offered.
  Actor& other = scene.AddActor("other", {9, 0, 9});
  cover.RegisterUser(other, right);
  ASSERT_TRUE(AICoverUtil::Consider(cover, p, {1, 0, -5}, 30, 2, nullptr));
  EXPECT_EQ(p, left);
  cover.OpenLeft = false;
  // A marker value that no corner has, so that a write by the failing call would show.
  p = Vector3(7, 7, 7);
  EXPECT_FALSE(AICoverUtil::Consider(cover, p, {1, 0, -5}, 30, 2, nullptr));
  EXPECT_EQ(p, Vector3(7, 7, 7)) << "a failed search leaves the position alone";
}

// The observer is 5 straight behind the spot at the rear face, so the candidate's distance is
// exactly 5. A maximum of 5 accepts it and 4.99 does not.
TEST_F(CoverUtil, ACandidateExactlyAtTheMaximumDistanceIsAccepted) {
  Cover& cover = scene.AddCover({0, 0, 0}, 0, 4, kLow);
  const Vector3 observer(0, 0, kRearZ - 5);
  Vector3 p;
  EXPECT_TRUE(AICoverUtil::Consider(cover, p, observer, 5.0f, 2, nullptr));
  EXPECT_EQ(p, Vector3(0, 0, kRearZ));
  EXPECT_FALSE(AICoverUtil::Consider(cover, p, observer, 4.99f, 2, nullptr));
}

TEST_F(CoverUtil, ATakenLowCoverSpotSlidesAwayFromTheObserversSideUntilFree) {
  Cover& cover = scene.AddCover({0, 0, 0}, 0, 6, kLow);
  Actor& other = scene.AddActor("other", {9, 0, 9});
  // An observer past the left end is offered the spot 0.3 inside that end;
  // it is taken, so the spot slides right in steps of 0.5 until it is more
  // than 1.2 from the user.
  cover.RegisterUser(other, {-2.7f, 0, kRearZ});
  Vector3 p;
  ASSERT_TRUE(AICoverUtil::Consider(cover, p, {-5, 0, kRearZ - 3}, 30, 1.2f, nullptr));
  // The slide runs from -2.7 through -2.2 and -1.7, which are 0.5 and 1.0 from the user, to -1.2,
  // which is 1.5 away and the first beyond 1.2.
  EXPECT_NEAR(p.x, -1.2f, 1e-4f);
  EXPECT_NEAR(p.z, kRearZ, 1e-4f);

  // Straight behind the spot there is no side to come from: it slides left.
  cover.RegisterUser(other, {1, 0, kRearZ});
  ASSERT_TRUE(AICoverUtil::Consider(cover, p, {1, 0, kRearZ - 3}, 30, 1.2f, nullptr));
  // From 1 the slide tries 0.5 and 0 before -0.5, which is 1.5 from the user at 1. It is also 2.2
  // from the first registration at -2.7, so that one does not interfere.
  EXPECT_NEAR(p.x, -0.5f, 1e-4f);
}

// The cover reaches from x -1 to 1 and its user stands at 0, so no spot on it is more than 1 away.
// With a threshold of 2 the slide cannot find a free place in either direction and has to stop at
// the end.
TEST_F(CoverUtil, ALowCoverSlideThatRunsOffTheEndFails) {
  Cover& cover = scene.AddCover({0, 0, 0}, 0, 2, kLow);
  Actor& other = scene.AddActor("other", {9, 0, 9});
  cover.RegisterUser(other, {0, 0, kRearZ});
  Vector3 p;
  EXPECT_FALSE(AICoverUtil::Consider(cover, p, {-0.2f, 0, kRearZ - 3}, 30, 2.0f, nullptr));
}

// Here the candidate goes in through p. Comparisons with NaN are false, so a test that merely
// rejects distances above the maximum would let it through.
TEST_F(CoverUtil, ACandidateThatIsNotANumberIsRejected) {
  Cover& cover = scene.AddCover({0, 0, 0}, 0, 4, kLow);
  Vector3 p(std::numeric_limits<float>::quiet_NaN(), 0, 0);
  EXPECT_FALSE(AICoverUtil::consider(cover, p, 0, {0, 0, -3}, 30, 2, nullptr));
}

}  // namespace
}  // namespace Flintmarch::AI
