/*
 * Asks the body to crouch on every update, keeping no state of its own; without a body it does
 * nothing.
 */
#include "ai/runtime/actions/crouch_extension.h"

#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"

namespace Flintmarch::AI {

void CrouchExtension::Update(State& state, int, ExtensionState&) {
  if (AI::Actor* body = state.Actor()) body->InputCrouch();
}

FLINTMARCH_REGISTER_ATTACHMENT(CrouchExtension, [](auto& c) { c.Class(ExtensionAttribute{ExtensionClass::Crouch}); })

}  // namespace Flintmarch::AI
