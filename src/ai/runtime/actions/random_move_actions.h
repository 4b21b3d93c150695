#pragma once
// Wandering to a random reachable spot around the body: one from which a
// point stays in sight, or one whose path keeps clear of a threat. The spot
// is chosen once per entry (32 tries at most).
#include "ai/model/base_action.h"
#include "engine/math/vector.h"

namespace Flintmarch::AI {

class MoveToRandomAgainst : public BaseAction {
  FLINTMARCH_ATTACHMENT(MoveToRandomAgainst, BaseAction)
 public:
  // The point to keep in sight; an empty value reads as the zero vector.
  AI::Value SightGround;
  AI::Value MaintainSight{true};
  // [m] the agent's own view distance unless set.
  AI::Value SightDistance{AI::Value::Variable(ValueType::Float, -static_cast<int>(BuiltinValue::ViewDistance))};
  // [m] ring around the body the spot is drawn from.
  AI::Value MinDistance{2.0f};
  AI::Value MaxDistance{10.0f};
  // [m] spots with an actor this close are busy (0 accepts them).
  AI::Value AvoidRange{2.0f};
  AI::Value Speed{CharacterSpeed::Walk};
  AI::Value Facing{CharacterFacing::None};

  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
  // Picks the destination into values.Position; false (the destination is
  // the body's own position) when no try succeeds.
  bool FindNew(State& state, ActionState& values);
};

class MoveToRandomFrom : public BaseAction {
  FLINTMARCH_ATTACHMENT(MoveToRandomFrom, BaseAction)
 public:
  // The threat whose surroundings the path must keep clear of.
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AI::Value MinDistance{2.0f};
  AI::Value MaxDistance{10.0f};
  AI::Value Speed{CharacterSpeed::Run};
  AI::Value Facing{CharacterFacing::None};

  AIResult Update(State& state, int layer, ActionState& values) override;
  bool FindNew(State& state, ActionState& values);
};

}  // namespace Flintmarch::AI
