/*
 * Keeps walking bodies apart with a hashed grid on the ground plane. Each update refiles the
 * registered motors, copying position and radius, and a separation query then sums pushes out of
 * overlapping neighbours. Queries read those copies, so bodies that move later in the frame still
 * count where they stood at the rebuild.
 */
#include "toolkit/character_motor_system.h"

#include <algorithm>
#include <cmath>

#include "toolkit/character_motor.h"

namespace Flintmarch {

void CharacterMotorSystem::Register(CharacterMotor& motor) {
  if (std::find(motors_.begin(), motors_.end(), &motor) == motors_.end()) motors_.push_back(&motor);
}

void CharacterMotorSystem::Unregister(const CharacterMotor& motor) {
  const auto it = std::find(motors_.begin(), motors_.end(), &motor);
  if (it != motors_.end()) motors_.erase(it);
  // Its entry may still be filed: drop the grid until the next rebuild.
  built_ = false;
}

// The unsigned casts let negative cells wrap without signed overflow. The mask needs kBuckets to
// be a power of two. Far-apart cells may collide, which the distance test in Separation sorts out.
int CharacterMotorSystem::Bucket(int cx, int cz) {
  const auto h = static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cz) * 19349663u;
  return static_cast<int>(h & (kBuckets - 1));
}

void CharacterMotorSystem::OnUpdate(float) { Rebuild(); }

void CharacterMotorSystem::Rebuild() {
  heads_.fill(-1);
  entries_.resize(motors_.size());
  for (std::size_t i = 0; i < motors_.size(); ++i) {
    Entry& e = entries_[i];
    e.motor = motors_[i];
    e.position = motors_[i]->transform().position();
    e.radius = motors_[i]->Speeds.AvoidanceRadius;
    // Floor, not truncation: x / kCell of -0.5 gives cell -1, where a plain cast would merge it
    // into cell 0.
    const int b = Bucket(static_cast<int>(std::floor(e.position.x / kCell)),
                         static_cast<int>(std::floor(e.position.z / kCell)));
    e.next = heads_[static_cast<std::size_t>(b)];
    heads_[static_cast<std::size_t>(b)] = static_cast<int>(i);
  }
  built_ = true;
}

// Returns metres of overlap, not a velocity. With both radii 0.6 and bodies 0.9 apart, reach is
// 1.2 and the push 0.3. Only adjacent cells are searched, so a reach beyond kCell can miss
// neighbours.
Holdout::Vector3 CharacterMotorSystem::Separation(const CharacterMotor& self, Holdout::Vector3 position,
                                                  float radius) const {
  Holdout::Vector3 push;
  // The negated test also turns away a NaN radius.
  if (!built_ || !(radius > 0.0f)) return push;
  const int cx = static_cast<int>(std::floor(position.x / kCell));
  const int cz = static_cast<int>(std::floor(position.z / kCell));
  // Two neighbouring cells may share a bucket: visit each bucket once.
  std::array<int, 9> seen{};
  int seenCount = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz) {
      const int b = Bucket(cx + dx, cz + dz);
      if (std::find(seen.begin(), seen.begin() + seenCount, b) != seen.begin() + seenCount) continue;
      seen[static_cast<std::size_t>(seenCount++)] = b;
      for (int i = heads_[static_cast<std::size_t>(b)]; i >= 0; i = entries_[static_cast<std::size_t>(i)].next) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        if (e.motor == &self) continue;
        Holdout::Vector3 away = position - e.position;
        away.y = 0.0f;
        const float reach = radius + e.radius;
        const float d2 = away.sqrMagnitude();
        if (d2 >= reach * reach) continue;
        const float d = std::sqrt(d2);
        // Two bodies on the same spot part along a direction fixed by their order.
        const Holdout::Vector3 dir = d > 1e-4f ? away / d : Holdout::Vector3(self.slot() < e.motor->slot() ? 1.0f : -1.0f, 0, 0);
        push += dir * (reach - d);
      }
    }
  return push;
}

}  // namespace Flintmarch
