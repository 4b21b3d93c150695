#pragma once
// The arc of a thrown grenade. The throw is the gentlest one that reaches the
// target (the launch angle that needs the least speed), so a grenade lobs over
// low obstacles and lands softly. Once it comes down to the target's height it
// bounces on that level, keeping `bounciness` of its speed each time, and
// rests when a bounce keeps next to nothing. The arc ends when the fuse does.
#include <span>

#include "engine/math/vector.h"

namespace Flintmarch {

// The most points an arc holds.
inline constexpr int MaxGrenadePathPoints = 128;

struct GrenadeThrow {
  float maxVelocity = 0.0f;  // [m/s] the strongest throw
  float gravity = 0.0f;      // [m/s²] downward
  float duration = 0.0f;     // [s] flight time: the fuse
  float bounciness = 0.0f;   // share of the speed a bounce keeps, 0..1
  float step = 0.0f;         // [s] between two points
};

// The initial velocity of that gentlest throw, or false when even a throw at
// maxVelocity falls short (or the inputs make no sense).
bool GrenadeLaunchVelocity(Holdout::Vector3 start, Holdout::Vector3 target, float maxVelocity, float gravity,
                           Holdout::Vector3& velocity);

// Writes the grenade's positions from the throw (at `start`) to the end of the
// fuse, `step` seconds apart, into `points`, and returns how many; the last
// point is where the grenade explodes. When the fuse needs more points than
// fit (at most MaxGrenadePathPoints), the points spread evenly over it
// instead. 0 when no throw reaches the target or an input is not usable.
int CalculateGrenadePath(Holdout::Vector3 start, Holdout::Vector3 target, const GrenadeThrow& settings,
                         std::span<Holdout::Vector3> points);

}  // namespace Flintmarch
