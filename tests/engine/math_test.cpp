/*
 * Checks rotations and scalar helpers against results that can be worked out by hand. The rotation
 * cases pin down the conventions: angles in degrees, y up, z forward, and the order in which the
 * three axes apply. Rotations are mostly compared by what they do to a vector, since a quaternion
 * and its negation describe the same turn.
 */
#include <gtest/gtest.h>

#include "engine/math/quaternion.h"

using namespace Holdout;

namespace {

// The tolerance is absolute and applies to each component on its own, so it suits vectors of
// around unit size.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Quaternion, YawTurnsForwardTowardsRight) {
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  // The signs matter: positive pitch tips forward down, and positive roll lifts the right side up.
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
}

TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
  const Quaternion q = Quaternion::Euler(30, 60, 45);
  // The rightmost factor acts on the vector first: 45 about z, then 30 about x, then 60 about y.
  const Quaternion composed = Quaternion::Euler(0, 60, 0) * Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 0, 45);
  ExpectNear(q * Vector3(1, 2, 3), composed * Vector3(1, 2, 3));
}

TEST(Quaternion, EulerAnglesRoundTripIntoZeroTo360) {
  struct Case {
    Vector3 in, out;
  };
  // Negative angles come back with 360 added, −10 as 350, and 370 wraps to 10. Every pitch stays
  // clear of ±90, where yaw and roll could not be told apart.
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},
      {{45, 180, 0}, {45, 180, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in);
    ExpectNear(Quaternion::Euler(c.in).eulerAngles(), c.out, 1e-2f);
  }
}

TEST(Quaternion, LookRotationFacesTheDirection) {
  const Vector3 dir = Vector3(1, 0.5f, -2).normalized();
  ExpectNear(Quaternion::LookRotation(dir) * Vector3::forward(), dir);
  // Looking straight up is parallel to the usual up vector, so the roll has no natural answer and
  // just the facing is checked.
  const Quaternion up = Quaternion::LookRotation(Vector3::up());
  ExpectNear(up * Vector3::forward(), Vector3::up());
}

TEST(Mathf, ApproximatelyUsesRelativeTolerance) {
  // A tolerance of one millionth of the larger value fits these cases: about 1e-6 at 1, but about
  // 1 at a million, so 0.5 passes there.
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
  float v = 0, x = 0;
  for (int i = 0; i < 600; ++i) {
    // v carries the speed from call to call and must not be reset. 600 steps are 10 s, over thirty
    // times the smoothing time.
    x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, Mathf::Infinity, 1.0f / 60);
    ASSERT_LE(x, 10.0f);
  }
  EXPECT_NEAR(x, 10.0f, 1e-3f);
  float v2 = 0;
  // A speed limit of 2 over 0.0001 s allows at most 0.0002 of travel, however far the target is.
  EXPECT_FLOAT_EQ(Mathf::SmoothDamp(0.0f, 10.0f, v2, 1.0f, 2.0f, 0.0001f) <= 2.0f * 0.0001f + 1e-6f, true);
}

TEST(Mathf, MoveTowardsAndAngles) {
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 2, 3), 2);
  // The short way crosses zero: 350 to 10 is +20, not −340.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 4), {4, 0, 0});
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
}
