/*
 * Exercises CalculateGrenadePath, which writes the flight into a span given by the caller and
 * returns how many points it wrote, with 0 meaning no usable throw. The tests cover landing and
 * bouncing, a fuse that runs out in the air, a flight with too many steps for the point limit, and
 * refused input. No world is needed.
 */
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/grenade_path.h"

namespace Flintmarch {
namespace {

using Holdout::Vector3;

// Distance over the ground, ignoring height.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(GrenadePath, ReachableThrowsLandOnTheTargetAndBounceOnPastIt) {
  struct Case {
    const char* name;
    Vector3 start, target;
    float bounciness;
    float restFrom, restTo;  // [m] how far past the target (along the throw) it ends
  };
  const Case cases[] = {
      {"flat, no bounce", {0, 1.6f, 0}, {0, 0, 8}, 0.0f, -0.01f, 0.01f},
      {"uphill, no bounce", {0, 0, 0}, {3, 2, 4}, 0.0f, -0.01f, 0.01f},
      {"flat, bouncy", {0, 1.6f, 0}, {0, 0, 8}, 0.5f, 0.5f, 4.0f},
  };
  for (const Case& c : cases) {
    std::array<Vector3, 128> points;
    // In order: throw speed 12, gravity, a 3 s fuse, bounciness and a 0.05 s step.
    const GrenadeThrow flight{12.0f, 9.81f, 3.0f, c.bounciness, 0.05f};
    const int n = CalculateGrenadePath(c.start, c.target, flight, points);
    // 3 / 0.05 is 60 steps, and the starting point makes 61.
    ASSERT_EQ(n, 61) << c.name << ": one point per step over the 3 s fuse";
    EXPECT_EQ(points[0], c.start) << c.name;
    const Vector3 end = points[static_cast<std::size_t>(n - 1)];
    EXPECT_NEAR(end.y, c.target.y, 1e-3f) << c.name << ": rests on the target's level";
    const Vector3 way = Vector3(c.target.x - c.start.x, 0, c.target.z - c.start.z).normalized();
    // Signed distance beyond the target along the throw, negative when it falls short. The
    // direction is horizontal, so height plays no part.
    const float past = Vector3::Dot(end - c.target, way);
    EXPECT_GE(past, c.restFrom) << c.name;
    EXPECT_LE(past, c.restTo) << c.name;
    // Taking the overshoot back out leaves just the sideways error.
    EXPECT_LT(Flat(end, c.target + way * past), 1e-3f) << c.name << ": stays on the line of the throw";
    const float floor = std::min(c.start.y, c.target.y) - 1e-3f;
    for (int i = 0; i < n; ++i) EXPECT_GE(points[static_cast<std::size_t>(i)].y, floor) << c.name << " " << i;
  }
}

TEST(GrenadePath, AShortFuseEndsTheArcInTheAir) {
  std::array<Vector3, 128> points;
  const int n = CalculateGrenadePath({0, 1.6f, 0}, {0, 0, 12}, {12.0f, 9.81f, 0.5f, 0.3f, 0.05f}, points);
  // 0.5 / 0.05 is 10 steps plus the start. At speed 12 the grenade covers at most 6 m in that
  // time, well short of the target.
  ASSERT_EQ(n, 11);
  const Vector3 end = points[10];
  EXPECT_GT(end.y, 1.0f);
  EXPECT_LT(end.z, 8.0f);
}

TEST(GrenadePath, ALongFuseSpreadsItsPointsOverTheWholeFlight) {
  std::array<Vector3, 200> points;
  // At 0.01 s a step, a 20 s fuse would need 2001 points. The count is capped, yet the last point
  // must still be the resting place and not a spot partway along.
  const int n = CalculateGrenadePath({0, 1.6f, 0}, {0, 0, 8}, {12.0f, 9.81f, 20.0f, 0.0f, 0.01f}, points);
  EXPECT_EQ(n, MaxGrenadePathPoints);
  EXPECT_LT(Flat(points[static_cast<std::size_t>(n - 1)], {0, 0, 8}), 1e-3f);
}

TEST(GrenadePath, NoPointsWhenNoThrowReachesOrAnInputIsUnusable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vector3 target;
    GrenadeThrow flight;
    int capacity;
  };
  // At speed 12 from 1.6 m up, the farthest throw on the flat is about 16.2 m and the highest
  // point about 8.9 m, so 18 m away and 9 m up are both just out of reach.
  const Case cases[] = {
      {"too far for the arm", {0, 0, 18}, {12.0f, 9.81f, 3.0f, 0.3f, 0.05f}, 128},
      {"too high for the arm", {0, 9, 1}, {12.0f, 9.81f, 3.0f, 0.3f, 0.05f}, 128},
      {"no step", {0, 0, 8}, {12.0f, 9.81f, 3.0f, 0.3f, 0.0f}, 128},
      {"no fuse", {0, 0, 8}, {12.0f, 9.81f, 0.0f, 0.3f, 0.05f}, 128},
      {"no gravity", {0, 0, 8}, {12.0f, 0.0f, 3.0f, 0.3f, 0.05f}, 128},
      {"not a number", {nan, 0, 8}, {12.0f, 9.81f, 3.0f, 0.3f, 0.05f}, 128},
      {"no room", {0, 0, 8}, {12.0f, 9.81f, 3.0f, 0.3f, 0.05f}, 1},
  };
  for (const Case& c : cases) {
    std::array<Vector3, 128> points;
    // The span exposes only the first capacity points, so the last case offers room for a single
    // point.
    EXPECT_EQ(CalculateGrenadePath({0, 1.6f, 0}, c.target, c.flight,
                                   std::span<Vector3>(points.data(), static_cast<std::size_t>(c.capacity))),
              0)
        << c.name;
  }
}

}  // namespace
}  // namespace Flintmarch
