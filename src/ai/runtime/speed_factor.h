#pragma once
// The body speed multiplier of a movement speed: Walk 0.5, Sprint 2, anything else 1.
#include "ai/model/value.h"

namespace Flintmarch::AI {

constexpr float SpeedFactor(CharacterSpeed speed) {
  return speed == CharacterSpeed::Walk ? 0.5f : (speed == CharacterSpeed::Sprint ? 2.0f : 1.0f);
}

}  // namespace Flintmarch::AI
