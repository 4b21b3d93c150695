#pragma once
// A fingerprint of a world's state for determinism checks: every live object
// in storage order with its name, tag, layer, activity, placement and
// components (class and enabled flag), plus the world's clocks.
#include <cstdint>

namespace Holdout {

class World;

std::uint64_t HashWorld(const World& world);

}  // namespace Holdout
