/*
 * Weapon behaviour that runs as extensions, so the updates return no result and simply do nothing
 * when the body or a fitting weapon is missing. Each update first makes sure the weapon is
 * equipped, requesting that and nothing else until it is, and only then fires, strikes or blocks.
 * Only the burst cycle keeps state between updates.
 */
#include "ai/runtime/actions/fire_extensions.h"

#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"

namespace Flintmarch::AI {

void FireExtension::Update(State& state, int, ExtensionState&) {
  AI::Actor* body = state.Actor();
  if (!body || !body->Weapon().Gun()) return;
  if (body->IsEquipped())
    body->InputFireAvoidFriendly(state.GetPosition(Target));
  else
    body->InputEquip();
}

// The pause/burst cycle of the BurstFire action on the extension's own
// state: Count counts phases (even: pause, odd: burst), Time the seconds in
// the current phase. It never ends.
void BurstFireExtension::Update(State& state, int, ExtensionState& values) {
  AI::Actor* body = state.Actor();
  if (!body) return;
  const IGun* gun = body->Weapon().Gun();
  if (!gun) return;
  // Returning here keeps Time and Count as they are, so the cycle stands still until the gun is
  // equipped.
  if (!body->IsEquipped()) {
    body->InputEquip();
    return;
  }
  const Holdout::Vector3 target = state.GetPosition(Target);
  // Aims during pauses as well, so the body is already on the target when a burst begins.
  body->InputAim(target);
  values.Time += state.DeltaTime();
  const int loaded = gun->GetLoadedBulletsLeft();
  if (values.Count % 2 == 0) {
    if (loaded == 0 && !body->IsReloading()) body->InputReload();
    // The comparison is strict: with Wait at 0.25 and frames of 0.1 s, the pause ends on the third
    // update, at 0.3. A running reload holds it open for longer.
    if (values.Time > state.Dereference(Wait).Float() && !body->IsReloading()) {
      values.Time = 0.0f;
      ++values.Count;
    }
  } else if (loaded > 0) {
    if (values.Time > state.Dereference(Duration).Float()) {
      values.Time = 0.0f;
      ++values.Count;
    }
    body->InputFireAvoidFriendly(target);
  } else {
    // A dry magazine moves on to the pause, where the reload is requested. Time carries over, so
    // that pause may be shorter than Wait.
    ++values.Count;
  }
}

void BlockExtension::Update(State& state, int, ExtensionState&) {
  AI::Actor* body = state.Actor();
  if (!body || !body->Weapon().HasMelee()) return;
  if (body->IsEquipped())
    body->InputBlock();
  else
    body->InputEquip();
}

void HitExtension::Update(State& state, int, ExtensionState&) {
  AI::Actor* body = state.Actor();
  if (!body || !body->Weapon().HasMelee()) return;
  if (body->IsEquipped())
    body->InputMelee();
  else
    body->InputEquip();
}

FLINTMARCH_REGISTER_ATTACHMENT(FireExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::AimAndFire});
  c.Param("Target", &FireExtension::Target, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
})

FLINTMARCH_REGISTER_ATTACHMENT(BurstFireExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::AimAndFire});
  c.Param("Target", &BurstFireExtension::Target, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
  c.Param("Wait", &BurstFireExtension::Wait, ValueTypeAttribute{ValueType::Float});
  c.Param("Duration", &BurstFireExtension::Duration, ValueTypeAttribute{ValueType::Float});
})

FLINTMARCH_REGISTER_ATTACHMENT(BlockExtension, [](auto& c) { c.Class(ExtensionAttribute{ExtensionClass::Fire}); })

FLINTMARCH_REGISTER_ATTACHMENT(HitExtension, [](auto& c) { c.Class(ExtensionAttribute{ExtensionClass::Fire}); })

}  // namespace Flintmarch::AI
