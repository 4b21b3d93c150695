#pragma once
// What an action reports back to the runtime each time it is updated.
#include <cstdint>

#include "ai/model/value.h"

namespace Flintmarch::AI {

enum class AIResultType : std::int32_t {
  // Still working; update again next frame.
  Nothing = 0,
  // Do not update the action again for Time seconds (extensions keep running).
  Hold = 1,
  // Fire the node's success trigger; keep running if it leads nowhere.
  Success = 2,
  // Fire the node's failure trigger.
  Failure = 3,
  // Fire the node's time-out trigger.
  TimeOut = 4,
  // Done for good: never update the action again; offer the success trigger every frame.
  Finish = 5,
  // The action already moved the layer itself; stop this level's pass.
  Triggered = 6,
};

struct AIResult {
  AIResultType Type = AIResultType::Nothing;
  // Seconds, for Hold and for CanHold.
  float Time = 0.0f;
  // Values for the fired trigger's value slots, in the order the outcome declares them.
  ValueList Values;
  // When a Success or Finish leads nowhere, hold the node for Time seconds.
  bool CanHold = false;

  AIResult() = default;
  explicit AIResult(AIResultType type) : Type(type) {}
  AIResult(AIResultType type, float time) : Type(type), Time(time), CanHold(true) {}
  AIResult(AIResultType type, ValueList values) : Type(type), Values(std::move(values)) {}

  static AIResult Hold(float time) { return AIResult(AIResultType::Hold, time); }
  static AIResult Success(ValueList values = {}) { return AIResult(AIResultType::Success, std::move(values)); }
  static AIResult Failure(ValueList values = {}) { return AIResult(AIResultType::Failure, std::move(values)); }
  static AIResult Finish(ValueList values = {}) { return AIResult(AIResultType::Finish, std::move(values)); }
  static AIResult SuccessOrHold(ValueList values = {}) {
    AIResult r(AIResultType::Success, std::move(values));
    r.CanHold = true;
    return r;
  }
  static AIResult FailureOrHold(ValueList values = {}) {
    AIResult r(AIResultType::Failure, std::move(values));
    r.CanHold = true;
    return r;
  }
};

}  // namespace Flintmarch::AI
