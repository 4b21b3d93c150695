/*
 * Evaluates a value, writes it to the agent's variable and passes it on, so that it can sit inside
 * a larger expression. The write goes to the State; the brain is only read, for the starting
 * value, the caption and the return type.
 */
#include "ai/model/expressions/save_value.h"

#include "ai/model/brain.h"
#include "ai/runtime/state.h"

namespace Flintmarch::AI {

FLINTMARCH_REGISTER_ATTACHMENT(SaveValue, [](auto& c) {
  c.Param("Variable", &SaveValue::Variable, NoFieldNameAttribute{});
  c.Param("Value", &SaveValue::Value, NoConstantAttribute{}, NoFieldNameAttribute{});
})

SaveValue::SaveValue(const Brain& brain, VariableReference variable) : Variable(variable) {
  if (const AI::Variable* v = brain.GetVariable(variable.ID)) Value = v->Value;
}

// An empty value stores nothing: the variable keeps what it had.
AI::Value SaveValue::Evaluate(int, State& state) {
  AI::Value v = state.Dereference(Value);
  // Variable IDs start at 1, so a lower one stores nothing, yet the value is still returned.
  if (v.Type != ValueType::Unknown && Variable.ID >= 1) state.Values.Set(Variable.ID, v);
  return v;
}

std::string SaveValue::GetText(const Brain& brain) const { return "SaveValue(" + Value.GetText(brain) + ")"; }

ValueType SaveValue::GetReturnType(const Brain& brain) const { return brain.GetValueType(Value); }

}  // namespace Flintmarch::AI
