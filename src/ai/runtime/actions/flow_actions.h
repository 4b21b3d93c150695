#pragma once
// Flow-control actions: holding, waiting and branching.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Holds for ever; only the node's triggers leave it (its extensions keep running).
class Hold : public BaseAction {
  FLINTMARCH_ATTACHMENT(Hold, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Holds for Duration seconds, then finishes.
class Wait : public BaseAction {
  FLINTMARCH_ATTACHMENT(Wait, BaseAction)
 public:
  AI::Value Duration{1.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Finishes on the update after the first.
class NextFrame : public BaseAction {
  FLINTMARCH_ATTACHMENT(NextFrame, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Succeeds when Value reads true, else fails.
class If : public BaseAction {
  FLINTMARCH_ATTACHMENT(If, BaseAction)
 public:
  AI::Value Value{true};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Succeeds with probability Fraction (drawn from the world's seeded source).
class ChanceIf : public BaseAction {
  FLINTMARCH_ATTACHMENT(ChanceIf, BaseAction)
 public:
  AI::Value Fraction{0.5f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Asks the body for a named custom action and waits until it has been performed.
class CustomAction : public BaseAction {
  FLINTMARCH_ATTACHMENT(CustomAction, BaseAction)
 public:
  AI::Value Name{""};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
