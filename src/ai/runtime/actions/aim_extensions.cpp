/*
 * Turns a node's parameters into aim or look input for the agent's body on each update. A
 * parameter is resolved through State every time, so a moving target is followed without any
 * stored data, and the extension scratch pad goes unused. AimExtension passes on the resolved
 * position itself; the three turning extensions build a point far out along a direction and pass
 * that as look input. Without a body they do nothing.
 */
#include "ai/runtime/actions/aim_extensions.h"

#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "engine/scene/transform.h"

namespace Flintmarch::AI {

namespace {
using Holdout::Vector3;

// Near-zero lengths give the zero vector instead of a division by almost nothing. The look point
// then falls on the body's own position.
Vector3 normalised(Vector3 v) {
  const float m = v.magnitude();
  return m > 0.00001f ? v / m : Vector3();
}

// How far ahead of the body a look direction is turned into a point.
constexpr float kLookDistance = 100.0f;
}  // namespace

void AimExtension::Update(State& state, int, ExtensionState&) {
  if (AI::Actor* body = state.Actor()) body->InputAim(state.GetPosition(Target));
}

void TurnExtension::Update(State& state, int, ExtensionState&) {
  AI::Actor* body = state.Actor();
  if (!body) return;
  // The resolved direction is scaled as it comes, without normalising, so the point is 100 units
  // away only for a unit direction.
  body->InputLook(body->transform().position() + state.GetDirection(Direction) * kLookDistance);
}

void TurnTowardsExtension::Update(State& state, int, ExtensionState&) {
  AI::Actor* body = state.Actor();
  if (!body) return;
  const Vector3 self = body->transform().position();
  // From the origin, a position at (3, 0, 4) gives direction (0.6, 0, 0.8) and look point (60, 0,
  // 80).
  body->InputLook(self + normalised(state.GetPosition(Position) - self) * kLookDistance);
}

void TurnFromExtension::Update(State& state, int, ExtensionState&) {
  AI::Actor* body = state.Actor();
  if (!body) return;
  const Vector3 self = body->transform().position();
  // The operands are swapped to face away: the same position now gives (-60, 0, -80).
  body->InputLook(self + normalised(self - state.GetPosition(Position)) * kLookDistance);
}

FLINTMARCH_REGISTER_ATTACHMENT(AimExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Aim});
  c.Param("Target", &AimExtension::Target, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
})

FLINTMARCH_REGISTER_ATTACHMENT(TurnExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Aim});
  // The default type agrees with the field's initial value, Forward.
  c.Param("Direction", &TurnExtension::Direction, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::RelativeDirection}, DefaultValueTypeAttribute{ValueType::RelativeDirection});
})

FLINTMARCH_REGISTER_ATTACHMENT(TurnTowardsExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Aim});
  c.Param("Position", &TurnTowardsExtension::Position, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
})

FLINTMARCH_REGISTER_ATTACHMENT(TurnFromExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Aim});
  c.Param("Position", &TurnFromExtension::Position, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
})

}  // namespace Flintmarch::AI
