#pragma once
// Rolling: the body is asked to roll toward a horizontal angle until it
// reports rolling; the action then waits for the roll to end and finishes.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Rolls along Direction.
class Roll : public BaseAction {
  FLINTMARCH_ATTACHMENT(Roll, BaseAction)
 public:
  AI::Value Direction{AI::Direction::Forward};
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Rolls toward Position.
class RollTowards : public BaseAction {
  FLINTMARCH_ATTACHMENT(RollTowards, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Rolls away from Position, turning up to 150 degrees either way to find a
// direction the navigation mesh leaves open; does not roll when all are blocked.
class RollFrom : public BaseAction {
  FLINTMARCH_ATTACHMENT(RollFrom, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
