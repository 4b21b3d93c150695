/*
 * Walks the body round its route without end, as a small state machine in ActionState: Index is
 * the waypoint being headed for or paused at, and IsWaiting tells the two apart. Enter clears
 * both, the first update picks the nearest waypoint, and later ones step through the list and wrap
 * at its end.
 */
#include "ai/runtime/actions/follow_waypoints.h"

#include "ai/runtime/action_state.h"
#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/waypoints.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// [m] a waypoint is reached this close.
constexpr float kReached = 0.65f;
// [s] shorter pauses are walked through.
constexpr float kShortestPause = 1.0f / 60.0f;

// Needs at least one point, which Update checks beforehand. Of equally near points the one with
// the lowest index wins.
int Nearest(const std::vector<Waypoint>& points, Vector3 at) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(points.size()); ++i)
    if (Vector3::Distance(points[static_cast<std::size_t>(i)].Position, at) <
        Vector3::Distance(points[static_cast<std::size_t>(best)].Position, at))
      best = i;
  return best;
}

}  // namespace

void FollowWaypoints::Enter(State&, int, ActionState& values) {
  // An index of -1 lies outside the route and makes the next update choose a waypoint.
  values.Index = -1;
  values.IsWaiting = false;
}

AIResult FollowWaypoints::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  // Looked up once and then kept in the action's state, which saves a component search per frame.
  if (!values.Waypoints) values.Waypoints = body->GetComponent<Waypoints>();
  const auto* route = static_cast<const Waypoints*>(values.Waypoints.Get());
  if (!route || route->Points.empty()) return AIResult::Failure();
  const std::vector<Waypoint>& points = route->Points;
  const int count = static_cast<int>(points.size());
  const auto at = [&](int i) -> const Waypoint& { return points[static_cast<std::size_t>(i)]; };
  // Also catches an index beyond the end of a route that now has fewer points; the body then
  // starts again from the nearest one.
  const bool inRoute = values.Index >= 0 && values.Index < count;
  if (!inRoute) values.IsWaiting = false;

  if (values.IsWaiting) {
    values.Time += state.DeltaTime();
    if (at(values.Index).Pause > values.Time) return Continue();
    values.Index = (values.Index + 1) % count;
    values.IsWaiting = false;
    values.Time = 0.0f;
    return Continue();
  }

  const Vector3 position = BodyPosition(*body);
  if (!inRoute) values.Index = Nearest(points, position);
  if (Vector3::Distance(position, at(values.Index).Position) < kReached) {
    // A lone waypoint leads to waiting whatever its pause, since there is no other to walk to.
    // With more, a pause of 0.01 s is skipped and one of 0.02 s is kept.
    if (count == 1 || at(values.Index).Pause > kShortestPause) {
      values.IsWaiting = true;
      return Continue();
    }
    // Falls through to the movement below, so the body heads for the next waypoint without a stop.
    values.Index = (values.Index + 1) % count;
  }

  const Waypoint& next = at(values.Index);
  Vector3 direction = next.Position - position;
  // Flattened for the facing only, so slopes don't tilt the look; the move still uses the full
  // position.
  direction.y = 0.0f;
  ApplyFacing(state, *body, Facing, Normalised(direction));
  body->InputMoveTo(next.Position, next.Run ? 1.0f : 0.5f);
  return Continue();
}

FLINTMARCH_REGISTER_ATTACHMENT(FollowWaypoints, [](auto& c) {
  c.Class(FolderAttribute{"Complex"}, FailureAttribute{"None"}, AllowAimAndFireAttribute{true},
          AllowCrouchAttribute{true});
  c.Param("Facing", &FollowWaypoints::Facing, ParamTypes::Facing, ParamTypes::RelativeDirection,
          ParamTypes::SceneObject, ParamTypes::Vector3);
})

}  // namespace Flintmarch::AI
