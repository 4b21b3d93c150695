/*
 * Rolls a body toward a horizontal angle that Enter works out once and leaves in values.Angle.
 * Update then hands that angle to Rolling, the polling step the three actions share, so Enter has
 * to run first. RollFrom also tests the navigation mesh in Enter and sets values.IsInvalid when
 * each direction it tried is blocked. A missing body makes Update fail.
 */
#include "ai/runtime/actions/roll_actions.h"

#include "ai/runtime/action_state.h"
#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/util.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// [degrees] the turns RollFrom tries, 5 each way.
constexpr float kTurnStep = 30.0f;
constexpr int kTurns = 5;

// HasStarted splits this in two phases. Until the body reports rolling, the input is repeated on
// each update; from then on, the first update that finds it no longer rolling finishes the action.
AIResult Rolling(Actor& body, ActionState& values) {
  if (!values.HasStarted) {
    if (!body.IsRolling()) {
      body.InputRoll(values.Angle);
      return Continue();
    }
    values.HasStarted = true;
  }
  return body.IsRolling() ? Continue() : AIResult::Finish();
}

template <class C>
void DescribeRoll(C& c) {
  c.Class(FolderAttribute{"Roll"}, SuccessAttribute{"Done"});
}

}  // namespace

void Roll::Enter(State& state, int, ActionState& values) {
  values.Angle = Util::HorizontalAngle(state.GetDirection(Direction));
}

AIResult Roll::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  return body ? Rolling(*body, values) : AIResult::Failure();
}

void RollTowards::Enter(State& state, int, ActionState& values) {
  if (Actor* body = state.Actor())
    values.Angle = Util::HorizontalAngle(state.GetPosition(Position) - BodyPosition(*body));
}

AIResult RollTowards::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  return body ? Rolling(*body, values) : AIResult::Failure();
}

void RollFrom::Enter(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return;
  const Vector3 b = BodyPosition(*body);
  const Vector3 away = b - state.GetPosition(Position);
  values.Angle = Util::HorizontalAngle(away);
  AIUtil& util = AIUtil::Of(state.World());
  if (!util.IsNavigationBlocked(b, b + away)) return;
  // Smallest turns come first, the lower angle before the higher: from 90 degrees it tries 60,
  // 120, 30, 150 and so on to -60 and 240. The first open one wins.
  for (int k = 1; k <= kTurns; ++k)
    for (const float angle : {values.Angle - kTurnStep * k, values.Angle + kTurnStep * k})
      if (!util.IsNavigationBlocked(b, b + Util::HorizontalVector(angle))) {
        values.Angle = angle;
        return;
      }
  // Update reads this flag and finishes without any roll input.
  values.IsInvalid = true;
}

AIResult RollFrom::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  return values.IsInvalid ? AIResult::Finish() : Rolling(*body, values);
}

FLINTMARCH_REGISTER_ATTACHMENT(Roll, [](auto& c) {
  DescribeRoll(c);
  c.Param("Direction", &Roll::Direction, ParamTypes::Vector3, ParamTypes::RelativeDirection);
})

FLINTMARCH_REGISTER_ATTACHMENT(RollTowards, [](auto& c) {
  DescribeRoll(c);
  c.Param("Position", &RollTowards::Position, ParamTypes::SceneObject, ParamTypes::Vector3);
})

FLINTMARCH_REGISTER_ATTACHMENT(RollFrom, [](auto& c) {
  DescribeRoll(c);
  PositionParam(c, "Position", &RollFrom::Position);
})

}  // namespace Flintmarch::AI
