/*
 * Declares the arithmetic expressions, which share one pattern: Evaluate computes a value from the
 * operands through a State, while GetText and GetReturnType need only the Brain. The five list
 * expressions derive their return type from their operands, whereas Inc and Dec are fixed to
 * Float.
 */
#pragma once
// Arithmetic over Float, Vector2 and Vector3 values. The result takes the
// widest kind met: a Vector2 raises a Float result to Vector2, a Vector3 any
// result to Vector3.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

// Arrays among the values contribute their elements one by one, so a long array outweighs a single
// value.
class Average : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Average, BaseExpression)
 public:
  ValueList Values;
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};

// Vectors are multiplied component by component, and a Float scales all components.
class Multiply : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Multiply, BaseExpression)
 public:
  ValueList Values;
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};

class Add : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Add, BaseExpression)
 public:
  ValueList Values;
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};

// Order matters here: the first value is the one from which all later ones are taken.
class Subtract : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Subtract, BaseExpression)
 public:
  ValueList Values;
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};

// The first value with its vector divided by each later value's float.
class Divide : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Divide, BaseExpression)
 public:
  ValueList Values;
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};

// Evaluate returns the increased number and does not assign it to Value, so repeated evaluation
// does not count upwards by itself.
class Inc : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Inc, BaseExpression)
 public:
  AI::Value Value{0.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// Like Inc, this leaves its operand as it is and only returns the lowered number.
class Dec : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Dec, BaseExpression)
 public:
  AI::Value Value{0.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

}  // namespace Flintmarch::AI
