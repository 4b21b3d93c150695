#pragma once
// Turning, aiming and crouching.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Turns the body to look along Direction; done once it does.
class Turn : public BaseAction {
  FLINTMARCH_ATTACHMENT(Turn, BaseAction)
 public:
  AI::Value Direction{AI::Direction::Forward};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Turns the body toward Position; done once it faces it.
class TurnTowards : public BaseAction {
  FLINTMARCH_ATTACHMENT(TurnTowards, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Turns the body away from Position; done once it faces away.
class TurnFrom : public BaseAction {
  FLINTMARCH_ATTACHMENT(TurnFrom, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Aims at Target every frame; never ends by itself.
class Aim : public BaseAction {
  FLINTMARCH_ATTACHMENT(Aim, BaseAction)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Crouches every frame; never ends by itself.
class Crouch : public BaseAction {
  FLINTMARCH_ATTACHMENT(Crouch, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
