#pragma once
// Draws from the world's seeded random source.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

// Uniform from Min to Max, both included.
class Random : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Random, BaseExpression)
 public:
  AI::Value Min{0.0f};
  AI::Value Max{1.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// True with probability Fraction: never for 0, always for 1.
class Chance : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Chance, BaseExpression)
 public:
  AI::Value Fraction{0.5f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// IfGreater with probability Chance, else IfLesser.
class ChanceConditional : public BaseExpression {
  FLINTMARCH_ATTACHMENT(ChanceConditional, BaseExpression)
 public:
  AI::Value Chance{0.5f};
  AI::Value IfGreater{0.0f};
  AI::Value IfLesser{0.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};

}  // namespace Flintmarch::AI
