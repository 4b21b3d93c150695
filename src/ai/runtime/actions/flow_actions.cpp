/*
 * Actions that steer the flow of a node through their results and the hold time these carry. None
 * of them reads the clock: they hand a duration to the caller and rely on being updated again once
 * it has passed. Those that span several updates use HasStarted to tell the first from the later
 * ones.
 */
#include "ai/runtime/actions/flow_actions.h"

#include <limits>

#include "ai/runtime/action_state.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"

namespace Flintmarch::AI {

// The ten seconds are no limit, as each further update returns the same hold again.
AIResult Hold::Update(State&, int, ActionState&) { return AIResult::Hold(10.0f); }

AIResult Wait::Update(State& state, int, ActionState& values) {
  // Being updated a second time is itself the sign that the hold has run out.
  if (values.HasStarted) return AIResult::Finish();
  values.HasStarted = true;
  return AIResult::Hold(state.Dereference(Duration).Float());
}

AIResult NextFrame::Update(State&, int, ActionState& values) {
  if (values.HasStarted) return AIResult::Finish();
  values.HasStarted = true;
  return AIResult::Hold(0.0f);
}

AIResult If::Update(State& state, int, ActionState&) {
  const bool value = state.Dereference(Value).Bool();
  return AIResult(value ? AIResultType::Success : AIResultType::Failure, 0.0f);
}

AIResult ChanceIf::Update(State& state, int, ActionState&) {
  const float r = state.RandomRange(0.0f, 1.0f);
  // The smallest positive float matters only for a draw of exactly 0: with Fraction at 0 the sum
  // is above 0, so it fails. For a draw of 0.5 it is lost in rounding, so Fraction 0.5 still
  // succeeds there, and Fraction 1 succeeds on every draw.
  const bool fails = r + std::numeric_limits<float>::denorm_min() > state.Dereference(Fraction).Float();
  return AIResult(fails ? AIResultType::Failure : AIResultType::Success, 0.0f);
}

AIResult CustomAction::Update(State& state, int, ActionState& values) {
  AI::Actor* body = state.Actor();
  if (!body) return AIResult::Finish();
  if (body->IsPerformingCustomAction()) {
    // Set once the body is seen performing, not when asked. Until then the request below is
    // repeated on each update; afterwards, the first update that finds the body idle finishes.
    values.HasStarted = true;
    return AIResult::Hold(0.0f);
  }
  if (values.HasStarted) return AIResult::Finish();
  body->InputCustomAction(state.Dereference(Name).Text);
  return AIResult::Hold(0.0f);
}

FLINTMARCH_REGISTER_ATTACHMENT(Hold, [](auto& c) {
  c.Class(AllowMoveAttribute{}, AllowAimAndFireAttribute{}, AllowCrouchAttribute{});
})

FLINTMARCH_REGISTER_ATTACHMENT(Wait, [](auto& c) {
  c.Class(SuccessAttribute{"Done"}, AllowMoveAttribute{}, AllowAimAndFireAttribute{}, AllowCrouchAttribute{});
  c.Param("Duration", &Wait::Duration, ValueTypeAttribute{ValueType::Float});
})

FLINTMARCH_REGISTER_ATTACHMENT(NextFrame, [](auto& c) { c.Class(SuccessAttribute{"Done"}); })

FLINTMARCH_REGISTER_ATTACHMENT(If, [](auto& c) {
  c.Class(SuccessAttribute{"True"}, FailureAttribute{"False"});
  c.Param("Value", &If::Value, ValueTypeAttribute{ValueType::Boolean});
})

FLINTMARCH_REGISTER_ATTACHMENT(ChanceIf, [](auto& c) {
  c.Class(SuccessAttribute{"Yes"}, FailureAttribute{"No"});
  c.Param("Fraction", &ChanceIf::Fraction, ValueTypeAttribute{ValueType::Float});
})

FLINTMARCH_REGISTER_ATTACHMENT(CustomAction, [](auto& c) {
  c.Class(SuccessAttribute{"Done"});
  c.Param("Name", &CustomAction::Name, ValueTypeAttribute{ValueType::Text});
})

}  // namespace Flintmarch::AI
