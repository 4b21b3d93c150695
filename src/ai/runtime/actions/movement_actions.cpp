/*
 * Runs the movement actions frame by frame: Update sends the body a facing and a movement input,
 * then reports whether the action goes on, finishes or fails. The actions with a Distance share
 * SteerFor, which keeps the last body position and the progress so far in the ActionState; their
 * Enter must therefore store the starting position before the first Update. The others judge each
 * frame from current positions alone. Parameters are resolved again on each Update, so a moving
 * target is tracked, and a missing actor makes Update fail.
 */
#include "ai/runtime/actions/movement_actions.h"

#include "ai/runtime/action_state.h"
#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/speed_factor.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

float Factor(State& state, const AI::Value& speed) { return SpeedFactor(state.Dereference(speed).Speed()); }

// Steers along `direction` for this frame, counting the progress made along
// it since the last frame into values.Covered; done once `distance` is made good.
AIResult SteerFor(State& state, Actor& body, ActionState& values, Vector3 direction, float speed, float distance,
                  const AI::Value& facing) {
  // Progress is the part of the last displacement that lies along the current direction. Steering
  // along (0, 0, 1), a step from z = 3.0 to z = 3.2 adds 0.2; sliding sideways adds nothing and
  // being pushed back subtracts, so Distance means ground gained and not path length.
  const Vector3 at = BodyPosition(body);
  values.Covered += Vector3::Dot(direction, at - values.Position);
  // Must follow the Dot above, which needs the previous position. Without this store each frame
  // would add the whole displacement since Enter again.
  values.Position = at;
  ApplyFacing(state, body, facing, direction);
  body.InputMovement(CharacterMovement(direction, speed, 0.0f, false));
  // The movement input has already been sent by now, so the frame that finishes the action still
  // steers the body.
  return values.Covered >= distance ? AIResult::Finish() : Continue();
}

// Gives SteerFor its starting point. If Position still held the world origin, a body at x = 10
// moving along +x would be credited with 10 on its first frame and finish at once. Without an
// actor nothing is stored, and Update fails for as long as there is none.
void RememberBodyPosition(State& state, ActionState& values) {
  if (Actor* body = state.Actor()) values.Position = BodyPosition(*body);
}

const SuccessAttribute kDone{"Done"};

// A template because the registration lambdas take their describer as auto&, so its type is named
// nowhere here. It holds the class attributes the movement actions have in common.
template <class C>
void DescribeMove(C& c) {
  c.Class(FolderAttribute{"Move"}, AllowAimAndFireAttribute{true}, AllowCrouchAttribute{true});
}

}  // namespace

void Move::Enter(State& state, int, ActionState& values) { RememberBodyPosition(state, values); }

AIResult Move::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  return SteerFor(state, *body, values, state.GetDirection(Direction), Factor(state, Speed),
                  state.Dereference(Distance).Float(), Facing);
}

void MoveTowards::Enter(State& state, int, ActionState& values) { RememberBodyPosition(state, values); }

AIResult MoveTowards::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  // Aimed afresh each frame, so the heading follows a moving target. The action ends on ground
  // gained and not on arrival: with Distance 1 and a target 10 away, it stops about 9 short.
  const Vector3 direction = Normalised(state.GetPosition(Position) - BodyPosition(*body));
  return SteerFor(state, *body, values, direction, Factor(state, Speed), state.Dereference(Distance).Float(),
                  Facing);
}

AIResult MoveFrom::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  const Vector3 direction = Normalised(BodyPosition(*body) - state.GetPosition(Position));
  ApplyFacing(state, *body, Facing, direction);
  body->InputMovement(CharacterMovement(direction, Factor(state, Speed), 0.0f, false));
  return Continue();
}

// Needs no Enter, since completion depends on where the body is now and not on accumulated
// progress.
AIResult MoveTo::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  // Held in a local so that the path request and the arrival test below use the same point, even
  // when Position refers to a moving object.
  const Vector3 destination = state.GetPosition(Position);
  ApplyFacing(state, *body, Facing, body->MoveDirection());
  body->InputMoveTo(destination, Factor(state, Speed));
  return HasArrived(BodyPosition(*body), destination) ? AIResult::Finish() : Continue();
}

void MoveDistanceFrom::Enter(State& state, int, ActionState& values) { RememberBodyPosition(state, values); }

AIResult MoveDistanceFrom::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  // Distance is the ground gained away from the point, not the final separation: starting 4 away
  // from a still point with Distance 1, the action ends about 5 away.
  const Vector3 direction = Normalised(BodyPosition(*body) - state.GetPosition(Position));
  return SteerFor(state, *body, values, direction, Factor(state, Speed), state.Dereference(Distance).Float(),
                  Facing);
}

