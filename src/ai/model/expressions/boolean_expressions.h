#pragma once
// Logic over the bool views of values, equality of values and the choice
// between two values.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

#define FLINTMARCH_LIST_EXPRESSION(T)                                        \
  class T : public BaseExpression {                                          \
    FLINTMARCH_ATTACHMENT(T, BaseExpression)                                 \
   public:                                                                   \
    ValueList Values;                                                        \
    AI::Value Evaluate(int id, State& state) override;                       \
    std::string GetText(const Brain& brain) const override;                  \
    ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; } \
  };

FLINTMARCH_LIST_EXPRESSION(And)
FLINTMARCH_LIST_EXPRESSION(Or)
FLINTMARCH_LIST_EXPRESSION(Xor)
// The first value IsEqual every later one.
FLINTMARCH_LIST_EXPRESSION(Equal)
// The first value IsEqual none of the later ones.
FLINTMARCH_LIST_EXPRESSION(NotEqual)

#undef FLINTMARCH_LIST_EXPRESSION

class Not : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Not, BaseExpression)
 public:
  AI::Value Value{false};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Condition ? IfTrue : IfFalse.
class Conditional : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Conditional, BaseExpression)
 public:
  AI::Value Condition{false};
  AI::Value IfTrue{0.0f};
  AI::Value IfFalse{0.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};

}  // namespace Flintmarch::AI
