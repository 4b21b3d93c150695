/*
 * Steers where a body looks, aims or crouches by sending it input on each update. The three
 * turning actions differ only in how they derive a direction; TurnAlong then compares it with the
 * current look direction and either succeeds or asks for more turning. Nothing is stored between
 * updates, so a moving Position is followed.
 */
#include "ai/runtime/actions/turn_actions.h"

#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// Turned enough when the look direction is this close to the wanted one (dot product).
constexpr float kFacingDot = 0.99f;

AIResult TurnAlong(Actor& body, Vector3 direction) {
  const Vector3 look = Normalised(body.BodyLookTarget() - BodyPosition(body));
  if (Vector3::Dot(direction, look) > kFacingDot) return AIResult::Success();
  LookAlong(body, direction);
  return Continue();
}

template <class C>
void DescribeTurn(C& c) {
  c.Class(FolderAttribute{"Aim"}, SuccessAttribute{"Done"});
}

}  // namespace

AIResult Turn::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  return TurnAlong(*body, state.GetDirection(Direction));
}

AIResult TurnTowards::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  return TurnAlong(*body, Normalised(state.GetPosition(Position) - BodyPosition(*body)));
}

AIResult TurnFrom::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  return TurnAlong(*body, Normalised(BodyPosition(*body) - state.GetPosition(Position)));
}

AIResult Aim::Update(State& state, int, ActionState&) {
  // Without a body the input is skipped but the action goes on, whereas the turning actions fail.
  if (Actor* body = state.Actor()) body->InputAim(state.GetPosition(Target));
  return Continue();
}

AIResult Crouch::Update(State& state, int, ActionState&) {
  if (Actor* body = state.Actor()) body->InputCrouch();
  return Continue();
}

FLINTMARCH_REGISTER_ATTACHMENT(Turn, [](auto& c) {
  DescribeTurn(c);
  c.Param("Direction", &Turn::Direction, ParamTypes::Vector3, ParamTypes::RelativeDirection);
})

FLINTMARCH_REGISTER_ATTACHMENT(TurnTowards, [](auto& c) {
  DescribeTurn(c);
  PositionParam(c, "Position", &TurnTowards::Position);
})

FLINTMARCH_REGISTER_ATTACHMENT(TurnFrom, [](auto& c) {
  DescribeTurn(c);
  PositionParam(c, "Position", &TurnFrom::Position);
})

FLINTMARCH_REGISTER_ATTACHMENT(Aim, [](auto& c) {
  // No outcome is labelled, since Update always continues.
  c.Class(FolderAttribute{"Aim"});
  PositionParam(c, "Target", &Aim::Target);
})

FLINTMARCH_REGISTER_ATTACHMENT(Crouch, [](auto&) {})

}  // namespace Flintmarch::AI
