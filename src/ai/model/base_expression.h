#pragma once
// Base of every expression class: a small function object attached to an
// expression node, standing for the value of that node.
#include <string>

#include "ai/model/attachment.h"

namespace Flintmarch::AI {

class Brain;
class State;

class BaseExpression : public BaseAttachment {
  HOLDOUT_CLASS(BaseExpression, BaseAttachment)
 public:
  // `id` is the expression node being evaluated (the key of per-agent
  // scratch storage); `state` is the agent's runtime.
  virtual Value Evaluate(int id, State& state) = 0;
  // Caption text; by default the class name followed by "()".
  virtual std::string GetText(const Brain& brain) const;
  // The static type of the result, for the editor's type checks.
  virtual ValueType GetReturnType(const Brain& brain) const = 0;
};

// Base of the expressions that store a value into an agent's variable. The
// save database registers every expression of this family (by class), so
// the runtime evaluates it when the triggers it depends on fire.
class SaveValueBase : public BaseExpression {
  HOLDOUT_CLASS(SaveValueBase, BaseExpression)
};

bool IsSaveExpression(const BaseExpression* expression);

}  // namespace Flintmarch::AI
