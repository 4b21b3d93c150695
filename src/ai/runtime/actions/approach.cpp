/*
 * Moves the body to a position, going round a cover beside it when a suitable side spot exists.
 * Planning stores the target, the point to walk to and, for a detour, the cover. Each update plans
 * again if the target has moved far enough, then sends facing and movement input. A detour runs in
 * two legs, side spot first and target second, and a set ApproachCover marks the first leg.
 */
#include "ai/runtime/actions/approach.h"

#include <optional>

#include "ai/runtime/action_state.h"
#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actions/action_util.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/cover_search.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// [m] covers this close to the point are the ones to go round.
constexpr float kCoverAtTargetRadius = 1.0f;
// [m] the point moving this far re-plans the approach.
constexpr float kReplanDistance = 0.5f;
// [m] the side spot counts as reached this close.
constexpr float kSideReached = 0.5f;
constexpr float kStopMargin = 0.1f;
constexpr float kSightHeight = 2.0f;
constexpr float kObstructionThreshold = 0.4f;

// A side that continues into an adjacent cover does not count as open, whatever its own flag says.
bool OpenLeft(const Cover& cover) { return !cover.LeftAdjacent && cover.OpenLeft; }
bool OpenRight(const Cover& cover) { return !cover.RightAdjacent && cover.OpenRight; }

// The spot `distance` beyond the corner, on the mesh, from which `target`
// is in sight; the corner's own half distance is tried second.
std::optional<Vector3> SideSpot(AIUtil& util, Vector3 corner, Vector3 outward, float distance, Vector3 target) {
  const Vector3 up(0, kSightHeight, 0);
  // A side distance of 3 tries 3 and then 1.5 beyond the corner. The position is adjusted before
  // the sight test, so sight is judged from the spot that would be returned.
  for (const float d : {distance, distance * 0.5f}) {
    Vector3 p = corner + outward * d;
    util.GetClosestStandablePosition(p);
    if (!util.IsObstructed(p + up, target + up, kObstructionThreshold)) return p;
  }
  return std::nullopt;
}

}  // namespace

void Approach::Enter(State& state, int, ActionState& values) {
  UpdateApproachPosition(state, values, state.GetPosition(Position));
}

void Approach::UpdateApproachPosition(State& state, ActionState& values, Vector3 target) {
  // The direct route is written first, so it stands when there is no body or no cover yields a
  // side spot. Position records the planned target for the re-plan check in Update.
  values.Position = target;
  values.ApproachPosition = target;
  Actor* body = state.Actor();
  if (!body) return;
  AIUtil& util = AIUtil::Of(state.World());
  const float sideDistance = state.Dereference(CoverSideDistance).Float();
  // The first cover with a usable spot wins; hits are not ranked against each other.
  for (Holdout::Collider* hit : CoverHits(state.World(), target, kCoverAtTargetRadius)) {
    Cover* cover = CoverSearch::GetCover(&hit->gameObject());
    if (!cover || !cover->IsInFront(target, false)) continue;
    const bool left = OpenLeft(*cover), right = OpenRight(*cover);
    if (!left && !right) continue;

    const Vector3 l = cover->LeftCorner(0, 0), r = cover->RightCorner(0, 0);
    // Both routes are computed into the same state.Path, so the left length must be read before
    // the right route overwrites it.
    util.Path(state.Path, BodyPosition(*body), l);
    const float dl = util.DistanceOf(*state.Path);
    util.Path(state.Path, BodyPosition(*body), r);
    const float dr = util.DistanceOf(*state.Path);

    // With both sides open the shorter route wins, and a tie goes right. With one side open the
    // cover is used only if that corner is also strictly nearer: only left open with dl 6 and dr 4
    // skips the cover.
    bool goLeft;
    if (left && right)
      goLeft = dl < dr;
    else if (left && dl < dr)
      goLeft = true;
    else if (right && dl > dr)
      goLeft = false;
    else
      continue;

    const std::optional<Vector3> spot = goLeft ? SideSpot(util, l, cover->Left(), sideDistance, target)
                                               : SideSpot(util, r, cover->Right(), sideDistance, target);
    if (!spot) continue;
    values.ApproachCover = cover;
    values.ApproachPosition = *spot;
    return;
  }
}

AIResult Approach::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  const Vector3 target = state.GetPosition(Position);
  // Measured from the planned target, not last frame's, so slow drift adds up until it reaches the
  // limit. This runs before the distance below, which needs the new approach point.
  if (Vector3::Distance(target, values.Position) >= kReplanDistance) UpdateApproachPosition(state, values, target);

  const float d = Vector3::Distance(BodyPosition(*body), values.ApproachPosition);
  // The distance is to the current leg's goal, so the body also slows down near a side spot.
  const float speed = d <= state.Dereference(WalkDistance).Float() ? 0.5f : 1.0f;
  ApplyFacing(state, *body, Facing, body->MoveDirection());
  body->InputMoveTo(values.ApproachPosition, speed);

  // Only the direct leg can finish: a StopDistance of 1 finishes at 1.1. Reaching the side spot
  // clears the cover and aims at the target, and later updates walk the second leg.
  if (!values.ApproachCover) {
    if (d <= state.Dereference(StopDistance).Float() + kStopMargin) return AIResult::Finish();
  } else if (d <= kSideReached) {
    values.ApproachCover = nullptr;
    values.ApproachPosition = target;
  }
  return Continue();
}

FLINTMARCH_REGISTER_ATTACHMENT(Approach, [](auto& c) {
  c.Class(FolderAttribute{"Move"}, SuccessAttribute{"Done"}, AllowAimAndFireAttribute{true},
          AllowCrouchAttribute{true});
  PositionParam(c, "Position", &Approach::Position);
  c.Param("StopDistance", &Approach::StopDistance, ParamTypes::Float);
  c.Param("WalkDistance", &Approach::WalkDistance, ParamTypes::Float);
  c.Param("CoverSideDistance", &Approach::CoverSideDistance, ParamTypes::Float);
  FacingParam(c, &Approach::Facing);
})

}  // namespace Flintmarch::AI
