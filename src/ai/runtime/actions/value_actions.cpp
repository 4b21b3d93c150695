/*
 * Raises events, writes log lines and edits the variables held in state.Values. Each Update does
 * its work and finishes at once, without a failing path. Variable IDs start at 1, and an action
 * with a lower ID finishes without touching anything. AddTo and RemoveFrom treat a variable as an
 * array with a used count that may be smaller than its storage.
 */
#include "ai/runtime/actions/value_actions.h"

#include <algorithm>
#include <memory>

#include "ai/runtime/action_state.h"
#include "ai/runtime/state.h"
#include "engine/app/log.h"

namespace Flintmarch::AI {

AIResult GenerateEvent::Update(State& state, int, ActionState&) {
  state.Feed(Event, state.Dereference(Value0), state.Dereference(Value1), state.Dereference(Value2),
             state.Dereference(Value3), false);
  return AIResult::Finish();
}

AIEvent GenerateEvent::GetEvent(const Brain&) const { return Event; }

AIResult SetValue::Update(State& state, int, ActionState&) {
  if (Variable.ID >= 1) state.Values[Variable.ID] = state.Dereference(Value);
  return AIResult::Finish();
}

AIResult Log::Update(State& state, int, ActionState& values) {
  // HasStarted limits the output to one line per entry, even if Update is called again.
  if (!values.HasStarted) {
    values.HasStarted = true;
    const AI::Value v = state.Dereference(Value);
    Holdout::Log::Info(v.Type == ValueType::Text ? v.Text : v.GetText(*state.Brain()));
  }
  return AIResult::Finish();
}

AIResult AddTo::Update(State& state, int, ActionState&) {
  if (Variable.ID < 1) return AIResult::Finish();
  const AI::Value* stored = state.Values.Find(Variable.ID);
  // A copy, whose shared pointer keeps the old storage alive while the variable is being replaced.
  const AI::Value current = stored ? *stored : AI::Value();
  const AI::Value v = state.Dereference(Value);
  const int count = std::max(current.Count(), 0);
  ValueArray storage = current.Array;
  const int length = storage ? static_cast<int>(storage->size()) : 0;
  // Count 2 in storage of 2 allocates 3 elements and copies two. Count 2 in storage of 5, as
  // RemoveFrom can leave behind, writes slot 2 in place, which other values sharing that storage
  // also see.
  if (!storage || count >= length) {
    // Grows by exactly one element; a count beyond the storage (a value
    // that is no array) keeps what storage there is.
    auto grown = std::make_shared<ValueList>(static_cast<std::size_t>(count) + 1);
    if (storage) std::copy_n(storage->begin(), std::min(count, length), grown->begin());
    storage = std::move(grown);
  }
  (*storage)[static_cast<std::size_t>(count)] = v;
  // The element type becomes that of the value just added, whatever it was before.
  state.Values[Variable.ID] = AI::Value(storage, count + 1, v.Type);
  return AIResult::Finish();
}

AIResult RemoveFrom::Update(State& state, int, ActionState&) {
  if (Variable.ID < 1) return AIResult::Finish();
  const AI::Value* stored = state.Values.Find(Variable.ID);
  // A variable that is unset or holds no array is left as it is.
  if (!stored || stored->Type != ValueType::Array || !stored->Array) return AIResult::Finish();
  const AI::Value current = *stored;
  const AI::Value v = state.Dereference(Value);
  ValueList& elements = *current.Array;
  int count = std::clamp(current.Count(), 0, static_cast<int>(elements.size()));
  // Going backwards means a shift only moves elements that were already checked, so none is
  // skipped. Removing A from [A, B, A] drops the last by lowering the count to 2, then shifts B to
  // the front and ends with count 1. The storage keeps its length of 3.
  for (int i = count - 1; i >= 0; --i) {
    if (!elements[static_cast<std::size_t>(i)].Equals(v)) continue;
    for (int j = i; j < count - 1; ++j) elements[static_cast<std::size_t>(j)] = elements[static_cast<std::size_t>(j) + 1];
    --count;
  }
  state.Values[Variable.ID] = AI::Value(current.Array, count, current.SubType);
  return AIResult::Finish();
}

FLINTMARCH_REGISTER_ATTACHMENT(GenerateEvent, [](auto& c) {
  c.Class(SuccessAttribute{"Done"});
  c.Param("Event", &GenerateEvent::Event);
  c.Param("Value0", &GenerateEvent::Value0, IgnoreNextValuesAttribute{});
  c.Param("Value1", &GenerateEvent::Value1);
  c.Param("Value2", &GenerateEvent::Value2);
  c.Param("Value3", &GenerateEvent::Value3);
})

FLINTMARCH_REGISTER_ATTACHMENT(SetValue, [](auto& c) {
  c.Class(SuccessAttribute{"Done"});
  c.Param("Variable", &SetValue::Variable);
  c.Param("Value", &SetValue::Value);
})

FLINTMARCH_REGISTER_ATTACHMENT(Log, [](auto& c) {
  c.Class(SuccessAttribute{"Done"});
  c.Param("Value", &Log::Value, ValueTypeAttribute{ValueType::Text});
})

FLINTMARCH_REGISTER_ATTACHMENT(AddTo, [](auto& c) {
  c.Class(FolderAttribute{"Array"}, SuccessAttribute{"Done"});
  c.Param("Variable", &AddTo::Variable);
  c.Param("Value", &AddTo::Value);
})

FLINTMARCH_REGISTER_ATTACHMENT(RemoveFrom, [](auto& c) {
  c.Class(FolderAttribute{"Array"}, SuccessAttribute{"Done"});
  c.Param("Variable", &RemoveFrom::Variable);
  c.Param("Value", &RemoveFrom::Value);
})

}  // namespace Flintmarch::AI
