#pragma once
// Comparisons of the first Float with each later one, and clamping.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

#define FLINTMARCH_FLOAT_LIST_EXPRESSION(T, Result)                              \
  class T : public BaseExpression {                                              \
    FLINTMARCH_ATTACHMENT(T, BaseExpression)                                     \
   public:                                                                       \
    ValueList Values;                                                            \
    AI::Value Evaluate(int id, State& state) override;                           \
    std::string GetText(const Brain& brain) const override;                      \
    ValueType GetReturnType(const Brain&) const override { return ValueType::Result; } \
  };

// True when every value is a Float and the first compares so with each later one.
FLINTMARCH_FLOAT_LIST_EXPRESSION(Greater, Boolean)
FLINTMARCH_FLOAT_LIST_EXPRESSION(GreaterEqual, Boolean)
FLINTMARCH_FLOAT_LIST_EXPRESSION(Less, Boolean)
FLINTMARCH_FLOAT_LIST_EXPRESSION(LessEqual, Boolean)
// Smallest / largest float; 0 for none.
FLINTMARCH_FLOAT_LIST_EXPRESSION(Min, Float)
FLINTMARCH_FLOAT_LIST_EXPRESSION(Max, Float)

#undef FLINTMARCH_FLOAT_LIST_EXPRESSION

class Clamp : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Clamp, BaseExpression)
 public:
  AI::Value Value{0.0f};
  AI::Value Min{0.0f};
  AI::Value Max{1.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// Value when it is below Count (a float, or an array's storage length), else 0.
class WrapOver : public BaseExpression {
  FLINTMARCH_ATTACHMENT(WrapOver, BaseExpression)
 public:
  AI::Value Value{0.0f};
  AI::Value Count{1.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

}  // namespace Flintmarch::AI
