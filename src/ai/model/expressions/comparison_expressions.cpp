/*
 * Compares floats, picks the smallest or largest, and limits a number to a range. The four
 * comparisons pass a small lambda to CompareFirst, and Min and Max pass one to PickFloat, so the
 * rules for empty lists and operand types sit in those two templates. They differ in strictness:
 * CompareFirst checks that each value it reads is a Float, while PickFloat takes whatever Float()
 * returns. Clamp and WrapOver have named operands and do their own work.
 */
#include "ai/model/expressions/comparison_expressions.h"

#include "ai/model/brain.h"
#include "ai/model/expressions/expression_text.h"
#include "ai/runtime/state.h"

namespace Flintmarch::AI {

namespace {

// Every later value is held against the first, not against its neighbour: Greater over 5, 3, 4 is
// true because 5 exceeds both, although 3 does not exceed 4. A single Float gives true, and an
// empty list gives false.
template <class Compare>
AI::Value CompareFirst(State& state, ValueList& values, Compare compare) {
  if (values.empty()) return AI::Value(false);
  const AI::Value first = state.Dereference(values[0]);
  if (first.Type != ValueType::Float) return AI::Value(false);
  for (std::size_t i = 1; i < values.size(); ++i) {
    const AI::Value v = state.Dereference(values[i]);
    // One operand of another type makes the whole comparison false, and the values after it are
    // not dereferenced. A NaN does the same, as all four comparisons fail on it.
    if (v.Type != ValueType::Float || !compare(first.Float(), v.Float())) return AI::Value(false);
  }
  return AI::Value(true);
}

// better(f, best) decides whether a candidate replaces the current pick. Both lambdas are strict,
// so on a tie the earlier value stays. A NaN in first place is never replaced, and one further
// along never wins.
template <class Pick>
AI::Value PickFloat(State& state, ValueList& values, Pick better) {
  if (values.empty()) return AI::Value(0.0f);
  float best = state.Dereference(values[0]).Float();
  for (std::size_t i = 1; i < values.size(); ++i) {
    const float f = state.Dereference(values[i]).Float();
    if (better(f, best)) best = f;
  }
  return AI::Value(best);
}

template <class T>
void DescribeComparison(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Comparison"});
  c.Param("Values", &T::Values, ValueTypeAttribute{ValueType::Float, true}, DefaultValueTypeAttribute{ValueType::Float},
          MinimumCountAttribute{2});
}

// This differs from DescribeComparison in its folder and in the missing true of
// ValueTypeAttribute.
template <class T>
void DescribeClamping(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Clamping"});
  c.Param("Values", &T::Values, ValueTypeAttribute{ValueType::Float}, DefaultValueTypeAttribute{ValueType::Float},
          MinimumCountAttribute{2});
}

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(Greater, DescribeComparison<Greater>)
FLINTMARCH_REGISTER_ATTACHMENT(GreaterEqual, DescribeComparison<GreaterEqual>)
FLINTMARCH_REGISTER_ATTACHMENT(Less, DescribeComparison<Less>)
FLINTMARCH_REGISTER_ATTACHMENT(LessEqual, DescribeComparison<LessEqual>)
FLINTMARCH_REGISTER_ATTACHMENT(Min, DescribeClamping<Min>)
FLINTMARCH_REGISTER_ATTACHMENT(Max, DescribeClamping<Max>)

AI::Value Greater::Evaluate(int, State& state) {
  return CompareFirst(state, Values, [](float a, float b) { return a > b; });
}
AI::Value GreaterEqual::Evaluate(int, State& state) {
  return CompareFirst(state, Values, [](float a, float b) { return a >= b; });
}
AI::Value Less::Evaluate(int, State& state) {
  return CompareFirst(state, Values, [](float a, float b) { return a < b; });
}
AI::Value LessEqual::Evaluate(int, State& state) {
  return CompareFirst(state, Values, [](float a, float b) { return a <= b; });
}
AI::Value Min::Evaluate(int, State& state) {
  return PickFloat(state, Values, [](float f, float best) { return f < best; });
}
AI::Value Max::Evaluate(int, State& state) {
  return PickFloat(state, Values, [](float f, float best) { return f > best; });
}

std::string Greater::GetText(const Brain& brain) const {
  return ListCaption(brain, Values, "Greater()", " > ", "Greater(...)");
}
std::string GreaterEqual::GetText(const Brain& brain) const { return BaseExpression::GetText(brain); }
std::string Less::GetText(const Brain& brain) const {
  return ListCaption(brain, Values, "Less()", " < ", "Less(...)");
}
std::string LessEqual::GetText(const Brain& brain) const {
  return ListCaption(brain, Values, "LessEqual()", " <= ", "LessEqual(...)");
}
// Min and Max have always joined two values with " + ".
std::string Min::GetText(const Brain& brain) const { return ListCaption(brain, Values, "Min()", " + ", "Min(...)"); }
std::string Max::GetText(const Brain& brain) const { return ListCaption(brain, Values, "Max()", " + ", "Max(...)"); }

FLINTMARCH_REGISTER_ATTACHMENT(Clamp, [](auto& c) {
  c.Class(FolderAttribute{"Clamping"});
  c.Param("Value", &Clamp::Value, ValueTypeAttribute{ValueType::Float});
  c.Param("Min", &Clamp::Min, ValueTypeAttribute{ValueType::Float});
  c.Param("Max", &Clamp::Max, ValueTypeAttribute{ValueType::Float});
})

AI::Value Clamp::Evaluate(int, State& state) {
  const float v = state.Dereference(Value).Float();
  const float min = state.Dereference(Min).Float();
  const float max = state.Dereference(Max).Float();
  // The lower limit is tested first and so wins when the limits are crossed: with Min 5 and Max 1,
  // a value of 3 gives 5, while 6 passes this test and gives 1. In the usual order, 1.5 between 0
  // and 1 gives 1.
  if (v <= min) return AI::Value(min);
  if (v >= max) return AI::Value(max);
  return AI::Value(v);
}

std::string Clamp::GetText(const Brain& brain) const { return "Clamp( " + Value.GetText(brain) + ")"; }

FLINTMARCH_REGISTER_ATTACHMENT(WrapOver, [](auto& c) {
  c.Class(FolderAttribute{"Clamping"});
  c.Param("Value", &WrapOver::Value, ValueTypeAttribute{ValueType::Float});
  c.Param("Count", &WrapOver::Count, ValueTypeAttribute{ValueType::Float}, ValueTypeAttribute{ValueType::Array});
})

AI::Value WrapOver::Evaluate(int, State& state) {
  const float v = state.Dereference(Value).Float();
  const AI::Value count = state.Dereference(Count);
  // An array counts with its full storage length, not its used count, and one without storage
  // counts as 0.
  const float c = count.Type == ValueType::Array ? static_cast<float>(count.Array ? count.Array->size() : 0)
                                                 : count.Float();
  // Reaching the limit restarts at 0 with no remainder carried over: with a Count of 5, 4 stays 4,
  // while 5 and 7 both give 0. Negative values lie below such a limit and pass unchanged.
  return AI::Value(v < c ? v : 0.0f);
}

std::string WrapOver::GetText(const Brain& brain) const { return "WrapOver( " + Count.GetText(brain) + ")"; }

}  // namespace Flintmarch::AI
