/*
 * Gives AI expressions their chance values: a number from a range, a yes or no with a set
 * probability, and a pick between two values. The draws come from the State passed to Evaluate,
 * and the parameters are dereferenced anew on each evaluation instead of being kept. Chance and
 * ChanceConditional share Passes, so a given probability behaves alike in both.
 */
#include "ai/model/expressions/random_expressions.h"

#include "ai/model/brain.h"
#include "ai/model/expressions/expression_support.h"
#include "ai/model/expressions/expression_text.h"

namespace Flintmarch::AI {

namespace {

// A draw in [0, 1] passes `fraction` when it lies at or below it, nudged by
// the smallest float so that a fraction of 0 never passes.
bool Passes(float draw, float fraction) { return draw + kSmallestFloat <= fraction; }

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(Random, [](auto& c) {
  c.Class(FolderAttribute{"Random"});
  c.Param("Min", &Random::Min, ValueTypeAttribute{ValueType::Float});
  c.Param("Max", &Random::Max, ValueTypeAttribute{ValueType::Float});
})

AI::Value Random::Evaluate(int, State& state) {
  return AI::Value(state.RandomRange(state.Dereference(Min).Float(), state.Dereference(Max).Float()));
}

std::string Random::GetText(const Brain& brain) const { return FunctionCaption("Random", brain, {&Min, &Max}); }

FLINTMARCH_REGISTER_ATTACHMENT(Chance, [](auto& c) {
  c.Class(FolderAttribute{"Random"});
  c.Param("Fraction", &Chance::Fraction, ValueTypeAttribute{ValueType::Float});
})

AI::Value Chance::Evaluate(int, State& state) {
  const float r = state.RandomRange(0.0f, 1.0f);
  // With a draw of 0 and a Fraction of 0 the nudged draw is above 0 and fails; with a draw of 1
  // and a Fraction of 1 the nudge is lost in rounding, and 1 <= 1 passes.
  return AI::Value(Passes(r, state.Dereference(Fraction).Float()));
}

std::string Chance::GetText(const Brain& brain) const { return FunctionCaption("Chance", brain, {&Fraction}); }

FLINTMARCH_REGISTER_ATTACHMENT(ChanceConditional, [](auto& c) {
  c.Class(FolderAttribute{"Random"});
  c.Param("Chance", &ChanceConditional::Chance, ValueTypeAttribute{ValueType::Float});
  c.Param("IfGreater", &ChanceConditional::IfGreater);
  c.Param("IfLesser", &ChanceConditional::IfLesser);
})

AI::Value ChanceConditional::Evaluate(int, State& state) {
  const float r = state.RandomRange(0.0f, 1.0f);
  // Only the chosen value is dereferenced. With Chance at 0.25 a draw of 0.2 gives IfGreater and a
  // draw of 0.6 gives IfLesser.
  return Passes(r, state.Dereference(Chance).Float()) ? state.Dereference(IfGreater) : state.Dereference(IfLesser);
}

std::string ChanceConditional::GetText(const Brain& brain) const {
  return Chance.GetText(brain) + " ? " + IfGreater.GetText(brain) + " : " + IfLesser.GetText(brain);
}

// The type is taken from IfGreater alone, so both values need the same type for it to hold on
// either outcome.
ValueType ChanceConditional::GetReturnType(const Brain& brain) const { return brain.GetValueType(IfGreater); }

}  // namespace Flintmarch::AI
