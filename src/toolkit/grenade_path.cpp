#include "toolkit/grenade_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Flintmarch {

using Holdout::Vector3;

namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Slower bounces than this end in rest [m/s].
constexpr float kRestSpeed = 0.05f;

// One ballistic flight between two touches of the ground level.
struct Flight {
  float begin = 0.0f;  // [s] since the throw
  float end = 0.0f;    // [s] landing; infinite for a grenade at rest
  bool resting = false;
  Vector3 from;
  Vector3 velocity;
};

class Arc {
 public:
  Arc(Vector3 start, Vector3 velocity, float groundY, float gravity, float bounciness)
      : groundY_(groundY), gravity_(gravity), bounciness_(bounciness) {
    flight_.from = start;
    flight_.velocity = velocity;
    flight_.end = Landing(flight_);
  }

  // The position at `t`; calls come with t never decreasing.
  Vector3 At(float t) {
    while (t > flight_.end) Bounce();
    if (flight_.resting) return flight_.from;
    const float s = t - flight_.begin;
    return flight_.from + flight_.velocity * s + Vector3(0, -0.5f * gravity_ * s * s, 0);
  }

 private:
  // The later time at which the flight comes down through the ground level.
  float Landing(const Flight& f) const {
    const float vy = f.velocity.y, h = f.from.y - groundY_;
    const float disc = std::max(vy * vy + 2.0f * gravity_ * h, 0.0f);
    return f.begin + std::max((vy + std::sqrt(disc)) / gravity_, 0.0f);
  }

  void Bounce() {
    const float s = flight_.end - flight_.begin;
    Flight next;
    next.begin = flight_.end;
    next.from = flight_.from + flight_.velocity * s;
    next.from.y = groundY_;
    const float vy = flight_.velocity.y - gravity_ * s;
    next.velocity = Vector3(flight_.velocity.x, -vy, flight_.velocity.z) * bounciness_;
    if (next.velocity.y < kRestSpeed) {
      next.velocity = Vector3::zero();
      next.resting = true;
      next.end = std::numeric_limits<float>::infinity();
    } else {
      next.end = Landing(next);
    }
    flight_ = next;
  }

  float groundY_, gravity_, bounciness_;
  Flight flight_;
};

}  // namespace

bool GrenadeLaunchVelocity(Vector3 start, Vector3 target, float maxVelocity, float gravity, Vector3& velocity) {
  if (!Finite(start) || !Finite(target) || !(maxVelocity > 0.0f) || !(gravity > 0.0f) || !std::isfinite(maxVelocity) ||
      !std::isfinite(gravity))
    return false;
  const Vector3 delta = target - start;
  const Vector3 flat(delta.x, 0.0f, delta.z);
  const float d = flat.magnitude(), h = delta.y;
  // The least speed that reaches a point d away and h up, and its angle
  // (halfway between straight up and the line to the target).
  const float speedSquared = gravity * (h + std::sqrt(h * h + d * d));
  if (speedSquared > maxVelocity * maxVelocity) return false;
  const float speed = std::sqrt(std::max(speedSquared, 0.0f));
  const float angle = 0.5f * (std::atan2(h, d) + 1.5707963f);
  const Vector3 along = d > 1e-5f ? flat / d : Vector3::zero();
  velocity = along * (speed * std::cos(angle)) + Vector3(0, speed * std::sin(angle), 0);
  return true;
}

int CalculateGrenadePath(Vector3 start, Vector3 target, const GrenadeThrow& settings, std::span<Vector3> points) {
  const int capacity = std::min(static_cast<int>(points.size()), MaxGrenadePathPoints);
  if (capacity < 2 || !(settings.duration > 0.0f) || !(settings.step > 0.0f) || !std::isfinite(settings.duration) ||
      !std::isfinite(settings.step) || !std::isfinite(settings.bounciness))
    return 0;
  Vector3 velocity;
  if (!GrenadeLaunchVelocity(start, target, settings.maxVelocity, settings.gravity, velocity)) return 0;

  float step = settings.step;
  const float steps = std::ceil(settings.duration / step - 1e-4f);
  int count = steps + 1.0f < static_cast<float>(capacity) ? static_cast<int>(steps) + 1 : capacity + 1;
  if (count > capacity) {
    count = capacity;
    step = settings.duration / static_cast<float>(capacity - 1);
  }
  Arc arc(start, velocity, target.y, settings.gravity, std::clamp(settings.bounciness, 0.0f, 1.0f));
  for (int i = 0; i < count; ++i) points[static_cast<std::size_t>(i)] = arc.At(std::min(step * static_cast<float>(i), settings.duration));
  return count;
}

}  // namespace Flintmarch