void MaintainDistance::Enter(State& state, int, ActionState& values) { RememberBodyPosition(state, values); }

AIResult MaintainDistance::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  const Vector3 target = state.GetPosition(Position);
  // Applied before the band is chosen, so the body keeps its facing even in the resting band,
  // where no movement input is sent.
  ApplyFacing(state, *body, Facing, body->MoveDirection());
  const Vector3 away = BodyPosition(*body) - target;
  const float d = away.magnitude();
  // The farthest band is tested first because it lies inside the follow condition. With the
  // defaults, 7 charges, 4 follows, 2 rests and 0.5 backs off; a distance equal to a limit falls
  // to the calmer side. At distance 0 the avoid direction is zero, which also avoids dividing by
  // zero.
  if (d > state.Dereference(ChargeDistance).Float())
    body->InputMoveTo(target, Factor(state, ChargeSpeed));
  else if (d > state.Dereference(MaxDistance).Float())
    body->InputMoveTo(target, Factor(state, FollowSpeed));
  else if (d < state.Dereference(MinDistance).Float())
    body->InputMovement(CharacterMovement(d > 0.0f ? away / d : Vector3::zero(), Factor(state, AvoidSpeed), 0.0f, false));
  return Continue();
}

FLINTMARCH_REGISTER_ATTACHMENT(Move, [](auto& c) {
  DescribeMove(c);
  c.Class(kDone);
  c.Param("Direction", &Move::Direction, ParamTypes::Vector3, ParamTypes::RelativeDirection);
  c.Param("Speed", &Move::Speed, ParamTypes::Speed);
  c.Param("Distance", &Move::Distance, ParamTypes::Float);
  FacingParam(c, &Move::Facing);
})

FLINTMARCH_REGISTER_ATTACHMENT(MoveTowards, [](auto& c) {
  DescribeMove(c);
  c.Class(kDone);
  PositionParam(c, "Position", &MoveTowards::Position);
  c.Param("Speed", &MoveTowards::Speed, ParamTypes::Speed);
  c.Param("Distance", &MoveTowards::Distance, ParamTypes::Float);
  FacingParam(c, &MoveTowards::Facing);
})

FLINTMARCH_REGISTER_ATTACHMENT(MoveFrom, [](auto& c) {
  DescribeMove(c);
  c.Class(kDone);
  PositionParam(c, "Position", &MoveFrom::Position);
  c.Param("Speed", &MoveFrom::Speed, ParamTypes::Speed);
  FacingParam(c, &MoveFrom::Facing);
})

FLINTMARCH_REGISTER_ATTACHMENT(MoveTo, [](auto& c) {
  DescribeMove(c);
  c.Class(kDone);
  PositionParam(c, "Position", &MoveTo::Position);
  c.Param("Speed", &MoveTo::Speed, ParamTypes::Speed);
  FacingParam(c, &MoveTo::Facing);
})

FLINTMARCH_REGISTER_ATTACHMENT(MoveDistanceFrom, [](auto& c) {
  DescribeMove(c);
  c.Class(kDone);
  PositionParam(c, "Position", &MoveDistanceFrom::Position);
  c.Param("Speed", &MoveDistanceFrom::Speed, ParamTypes::Speed);
  c.Param("Distance", &MoveDistanceFrom::Distance, ParamTypes::Float);
  FacingParam(c, &MoveDistanceFrom::Facing);
})

FLINTMARCH_REGISTER_ATTACHMENT(MaintainDistance, [](auto& c) {
  // No success label is added, as Update returns only Continue or Failure.
  DescribeMove(c);
  PositionParam(c, "Position", &MaintainDistance::Position);
  c.Param("MinDistance", &MaintainDistance::MinDistance, ParamTypes::Float);
  c.Param("MaxDistance", &MaintainDistance::MaxDistance, ParamTypes::Float);
  c.Param("ChargeDistance", &MaintainDistance::ChargeDistance, ParamTypes::Float);
  c.Param("AvoidSpeed", &MaintainDistance::AvoidSpeed, ParamTypes::Speed);
  c.Param("FollowSpeed", &MaintainDistance::FollowSpeed, ParamTypes::Speed);
  c.Param("ChargeSpeed", &MaintainDistance::ChargeSpeed, ParamTypes::Speed);
  FacingParam(c, &MaintainDistance::Facing);
})

}  // namespace Flintmarch::AI
