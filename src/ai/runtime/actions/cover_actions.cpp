/*
 * Moves the body to a cover and has it take that cover, or has it leave one. TakeCover works out
 * the nearest cover point afresh on every update, walks there and, once close, keeps requesting
 * the cover until the body reports it as its own. ActionState holds only whether the body is close
 * and for how long.
 */
#include "ai/runtime/actions/cover_actions.h"

#include "ai/runtime/action_state.h"
#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/speed_factor.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/cover_search.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {
// [m] the body is by the cover point this close to it.
constexpr float kNearCoverPoint = 0.7f;
// [s] how long the body may stand by the cover point without taking it.
constexpr float kTakeTimeout = 1.0f;
constexpr float kCoverPointRadius = 0.1f;
}  // namespace

AIResult TakeCover::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  AI::Cover* cover = CoverSearch::GetCover(SceneObjectOf(state.Dereference(Cover)));
  if (!body || !cover) return AIResult::Failure();

  const Vector3 target = cover->ClosestPointTo(BodyPosition(*body), kCoverPointRadius, kCoverPointRadius);
  // HasStarted means the body was by the cover point on the last update, so Time counts only an
  // unbroken stay. This test comes before the success test: with frames of 0.25 s, the fourth
  // update after the one that started the clock fails.
  if (values.HasStarted) {
    values.Time += state.DeltaTime();
    if (values.Time >= kTakeTimeout) return AIResult::Failure();
  }
  if (Vector3::Distance(BodyPosition(*body), target) <= kNearCoverPoint) {
    if (!values.HasStarted) {
      values.HasStarted = true;
      values.Time = 0.0f;
    }
    body->InputTakeCover();
  } else {
    // Drifting out of range drops the stay, and the next approach gets the full timeout again.
    values.HasStarted = false;
  }

  // Checked after the request, so a cover that is taken at once finishes in the same update.
  // Otherwise the body keeps moving to the point, even when already within range.
  if (body->Cover() == cover) return AIResult::Finish();
  body->InputMoveTo(target, SpeedFactor(state.Dereference(Speed).Speed()));
  ApplyFacing(state, *body, Facing, body->MoveDirection());
  return Continue();
}

AIResult LeaveCover::Update(State& state, int, ActionState&) {
  // Without a body there is nothing to leave, and the action still finishes.
  if (Actor* body = state.Actor()) body->InputLeaveCover();
  return AIResult::Finish();
}

FLINTMARCH_REGISTER_ATTACHMENT(TakeCover, [](auto& c) {
  c.Class(FolderAttribute{"Cover"}, SuccessAttribute{"Done"}, FailureAttribute{"Failed"},
          AllowAimAndFireAttribute{true}, AllowCrouchAttribute{true});
  c.Param("Cover", &TakeCover::Cover, ParamTypes::SceneObject);
  c.Param("Speed", &TakeCover::Speed, ParamTypes::Speed);
  FacingParam(c, &TakeCover::Facing);
})

FLINTMARCH_REGISTER_ATTACHMENT(LeaveCover, [](auto& c) { c.Class(FolderAttribute{"Cover"}, SuccessAttribute{"Done"}); })

}  // namespace Flintmarch::AI
