/*
 * Evaluates logic, equality and choice over values that are dereferenced one at a time. Evaluation
 * is lazy: each list expression returns as soon as its answer is settled, so later operands may
 * never be dereferenced, and anything their evaluation would do does not happen. Or and Xor share
 * CountTrue, while And, Equal and NotEqual run their own loops with an explicit answer for an
 * empty list.
 */
#include "ai/model/expressions/boolean_expressions.h"

#include "ai/model/brain.h"
#include "ai/model/expressions/expression_text.h"
#include "ai/runtime/state.h"

namespace Flintmarch::AI {

namespace {

// How many of the values read true, stopping once `stopAt` is reached.
int CountTrue(State& state, ValueList& values, int stopAt) {
  int n = 0;
  // n grows only for true values, because && skips the increment otherwise. Or needs one hit to be
  // sure and Xor two, hence the limits they pass.
  for (AI::Value& v : values)
    if (state.Dereference(v).Bool() && ++n >= stopAt) break;
  return n;
}

// And does not use this description, since its ValueTypeAttribute is set without the extra true.
template <class T>
void DescribeBooleanList(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Boolean"});
  c.Param("Values", &T::Values, ValueTypeAttribute{ValueType::Boolean, true},
          DefaultValueTypeAttribute{ValueType::Boolean}, MinimumCountAttribute{2});
}

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(And, [](auto& c) {
  c.Class(FolderAttribute{"Boolean"});
  c.Param("Values", &And::Values, ValueTypeAttribute{ValueType::Boolean}, DefaultValueTypeAttribute{ValueType::Boolean},
          MinimumCountAttribute{2});
})

AI::Value And::Evaluate(int, State& state) {
  // Without this check the loop would have nothing to reject and an empty list would read as true.
  if (Values.empty()) return AI::Value(false);
  for (AI::Value& v : Values)
    if (!state.Dereference(v).Bool()) return AI::Value(false);
  return AI::Value(true);
}

std::string And::GetText(const Brain& brain) const { return ListCaption(brain, Values, "And()", " and ", "And(...)"); }

FLINTMARCH_REGISTER_ATTACHMENT(Or, DescribeBooleanList<Or>)

AI::Value Or::Evaluate(int, State& state) { return AI::Value(CountTrue(state, Values, 1) >= 1); }

std::string Or::GetText(const Brain& brain) const { return ListCaption(brain, Values, "Or()", " or ", "Or(...)"); }

FLINTMARCH_REGISTER_ATTACHMENT(Xor, DescribeBooleanList<Xor>)

AI::Value Xor::Evaluate(int, State& state) { return AI::Value(CountTrue(state, Values, 2) == 1); }

// Xor means exactly one true value, not an odd number: for true, true, true the count stops at 2
// and the result is false.
std::string Xor::GetText(const Brain& brain) const { return ListCaption(brain, Values, "Xor()", " xor ", "Xor(...)"); }

FLINTMARCH_REGISTER_ATTACHMENT(Equal, [](auto& c) {
  c.Class(FolderAttribute{"Comparison"});
  c.Param("Values", &Equal::Values, MinimumCountAttribute{2});
})

AI::Value Equal::Evaluate(int, State& state) {
  if (Values.empty()) return AI::Value(false);
  const AI::Value first = state.Dereference(Values[0]);
  // Comparing with the first value alone is enough for the whole list. A single value has nothing
  // to differ from and gives true.
  for (std::size_t i = 1; i < Values.size(); ++i)
    if (!first.IsEqual(state.Dereference(Values[i]))) return AI::Value(false);
  return AI::Value(true);
}

std::string Equal::GetText(const Brain& brain) const {
  return ListCaption(brain, Values, "Equal()", " = ", "Equal(...)");
}

FLINTMARCH_REGISTER_ATTACHMENT(NotEqual, [](auto& c) {
  c.Class(FolderAttribute{"Comparison"});
  c.Param("Values", &NotEqual::Values, MinimumCountAttribute{2});
})

AI::Value NotEqual::Evaluate(int, State& state) {
  if (Values.empty()) return AI::Value(true);
  const AI::Value first = state.Dereference(Values[0]);
  // This is not the negation of Equal, and later values are not compared with each other: 1, 2, 2
  // gives true, while 1, 2, 1 gives false here and in Equal alike.
  for (std::size_t i = 1; i < Values.size(); ++i)
    if (first.IsEqual(state.Dereference(Values[i]))) return AI::Value(false);
  return AI::Value(true);
}

std::string NotEqual::GetText(const Brain& brain) const {
  return ListCaption(brain, Values, "NotEqual()", " != ", "NotEqual(...)");
}

FLINTMARCH_REGISTER_ATTACHMENT(Not, [](auto& c) {
  c.Class(FolderAttribute{"Boolean"});
  c.Param("Value", &Not::Value, ValueTypeAttribute{ValueType::Boolean}, NoFieldNameAttribute{});
})

AI::Value Not::Evaluate(int, State& state) { return AI::Value(!state.Dereference(Value).Bool()); }

std::string Not::GetText(const Brain& brain) const { return "Not " + Value.GetText(brain); }

FLINTMARCH_REGISTER_ATTACHMENT(Conditional, [](auto& c) {
  c.Param("Condition", &Conditional::Condition, ValueTypeAttribute{ValueType::Boolean});
  c.Param("IfTrue", &Conditional::IfTrue);
  c.Param("IfFalse", &Conditional::IfFalse);
})

AI::Value Conditional::Evaluate(int, State& state) {
  // Only the chosen branch is dereferenced.
  return state.Dereference(Condition).Bool() ? state.Dereference(IfTrue) : state.Dereference(IfFalse);
}

std::string Conditional::GetText(const Brain& brain) const {
  return FunctionCaption("Conditional", brain, {&Condition});
}

// The condition cannot be evaluated without a State, so the type of IfTrue stands for the whole
// expression.
ValueType Conditional::GetReturnType(const Brain& brain) const { return brain.GetValueType(IfTrue); }

}  // namespace Flintmarch::AI
