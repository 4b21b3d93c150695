#pragma once
// Actions over the agent's own values and events.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Feeds the agent's own state an event with four arguments.
class GenerateEvent : public BaseAction {
  FLINTMARCH_ATTACHMENT(GenerateEvent, BaseAction)
 public:
  AIEvent Event = AIEvent::Investigate;
  AI::Value Value0;
  AI::Value Value1;
  AI::Value Value2;
  AI::Value Value3;
  AIResult Update(State& state, int layer, ActionState& values) override;
  AIEvent GetEvent(const Brain& brain) const override;
};

// Stores a value into one of the agent's variables.
class SetValue : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetValue, BaseAction)
 public:
  VariableReference Variable;
  AI::Value Value;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Writes a text to the engine log once per entry.
class Log : public BaseAction {
  FLINTMARCH_ATTACHMENT(Log, BaseAction)
 public:
  AI::Value Value{""};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Appends a value to the agent's array variable, growing it by one element.
class AddTo : public BaseAction {
  FLINTMARCH_ATTACHMENT(AddTo, BaseAction)
 public:
  VariableReference Variable;
  AI::Value Value;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Removes every element equal to a value from the agent's array variable.
class RemoveFrom : public BaseAction {
  FLINTMARCH_ATTACHMENT(RemoveFrom, BaseAction)
 public:
  VariableReference Variable;
  AI::Value Value;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
