/*
 * Checks the seeded generator by its exact output, by the limits of the conversions built on a raw
 * draw, and by rough statistics over thousands of draws. Each test builds its own generators from
 * fixed seeds, so a tolerance that holds once holds on each run. A call advances the generator's
 * state, so the order of calls decides the numbers, and InitState rewinds it. Integer ranges leave
 * out their upper bound, while float ranges include both ends.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

using namespace Holdout;

TEST(Random, SameSeedGivesSameSequence) {
  Random a(12345), b(12345), c(12346);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t x = a.NextUInt();
    ASSERT_EQ(x, b.NextUInt());
    // Neighbouring seeds may agree on a single draw by chance, so one difference in the whole run
    // is enough. c draws on each pass to stay in step with a.
    differs |= x != c.NextUInt();
  }
  EXPECT_TRUE(differs);
}

TEST(Random, InitStateRestartsTheSequence) {
  Random r(7);
  std::vector<float> first;
  for (int i = 0; i < 16; ++i) first.push_back(r.value());
  r.InitState(7);
  for (float v : first) EXPECT_EQ(v, r.value());
}

// Saved runs and reproducibility checks depend on these exact numbers; a
// change of generator or conversion must show up here, not in a replay.
TEST(Random, SequenceForAFixedSeedIsStable) {
  Random r(42);
  const std::uint32_t raw[] = {0x69E85A2Au, 0xF843FAD0u, 0x0105185Fu, 0x8A1F1EA6u, 0xA66BE2A9u, 0x9844904Eu};
  for (std::uint32_t expected : raw) EXPECT_EQ(r.NextUInt(), expected);
  r.InitState(42);
  // The calls use up the first three raw draws in turn. 0x69E85A2A is about 0.4137 of 2^32, so a
  // span of 100 gives 41; 0xF843FAD0 becomes about 0.96979; 0x0105185F is about 0.00398, and -5 +
  // 10 * 0.00398 is about -4.960. A conversion that took two draws would shift the later results.
  EXPECT_EQ(r.Range(0, 100), 41);
  EXPECT_EQ(r.value(), 0.9697873f);
  EXPECT_EQ(r.Range(-5.0f, 5.0f), -4.96016026f);
}

TEST(Random, ZeroSeedStillProducesVariedNumbers) {
  Random r(0);
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 100; ++i) seen.insert(r.NextUInt());
  // A state stuck at zero would repeat one number and leave a set of size 1; a few chance repeats
  // are tolerated.
  EXPECT_GT(seen.size(), 95u);
}

TEST(Random, IntRangeExcludesMaxAndCoversEveryValue) {
  Random r(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);
}

TEST(Random, IntRangeEdgeCases) {
  struct Case {
    int min, max, expected;
  };
  // Equal or reversed integer bounds return min and are not swapped: Range(10, -10) is 10. The
  // last case has a span of one, which leaves 3 as the sole result.
  const Case cases[] = {{5, 5, 5}, {5, 4, 5}, {10, -10, 10}, {INT_MAX, INT_MIN, INT_MAX}, {3, 4, 3}};
  Random r(9);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.Range(c.min, c.max), c.expected);
  }
}

TEST(Random, IntRangeSpanningTheWholeIntRangeStaysInside) {
  Random r(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // The span is 4294967295, too large for a signed int, so computing max - min in int would
    // overflow.
    const int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, IntRangeIsUnbiased) {
  // Three buckets of a span that does not divide 2^32: each near a third.
  Random r(11);
  int counts[3] = {};
  const int n = 30000;
  for (int i = 0; i < n; ++i) ++counts[r.Range(0, 3)];
  // The expected count is 10000 with a standard deviation near 82, so 500 allows about six
  // deviations.
  for (int c : counts) EXPECT_NEAR(c, n / 3, 500);
}

TEST(Random, ValueStaysInUnitIntervalAndSpreads) {
  Random r(5);
  double sum = 0;
  float lo = 1, hi = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_NEAR(sum / n, 0.5, 0.02);
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
}

TEST(Random, FloatRangeIncludesBothBounds) {
  struct Case {
    float min, max;
  };
  // Reversed bounds are legal here, hence the sorted lo and hi below. The width of the 3e38 case
  // is 6e38, beyond the largest float, so a plain max - min would become infinite.
  const Case cases[] = {{-1, 1}, {2, 2}, {5, -5}, {0, 1e-30f}, {-3e38f, 3e38f}, {1e-3f, 1e6f}};
  Random r(8);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Range(" << c.min << "f, " << c.max << "f)");
    const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    for (int i = 0; i < 2000; ++i) {
      const float v = r.Range(c.min, c.max);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
    }
  }
}

// Seeds whose first draw is the lowest and the highest 24-bit value show
// that both ends of the float range are really produced.
TEST(Random, FloatRangeReachesBothBoundsExactly) {
  constexpr std::uint64_t kLowestFirstDraw = 3054910, kHighestFirstDraw = 19333426;
  EXPECT_EQ(Random(kLowestFirstDraw).value(), 0.0f);
  EXPECT_EQ(Random(kHighestFirstDraw).value(), 1.0f);
  EXPECT_EQ(Random(kLowestFirstDraw).Range(-2.5f, 7.1f), -2.5f);
  EXPECT_EQ(Random(kHighestFirstDraw).Range(-2.5f, 7.1f), 7.1f);
  // A highest draw lands on the second argument even when it is the smaller one, so float bounds
  // are interpolated in the order given.
  EXPECT_EQ(Random(kHighestFirstDraw).Range(7.1f, -2.5f), -2.5f);
  EXPECT_EQ(Random(kHighestFirstDraw).Range(-3e38f, 3e38f), 3e38f);
}

TEST(Random, FloatRangeOfEqualBoundsIsThatBound) {
  Random r(2);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.Range(3.25f, 3.25f), 3.25f);
}

TEST(Random, UnitShapesHaveTheirMagnitudes) {
  Random r(17);
  double sphereSum = 0, circleSum = 0;
  const int n = 5000;
  for (int i = 0; i < n; ++i) {
    const Vector3 in = r.insideUnitSphere();
    ASSERT_LE(in.magnitude(), 1.0f + 1e-6f);
    sphereSum += in.magnitude();
    const Vector3 on = r.onUnitSphere();
    ASSERT_NEAR(on.magnitude(), 1.0f, 1e-6f);
    const Vector2 c = r.insideUnitCircle();
    ASSERT_LE(c.magnitude(), 1.0f + 1e-6f);
    circleSum += c.magnitude();
  }
  // Uniform in volume: mean radius 3/4 in a ball, 2/3 in a disc.
  EXPECT_NEAR(sphereSum / n, 0.75, 0.02);
  // In a disc the density of radius r is 2r, which averages to 2/3; choosing the radius evenly
  // would crowd the centre and average 1/2.
  EXPECT_NEAR(circleSum / n, 2.0 / 3.0, 0.02);
}

TEST(Random, OnUnitSphereCoversEveryDirection) {
  Random r(23);
  Vector3 mean;
  int octants[8] = {};
  const int n = 8000;
  for (int i = 0; i < n; ++i) {
    const Vector3 p = r.onUnitSphere();
    mean += p / static_cast<float>(n);
    // Each positive coordinate sets one bit, giving an index from 0 to 7: x and z positive with y
    // negative gives 1 | 4 = 5.
    ++octants[(p.x > 0) | ((p.y > 0) << 1) | ((p.z > 0) << 2)];
  }
  EXPECT_LT(mean.magnitude(), 0.05f);
  for (int c : octants) EXPECT_NEAR(c, n / 8, 150);
}
