/*
 * Computes averages, products, sums, differences, quotients and steps of one for the expressions
 * of a brain. Each operand goes through state.Dereference first, and Average, Multiply, Add and
 * Subtract then fold the results into a local Accumulator, whose Result picks the output type from
 * the widest kind met. Those four skip operands that are not arithmetic, and only Average looks
 * inside arrays. Divide, Inc and Dec work without the Accumulator. The registration blocks tie
 * parameter names to the members that Evaluate reads.
 */
#include "ai/model/expressions/arithmetic_expressions.h"

#include <algorithm>

#include "ai/model/brain.h"
#include "ai/model/expressions/expression_text.h"
#include "ai/runtime/state.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// A running vector and the widest arithmetic kind seen so far.
struct Accumulator {
  // Three components are carried from the start, because the output kind is known only after the
  // last operand; Result drops those it does not need.
  Vector3 v;
  ValueType kind = ValueType::Float;

  // The kind only widens. A Vector2 that arrives after a Vector3 changes nothing, so the order of
  // operands does not affect the output type.
  void Raise(ValueType t) {
    if (t == ValueType::Vector3)
      kind = ValueType::Vector3;
    else if (t == ValueType::Vector2 && kind == ValueType::Float)
      kind = ValueType::Vector2;
  }
  AI::Value Result() const {
    switch (kind) {
      case ValueType::Vector2:
        return AI::Value(Holdout::Vector2(v.x, v.y));
      case ValueType::Vector3:
        return AI::Value(v, ValueType::Vector3);
      default:
        return AI::Value(v.x);
    }
  }
};

// Adds one value of arithmetic type `type` (a Float to all three components);
// false for any other type.
bool AddOne(Accumulator& sum, ValueType type, const AI::Value& v) {
  switch (type) {
    case ValueType::Float:
      // A later vector operand may still widen the result, so the number has to be in every
      // component by then: 2 + Vector2(1, 3) goes from (2, 2, 2) to (3, 5, 2), and Result returns
      // Vector2(3, 5).
      sum.v += Vector3(v.Float(), v.Float(), v.Float());
      break;
    case ValueType::Vector2:
      // z stays as it was, so adding a Vector2 to a Vector3 total moves only x and y.
      sum.v.x += v.Vector.x;
      sum.v.y += v.Vector.y;
      break;
    case ValueType::Vector3:
      sum.v += v.Vector;
      break;
    default:
      return false;
  }
  // The default case has already returned, so a rejected value changes neither the total nor the
  // kind.
  sum.Raise(type);
  return true;
}

bool IsArithmetic(ValueType t) {
  return t == ValueType::Float || t == ValueType::Vector2 || t == ValueType::Vector3;
}

// The elements of an array value in use: its count, never past its storage.
std::size_t UsedLength(const AI::Value& array) {
  if (!array.Array) return 0;
  // The clamp works on signed numbers before the cast, because a negative count cast straight to
  // size_t would become huge. A count of 5 over 3 stored elements gives 3, and a count of -2 gives
  // 0.
  return static_cast<std::size_t>(std::clamp<long long>(array.Count(), 0, static_cast<long long>(array.Array->size())));
}

// Adds the first n values to sum and the number of values added to count. Both are references
// shared through the recursion, so an array weighs as much as its elements and not as one value.
// Values of other types touch neither.
void AccumulateAverage(State& state, ValueList& values, std::size_t n, Accumulator& sum, float& count) {
  for (std::size_t i = 0; i < n; ++i) {
    const AI::Value v = state.Dereference(values[i]);
    if (v.Type == ValueType::Array) {
      if (!v.Array) continue;
      const std::size_t used = UsedLength(v);
      // Elements of an Unknown-typed array may differ in type, so each goes through the whole
      // procedure again, including Dereference.
      if (v.SubType == ValueType::Unknown) {
        AccumulateAverage(state, *v.Array, used, sum, count);
      } else if (IsArithmetic(v.SubType)) {
        // In a typed array the elements are read as SubType, without Dereference and without a
        // look at their own Type.
        for (std::size_t e = 0; e < used; ++e) AddOne(sum, v.SubType, (*v.Array)[e]);
        // AddOne has already raised the kind unless the array is empty. With this line an empty
        // Vector3 array still makes the result a Vector3.
        sum.Raise(v.SubType);
        count += static_cast<float>(used);
      }
    } else if (AddOne(sum, v.Type, v)) {
      count += 1.0f;
    }
  }
}

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(Average, [](auto& c) {
  c.Class(FolderAttribute{"Arithmetic"});
  c.Param("Values", &Average::Values, DefaultValueTypeAttribute{ValueType::Float}, MinimumCountAttribute{1},
          OnlyArithmeticTypeAttribute{});
})

AI::Value Average::Evaluate(int, State& state) {
  Accumulator sum;
  float count = 0.0f;
  AccumulateAverage(state, Values, Values.size(), sum, count);
  // For a Float 1 and a Float array holding 2 and 3, the sum is 6 and the count 3, so the mean is
  // 2.
  sum.v /= count;
  return sum.Result();
}

std::string Average::GetText(const Brain& brain) const {
  if (Values.size() == 2) return "Average(" + Values[0].GetText(brain) + ", " + Values[1].GetText(brain) + ")";
  return ListCaption(brain, Values, "Average()", "", "Average(...)");
}

ValueType Average::GetReturnType(const Brain& brain) const { return ArithmeticReturnType(brain, Values); }

FLINTMARCH_REGISTER_ATTACHMENT(Multiply, [](auto& c) {
  c.Class(FolderAttribute{"Arithmetic"});
  c.Param("Values", &Multiply::Values, DefaultValueTypeAttribute{ValueType::Float}, MinimumCountAttribute{2},
          OnlyArithmeticTypeAttribute{});
})

