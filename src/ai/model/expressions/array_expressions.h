#pragma once
// Counting, searching and indexing arrays, and the positions of scene objects.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

// The values that are not Unknown, arrays counted by their elements.
class Count : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Count, BaseExpression)
 public:
  ValueList Values;
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

class IsEmpty : public BaseExpression {
  FLINTMARCH_ATTACHMENT(IsEmpty, BaseExpression)
 public:
  ValueList Values;
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

class IsNotEmpty : public BaseExpression {
  FLINTMARCH_ATTACHMENT(IsNotEmpty, BaseExpression)
 public:
  ValueList Values;
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Some element of the array's storage IsEqual the value.
class Contains : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Contains, BaseExpression)
 public:
  AI::Value Value;
  AI::Value Array{ValueArray(), 0, ValueType::Unknown};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Position of the first such element, else −1.
class IndexOf : public BaseExpression {
  FLINTMARCH_ATTACHMENT(IndexOf, BaseExpression)
 public:
  AI::Value Value;
  AI::Value Array{ValueArray(), 0, ValueType::Unknown};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// The element at Value (a float read as an integer); outside the storage a
// Float 0 typed as the array's element type.
class Index : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Index, BaseExpression)
 public:
  AI::Value Value{0.0f};
  AI::Value Array{ValueArray(), 0, ValueType::Unknown};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Unknown; }
};

// The positions of every present scene object among Objects, arrays included.
class GetPositions : public BaseExpression {
  FLINTMARCH_ATTACHMENT(GetPositions, BaseExpression)
 public:
  ValueList Objects;
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Array; }
};

// The mean of those positions.
class AveragePosition : public BaseExpression {
  FLINTMARCH_ATTACHMENT(AveragePosition, BaseExpression)
 public:
  ValueList Objects;
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

}  // namespace Flintmarch::AI
