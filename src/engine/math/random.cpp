#include "engine/math/random.h"

#include <algorithm>
#include <cmath>

namespace Holdout {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Random::InitState(std::uint64_t seed) {
  // SplitMix64 spreads any seed (0 included) over the whole state.
  std::uint64_t x = seed;
  const std::uint64_t a = SplitMix64(x);
  const std::uint64_t b = SplitMix64(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
  // The all-zero state is the generator's one fixed point.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Random::NextUInt() {
  const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The span fits 32 bits even for the full int range.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Lemire's multiply-and-reject: unbiased, and usually one draw.
  std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextUInt()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(m >> 32));
}

float Random::value() {
  // 24 bits convert to float exactly; one correctly rounded division maps
  // them onto [0, 1] with both ends reachable.
  const std::uint32_t bits = NextUInt() >> 8;
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float min, float max) {
  const double t = value();
  // In double, with one explicit fused step, so that no compiler's choice of
  // contracting a multiply-add can change the result.
  const double span = static_cast<double>(max) - static_cast<double>(min);
  const auto r = static_cast<float>(std::fma(span, t, static_cast<double>(min)));
  return std::clamp(r, std::min(min, max), std::max(min, max));
}

Vector3 Random::insideUnitSphere() {
  // Rejection from the cube keeps to exact arithmetic: float products are
  // exact in double, so the test cannot differ between platforms.
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float z = Range(-1.0f, 1.0f);
    const double sq = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
    if (sq <= 1.0) return {x, y, z};
  }
}

Vector3 Random::onUnitSphere() {
  // Projecting a uniform point of the ball gives a uniform direction; points
  // too near the centre would lose their direction to rounding.
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float z = Range(-1.0f, 1.0f);
    const double sq = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
    if (sq > 1.0 || sq < 1e-12) continue;
    const double m = std::sqrt(sq);
    return {static_cast<float>(x / m), static_cast<float>(y / m), static_cast<float>(z / m)};
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const double sq = static_cast<double>(x) * x + static_cast<double>(y) * y;
    if (sq <= 1.0) return {x, y};
  }
}

}  // namespace Holdout