AI::Value Multiply::Evaluate(int, State& state) {
  Accumulator product;
  // A product has to start from one, or every factor would be lost. An empty list keeps the vector
  // the Accumulator was built with.
  if (!Values.empty()) product.v = Vector3(1, 1, 1);
  for (AI::Value& element : Values) {
    const AI::Value v = state.Dereference(element);
    switch (v.Type) {
      case ValueType::Vector3:
        product.v = Vector3::Scale(product.v, v.Vector);
        break;
      case ValueType::Vector2:
        // z keeps its earlier factors: 2 * Vector2(3, 4) goes from (2, 2, 2) to (6, 8, 2) and
        // returns Vector2(6, 8).
        product.v.x *= v.Vector.x;
        product.v.y *= v.Vector.y;
        break;
      case ValueType::Float:
        product.v *= v.Float();
        break;
      default:
        // This continues the for loop, not the switch, so a skipped operand does not reach Raise.
        continue;
    }
    product.Raise(v.Type);
  }
  return product.Result();
}

std::string Multiply::GetText(const Brain& brain) const {
  return ListCaption(brain, Values, "Multiply()", " * ", "Multiply(...)");
}

ValueType Multiply::GetReturnType(const Brain& brain) const { return ArithmeticReturnType(brain, Values); }

FLINTMARCH_REGISTER_ATTACHMENT(Add, [](auto& c) {
  c.Class(FolderAttribute{"Arithmetic"});
  c.Param("Values", &Add::Values, DefaultValueTypeAttribute{ValueType::Float}, MinimumCountAttribute{2},
          OnlyArithmeticTypeAttribute{});
})

AI::Value Add::Evaluate(int, State& state) {
  Accumulator sum;
  for (AI::Value& element : Values) {
    const AI::Value v = state.Dereference(element);
    AddOne(sum, v.Type, v);
  }
  return sum.Result();
}

std::string Add::GetText(const Brain& brain) const { return ListCaption(brain, Values, "Add()", " + ", "Add(...)"); }

ValueType Add::GetReturnType(const Brain& brain) const { return ArithmeticReturnType(brain, Values); }

FLINTMARCH_REGISTER_ATTACHMENT(Subtract, [](auto& c) {
  c.Class(FolderAttribute{"Arithmetic"});
  c.Param("Values", &Subtract::Values, DefaultValueTypeAttribute{ValueType::Float}, MinimumCountAttribute{2},
          OnlyArithmeticTypeAttribute{});
})

AI::Value Subtract::Evaluate(int, State& state) {
  Accumulator rest;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const AI::Value v = state.Dereference(Values[i]);
    // The position still counts when a value is skipped: if the first one is, the next is
    // subtracted from the starting vector and does not become the new minuend.
    if (!IsArithmetic(v.Type)) continue;
    if (i == 0) {
      rest.v = v.Vector;
    } else if (v.Type == ValueType::Float) {
      rest.v -= Vector3(v.Float(), v.Float(), v.Float());
    } else if (v.Type == ValueType::Vector2) {
      rest.v.x -= v.Vector.x;
      rest.v.y -= v.Vector.y;
    } else {
      rest.v -= v.Vector;
    }
    rest.Raise(v.Type);
  }
  return rest.Result();
}

// "Subract()" is the caption the brains have always shown for an empty list.
std::string Subtract::GetText(const Brain& brain) const {
  return ListCaption(brain, Values, "Subract()", " - ", "Subtract(...)");
}

ValueType Subtract::GetReturnType(const Brain& brain) const { return ArithmeticReturnType(brain, Values); }

FLINTMARCH_REGISTER_ATTACHMENT(Divide, [](auto& c) {
  c.Class(FolderAttribute{"Arithmetic"});
  c.Param("Values", &Divide::Values, DefaultValueTypeAttribute{ValueType::Float}, MinimumCountAttribute{2},
          OnlyArithmeticTypeAttribute{});
})

AI::Value Divide::Evaluate(int, State& state) {
  if (Values.empty()) return AI::Value(0.0f);
  // The result keeps the type of the first value, as only its Vector is changed below. Vector3(8,
  // 4, 2) divided by 2 and then by 2 gives Vector3(2, 1, 0.5).
  AI::Value result = state.Dereference(Values[0]);
  for (std::size_t i = 1; i < Values.size(); ++i) result.Vector /= state.Dereference(Values[i]).Float();
  return result;
}

std::string Divide::GetText(const Brain& brain) const {
  return ListCaption(brain, Values, "Divide()", " / ", "Divide(...)");
}

ValueType Divide::GetReturnType(const Brain& brain) const { return ArithmeticReturnType(brain, Values); }

FLINTMARCH_REGISTER_ATTACHMENT(Inc, [](auto& c) {
  c.Class(FolderAttribute{"Arithmetic"});
  c.Param("Value", &Inc::Value, ValueTypeAttribute{ValueType::Float});
})

AI::Value Inc::Evaluate(int, State& state) { return AI::Value(state.Dereference(Value).Float() + 1.0f); }

std::string Inc::GetText(const Brain& brain) const { return FunctionCaption("Inc", brain, {&Value}); }

FLINTMARCH_REGISTER_ATTACHMENT(Dec, [](auto& c) {
  c.Class(FolderAttribute{"Arithmetic"});
  c.Param("Value", &Dec::Value, ValueTypeAttribute{ValueType::Float});
})

AI::Value Dec::Evaluate(int, State& state) { return AI::Value(state.Dereference(Value).Float() - 1.0f); }

std::string Dec::GetText(const Brain& brain) const { return FunctionCaption("Dec", brain, {&Value}); }

}  // namespace Flintmarch::AI
