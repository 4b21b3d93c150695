/*
 * Turns AI parameters into one frame's movement input for the body. Each Update fetches the actor
 * from the shared State, resolves its parameters there, and then sends either a direction through
 * InputMovement or a destination through InputMoveTo. Nothing is kept between frames, so the
 * targets and speeds are looked up again on each call and no order of calls is needed. With no
 * actor the update does nothing, as an extension has no result with which to report failure. The
 * registrations at the end state which value types each parameter accepts.
 */
#include "ai/runtime/actions/move_extensions.h"

#include "ai/runtime/speed_factor.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "engine/scene/transform.h"

namespace Flintmarch::AI {

namespace {
using Holdout::Vector3;

// A vector of length 0.00001 or less becomes zero instead of being divided by its tiny length, so
// a body standing on its target gets a zero direction rather than NaN or infinity.
Vector3 normalised(Vector3 v) {
  const float m = v.magnitude();
  return m > 0.00001f ? v / m : Vector3();
}

float speedOf(State& state, const AI::Value& speed) { return SpeedFactor(state.Dereference(speed).Speed()); }
}  // namespace

// Picks at most one input per frame from the distance to the target. With the default limits of 1,
// 2.5 and 6, a distance of 7 charges, 4 follows, 2 sends nothing and 0.5 backs away. The
// comparisons are strict, so exactly 6 still follows, and exactly 2.5 or 1 rests.
void MaintainDistanceExtension::Update(State& state, int, ExtensionState&) {
  AI::Actor* body = state.Actor();
  if (!body) return;
  const Vector3 target = state.GetPosition(Position);
  const Vector3 delta = target - body->transform().position();
  const float d = delta.magnitude();
  // The charge test must come before the follow test: with the default limits a distance beyond
  // ChargeDistance also exceeds MaxDistance, so the other order would never reach the charge
  // speed.
  if (d > state.Dereference(ChargeDistance).Float()) {
    body->InputMoveTo(target, speedOf(state, ChargeSpeed));
  } else if (d > state.Dereference(MaxDistance).Float()) {
    body->InputMoveTo(target, speedOf(state, FollowSpeed));
  } else if (d < state.Dereference(MinDistance).Float()) {
    // Straight away from the target; on the target itself there is no away.
    const Vector3 away = d > 0.0f ? -delta / d : Vector3();
    // With the body at the origin and the target at x = 0.5, delta is (0.5, 0, 0), d is 0.5 and
    // away becomes (-1, 0, 0).
    body->InputMovement(CharacterMovement(away, speedOf(state, AvoidSpeed), 0.0f, false));
  }
}

void MoveExtension::Update(State& state, int, ExtensionState&) {
  if (AI::Actor* body = state.Actor())
    body->InputMovement(CharacterMovement(state.GetDirection(Direction), speedOf(state, Speed), 0.0f, false));
}

void MoveToExtension::Update(State& state, int, ExtensionState&) {
  if (AI::Actor* body = state.Actor()) body->InputMoveTo(state.GetPosition(Position), speedOf(state, Speed));
}

// The direction is worked out from the body's current position on each call, so the body keeps
// turning away as it or the target moves. There is no distance limit.
void MoveFromExtension::Update(State& state, int, ExtensionState&) {
  AI::Actor* body = state.Actor();
  if (!body) return;
  const Vector3 away = normalised(body->transform().position() - state.GetPosition(Position));
  body->InputMovement(CharacterMovement(away, speedOf(state, Speed), 0.0f, false));
}

void MoveTowardsExtension::Update(State& state, int, ExtensionState&) {
  AI::Actor* body = state.Actor();
  if (!body) return;
  // Reads the vector straight from the resolved value instead of going through GetPosition, so
  // this extension works on points and not on scene objects.
  const Vector3 toward = normalised(state.Dereference(Position).Vector - body->transform().position());
  body->InputMovement(CharacterMovement(toward, speedOf(state, Speed), 0.0f, false));
}

FLINTMARCH_REGISTER_ATTACHMENT(MaintainDistanceExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Move});
  // Accepts an object as well as a point because Update resolves the parameter with GetPosition.
  // The default type matches the member's initial value in the header.
  c.Param("Position", &MaintainDistanceExtension::Position, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
  c.Param("MinDistance", &MaintainDistanceExtension::MinDistance, ValueTypeAttribute{ValueType::Float});
  c.Param("MaxDistance", &MaintainDistanceExtension::MaxDistance, ValueTypeAttribute{ValueType::Float});
  c.Param("ChargeDistance", &MaintainDistanceExtension::ChargeDistance, ValueTypeAttribute{ValueType::Float});
  c.Param("AvoidSpeed", &MaintainDistanceExtension::AvoidSpeed, ValueTypeAttribute{ValueType::Speed});
  c.Param("FollowSpeed", &MaintainDistanceExtension::FollowSpeed, ValueTypeAttribute{ValueType::Speed});
  c.Param("ChargeSpeed", &MaintainDistanceExtension::ChargeSpeed, ValueTypeAttribute{ValueType::Speed});
})

FLINTMARCH_REGISTER_ATTACHMENT(MoveExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Move});
  c.Param("Direction", &MoveExtension::Direction, ValueTypeAttribute{ValueType::RelativeDirection},
          ValueTypeAttribute{ValueType::Vector3}, DefaultValueTypeAttribute{ValueType::RelativeDirection});
  c.Param("Speed", &MoveExtension::Speed, ValueTypeAttribute{ValueType::Speed});
})

FLINTMARCH_REGISTER_ATTACHMENT(MoveToExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Move});
  c.Param("Position", &MoveToExtension::Position, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
  c.Param("Speed", &MoveToExtension::Speed, ValueTypeAttribute{ValueType::Speed});
})

FLINTMARCH_REGISTER_ATTACHMENT(MoveFromExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Move});
  c.Param("Position", &MoveFromExtension::Position, ValueTypeAttribute{ValueType::SceneObject},
          ValueTypeAttribute{ValueType::Vector3}, DefaultValueTypeAttribute{ValueType::Vector3});
  c.Param("Speed", &MoveFromExtension::Speed, ValueTypeAttribute{ValueType::Speed});
})

FLINTMARCH_REGISTER_ATTACHMENT(MoveTowardsExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Move});
  // Vector3 is the one type accepted here, in step with Update reading the value's Vector
  // directly. Accepting scene objects would also mean changing that read.
  c.Param("Position", &MoveTowardsExtension::Position, ValueTypeAttribute{ValueType::Vector3});
  c.Param("Speed", &MoveTowardsExtension::Speed, ValueTypeAttribute{ValueType::Speed});
})

}  // namespace Flintmarch::AI
