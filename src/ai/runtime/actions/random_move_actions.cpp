/*
 * Sends the body to a random reachable spot. FindNew draws points around the body, drops those
 * that fail its tests and stores the first that passes in values.Position; Update then walks there
 * until arrival. That field must be filled before the walk begins, and it stays fixed during the
 * walk. One action searches in Enter and, if nothing fits, settles for the body's own position;
 * the other searches in its first Update so that it can report failure.
 */
#include "ai/runtime/actions/random_move_actions.h"

#include <algorithm>

#include "ai/runtime/action_state.h"
#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/speed_factor.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/util.h"
#include "engine/math/random.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// Bounds the work of one search: after 32 rejected points FindNew gives up, even if a suitable
// spot exists that the draws missed.
constexpr int kAttempts = 32;
constexpr float kSightHeight = 2.0f;
constexpr float kObstructionThreshold = 0.4f;
// An avoid range of 0.01 or less turns the check for nearby actors off, so 0 means no avoidance.
constexpr float kMinAvoidRange = 0.01f;

// A point at a random whole-degree angle and a random distance in [min, max] around `center`.
Vector3 RandomAround(State& state, Vector3 center, float minDistance, float maxDistance) {
  const int angle = state.World().random().Range(0, 360);
  const float r = state.RandomRange(minDistance, maxDistance);
  return center + Util::HorizontalVector(static_cast<float>(angle)) * r;
}

// Walks to the chosen destination, facing as asked; done on arrival.
AIResult WalkToDestination(State& state, Actor& body, const ActionState& values, const AI::Value& speed,
                           const AI::Value& facing) {
  ApplyFacing(state, body, facing, body.MoveDirection());
  // Position holds the destination here, not the last body position as in the distance-based
  // movement actions. It is not recomputed, so the body keeps its goal even if the sight point or
  // threat moves, while the speed is resolved again each frame.
  body.InputMoveTo(values.Position, SpeedFactor(state.Dereference(speed).Speed()));
  return HasArrived(BodyPosition(body), values.Position) ? AIResult::Finish() : Continue();
}

}  // namespace

bool MoveToRandomAgainst::FindNew(State& state, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return false;
  const float minDistance = state.Dereference(MinDistance).Float();
  const float maxDistance = state.Dereference(MaxDistance).Float();
  const float avoidRange = state.Dereference(AvoidRange).Float();
  const Vector3 sight = state.GetPosition(SightGround);
  const bool maintainSight = state.Dereference(MaintainSight).Bool();
  const float sightDistance = state.Dereference(SightDistance).Float();
  AIUtil& util = AIUtil::Of(state.World());
  const Vector3 origin = BodyPosition(*body);
  const Vector3 up(0, kSightHeight, 0);
  // The fallback for a failed search: the destination is where the body already stands, so Update
  // has a valid goal near at hand and not a leftover one.
  values.Position = origin;

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Vector3 p = RandomAround(state, origin, minDistance, maxDistance);
    // A plain distance test comes first, so that points out of range skip the world queries below.
    // It is strict: with SightDistance 10, a point exactly 10 away is rejected. It measures the
    // point as drawn, before the standable-position query.
    if (maintainSight && !(Vector3::Distance(p, sight) < sightDistance)) continue;
    if (!util.GetClosestStandablePosition(p)) continue;
    // Both ends are raised by 2 so that the line is tested above the ground points and not along
    // the ground itself. This and the distance test apply only when MaintainSight is on.
    if (maintainSight && util.IsObstructed(p + up, sight + up, kObstructionThreshold)) continue;
    if (avoidRange > kMinAvoidRange && util.FindActors(p, avoidRange, body) > 0) continue;
    // Reachability is asked last, only for points that passed the other tests. The first success
    // ends the search, so the result is a suitable point and not the best of the 32.
    if (body->CanMoveTo(p)) {
      values.Position = p;
      return true;
    }
  }
  return false;
}

// The result of the search is dropped because Enter cannot report failure; the fallback stored by
// FindNew covers that case.
void MoveToRandomAgainst::Enter(State& state, int, ActionState& values) { FindNew(state, values); }

AIResult MoveToRandomAgainst::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  return WalkToDestination(state, *body, values, Speed, Facing);
}

bool MoveToRandomFrom::FindNew(State& state, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return false;
  const Vector3 threat = state.GetPosition(Target);
  const float minDistance = state.Dereference(MinDistance).Float();
  const float maxDistance = state.Dereference(MaxDistance).Float();
  AIUtil& util = AIUtil::Of(state.World());
  const Vector3 origin = BodyPosition(*body);
  values.Position = origin;
  // Never ask the path to keep farther from the threat than the body already is.
  const float keep = std::min(minDistance, Vector3::Distance(origin, threat));

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Points are drawn around the body and not around the threat, so MinDistance and MaxDistance
    // measure how far it walks. Clearance from the threat comes from the path test below.
    Vector3 p = RandomAround(state, origin, minDistance, maxDistance);
    if (!util.GetClosestStandablePosition(p)) continue;
    if (body->CanMoveToAvoiding(p, threat, keep)) {
      values.Position = p;
      return true;
    }
  }
  return false;
}

AIResult MoveToRandomFrom::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  // The search runs once, in the first Update, because Update can return Failure where Enter
  // cannot. The flag is set only after a success, so a failed search is never mistaken for a
  // chosen destination, and later frames go straight to walking.
  if (!values.HasStarted) {
    if (!FindNew(state, values)) return AIResult::Failure();
    values.HasStarted = true;
  }
  return WalkToDestination(state, *body, values, Speed, Facing);
}

FLINTMARCH_REGISTER_ATTACHMENT(MoveToRandomAgainst, [](auto& c) {
  c.Class(FolderAttribute{"Move"}, SuccessAttribute{"Done"}, AllowAimAndFireAttribute{true},
          AllowCrouchAttribute{true});
  PositionParam(c, "SightGround", &MoveToRandomAgainst::SightGround);
  c.Param("MaintainSight", &MoveToRandomAgainst::MaintainSight, ParamTypes::Boolean);
  c.Param("SightDistance", &MoveToRandomAgainst::SightDistance, ParamTypes::Float);
  c.Param("MinDistance", &MoveToRandomAgainst::MinDistance, ParamTypes::Float);
  c.Param("MaxDistance", &MoveToRandomAgainst::MaxDistance, ParamTypes::Float);
  c.Param("AvoidRange", &MoveToRandomAgainst::AvoidRange, ParamTypes::Float);
  c.Param("Speed", &MoveToRandomAgainst::Speed, ParamTypes::Speed);
  FacingParam(c, &MoveToRandomAgainst::Facing);
})

FLINTMARCH_REGISTER_ATTACHMENT(MoveToRandomFrom, [](auto& c) {
  // Lists a failure label, unlike the action above, because an unsuccessful search ends this
  // action with Failure.
  c.Class(FolderAttribute{"Move"}, SuccessAttribute{"Done"}, FailureAttribute{"Failure"},
          AllowAimAndFireAttribute{true}, AllowCrouchAttribute{true});
  c.Param("Target", &MoveToRandomFrom::Target, ParamTypes::SceneObject, ParamTypes::Vector3);
  c.Param("MinDistance", &MoveToRandomFrom::MinDistance, ParamTypes::Float);
  c.Param("MaxDistance", &MoveToRandomFrom::MaxDistance, ParamTypes::Float);
  c.Param("Speed", &MoveToRandomFrom::Speed, ParamTypes::Speed);
  FacingParam(c, &MoveToRandomFrom::Facing);
})

}  // namespace Flintmarch::AI
