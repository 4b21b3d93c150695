#pragma once
// Direct steering for one frame of a body (Actor::InputMovement).
#include "engine/math/vector.h"

namespace Flintmarch::AI {

struct CharacterMovement {
  Holdout::Vector3 Direction;
  float Magnitude = 0.0f;    // speed factor: 0.5 walk, 1 run, above 1.1 sprint
  float MinDuration = 0.0f;  // [s]
  bool IsSlowedDown = false;

  constexpr CharacterMovement() = default;
  constexpr CharacterMovement(Holdout::Vector3 direction, float magnitude, float minDuration = 0.0f,
                              bool isSlowedDown = false)
      : Direction(direction), Magnitude(magnitude), MinDuration(minDuration), IsSlowedDown(isSlowedDown) {}

  Holdout::Vector3 Value() const { return Direction * Magnitude; }
  bool IsMoving() const { return Value().sqrMagnitude() > 0.1f; }
  bool IsRunning() const { return IsMoving() && Magnitude > 0.6f && Magnitude <= 1.1f; }
  bool IsSprinting() const { return IsMoving() && Magnitude > 1.1f; }
};

}  // namespace Flintmarch::AI
