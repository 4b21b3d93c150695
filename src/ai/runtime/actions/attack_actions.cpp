/*
 * Per-frame updates for the weapon actions, which turn a node's settings into input requests on
 * the body and a result for the caller. An unfinished update returns Continue(), so the action
 * runs again next frame and renews its requests. Loaded bullets and reloading are read back from
 * the body and its gun and not tracked here. What must last between frames, the burst phase with
 * its clock and the begun throw, sits in ActionState.
 */
#include "ai/runtime/actions/attack_actions.h"

#include "ai/runtime/action_state.h"
#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/weapon_description.h"

namespace Flintmarch::AI {

AIResult BurstFire::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  body->InputAim(state.GetPosition(Target));
  const IGun* gun = body->Weapon().Gun();
  // An empty magazine alone is no failure: the action gives up only when nothing can be loaded
  // either and no reload is under way.
  if (!gun || (gun->GetLoadedBulletsLeft() == 0 && !gun->CanLoad() && !body->IsReloading()))
    return AIResult::Failure();

  values.Time += state.DeltaTime();
  const int loaded = gun->GetLoadedBulletsLeft();
  // Even phases pause (and reload), odd phases fire.
  if (values.Count % 2 == 0) {
    if (loaded == 0 && !body->IsReloading()) body->InputReload();
    // Both conditions must hold, so a reload that takes longer than Wait stretches the pause until
    // it is over.
    if (values.Time > state.Dereference(Wait).Float() && !body->IsReloading()) {
      values.Time = 0.0f;
      ++values.Count;
    }
  } else if (loaded > 0) {
    if (values.Time > state.Dereference(Duration).Float()) {
      values.Time = 0.0f;
      ++values.Count;
    }
    // Also reached on the frame that closes the burst, so that frame still fires. InputAim above
    // has already passed on the target.
    body->InputFireAvoidFriendly();
  } else {
    // An empty magazine ends the burst early, and it still counts as one. Time is not reset here,
    // so the seconds already spent count towards the following pause.
    ++values.Count;
  }
  // Integer division turns phases into whole bursts. With Count at 3, phase 7 gives 7 / 2 = 3 and
  // the action goes on; phase 8 gives 4, so it finishes after four bursts.
  return state.Dereference(Count).Float() < static_cast<float>(values.Count / 2) ? AIResult::Finish() : Continue();
}

AIResult Fire::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  const IGun* gun = body ? body->Weapon().Gun() : nullptr;
  if (!gun) return AIResult::Failure();
  if (gun->GetLoadedBulletsLeft() == 0 && !body->IsReloading()) {
    if (!state.Dereference(AutoReload).Bool()) return AIResult::Failure();
    body->InputReload();
  }
  // IsReloading is asked again because the request just above may have changed it; no shot is
  // requested during a reload.
  if (!body->IsReloading()) body->InputFireAvoidFriendly(state.GetPosition(Target));
  return Continue();
}

AIResult Reload::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  const IGun* gun = body ? body->Weapon().Gun() : nullptr;
  if (!gun) return AIResult::Failure();
  // A magazine that still holds a bullet is left alone and leads straight to Success. For an empty
  // one the request must show in IsReloading within this same call, or the last line returns
  // Failure.
  if (gun->GetLoadedBulletsLeft() == 0 && !body->IsReloading()) body->InputReload();
  if (body->IsReloading()) return Continue();
  return gun->GetLoadedBulletsLeft() >= 1 ? AIResult::Success() : AIResult::Failure();
}

AIResult ThrowGrenade::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  // The flag makes the request go out once. Returning right after it leaves the first look at the
  // body's own IsThrowing to the next update, where false means the throw is over.
  if (!values.IsThrowing) {
    body->InputThrowGrenade(state.GetPosition(Target));
    values.IsThrowing = true;
    return Continue();
  }
  return body->IsThrowing() ? Continue() : AIResult::Success();
}

AIResult Hit::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body || !body->Weapon().HasMelee()) return AIResult::Failure();
  body->InputMelee();
  return Continue();
}

AIResult Block::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body || !body->Weapon().HasMelee()) return AIResult::Failure();
  body->InputBlock();
  return Continue();
}

FLINTMARCH_REGISTER_ATTACHMENT(BurstFire, [](auto& c) {
  c.Class(FolderAttribute{"Attack"}, SuccessAttribute{"Done"}, FailureAttribute{"Can't"}, AllowMoveAttribute{true},
          AllowCrouchAttribute{true});
  PositionParam(c, "Target", &BurstFire::Target);
  c.Param("Count", &BurstFire::Count, ParamTypes::Float);
  c.Param("Wait", &BurstFire::Wait, ParamTypes::Float);
  c.Param("Duration", &BurstFire::Duration, ParamTypes::Float);
})

FLINTMARCH_REGISTER_ATTACHMENT(Fire, [](auto& c) {
  c.Class(FolderAttribute{"Attack"}, FailureAttribute{"Can't"}, AllowMoveAttribute{true}, AllowCrouchAttribute{true});
  PositionParam(c, "Target", &Fire::Target);
  c.Param("AutoReload", &Fire::AutoReload, ParamTypes::Boolean);
})

FLINTMARCH_REGISTER_ATTACHMENT(Reload, [](auto& c) {
  c.Class(FolderAttribute{"Attack"}, SuccessAttribute{"Done"}, FailureAttribute{"Can't"}, AllowMoveAttribute{true},
          AllowAimAttribute{true}, AllowCrouchAttribute{true});
})

FLINTMARCH_REGISTER_ATTACHMENT(ThrowGrenade, [](auto& c) {
  c.Class(FolderAttribute{"Attack"}, SuccessAttribute{"Attack"});
  PositionParam(c, "Target", &ThrowGrenade::Target);
})

FLINTMARCH_REGISTER_ATTACHMENT(Hit, [](auto& c) {
  c.Class(FolderAttribute{"Melee"}, FailureAttribute{"Can't"}, AllowMoveAttribute{true});
})

FLINTMARCH_REGISTER_ATTACHMENT(Block, [](auto& c) {
  c.Class(FolderAttribute{"Melee"}, FailureAttribute{"Can't"}, AllowMoveAttribute{true});
})

}  // namespace Flintmarch::AI
