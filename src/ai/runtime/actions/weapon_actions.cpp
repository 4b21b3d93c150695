/*
 * Turns weapon choices into equip requests to the agent's body, one attempt per update. The arm
 * actions prefer what is in hand and otherwise search the inventory, then report Finish once the
 * body confirms the weapon is ready. Each fails when the state has no actor. The registrations at
 * the end bind the parameters and name the success and failure results.
 */
#include "ai/runtime/actions/weapon_actions.h"

#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/weapon_description.h"

namespace Flintmarch::AI {

namespace {

bool HasGun(const WeaponDescription& w) { return w.Gun() != nullptr; }
bool IsGunOf(const WeaponDescription& w, WeaponType type) { return w.Gun() && w.Gun()->GetWeaponType() == type; }
bool HasMelee(const WeaponDescription& w) { return w.HasMelee(); }
bool IsMeleeOf(const WeaponDescription& w, WeaponType type) {
  // One matching hand is enough; each hand is tested for null because a melee weapon may fill just
  // one of them.
  return w.HasMelee() && ((w.LeftMelee() && w.LeftMelee()->GetWeaponType() == type) ||
                          (w.RightMelee() && w.RightMelee()->GetWeaponType() == type));
}

// The first inventory weapon `matches` accepts, or null.
template <class Matches>
const WeaponDescription* FirstInInventory(const Actor& body, Matches&& matches) {
  const ICharacterInventory* inventory = body.Inventory();
  // A body without an inventory is treated like an empty one, so callers see null in both cases.
  if (!inventory) return nullptr;
  for (const WeaponDescription& w : inventory->GetWeapons())
    if (matches(w)) return &w;
  return nullptr;
}

AIResult FinishWhenEquipped(const Actor& body) { return body.IsEquipped() ? AIResult::Finish() : Continue(); }

// Readies the current weapon when it is of the type; else the first of the
// type in the inventory; else (unless `only`) the first of the kind there,
// or the current weapon when it is of the kind.
template <class OfType, class OfKind>
AIResult Arm(Actor& body, WeaponType type, bool only, OfType&& ofType, OfKind&& ofKind) {
  const WeaponDescription current = body.Weapon();
  if (!ofType(current, type)) {
    const WeaponDescription* pick =
        FirstInInventory(body, [&](const WeaponDescription& w) { return ofType(w, type); });
    // This runs even when the current weapon is of the kind, so another gun in the inventory wins
    // over a wrong-type gun in hand.
    if (!pick && !only) pick = FirstInInventory(body, ofKind);
    if (pick) {
      body.InputEquip(*pick);
      return FinishWhenEquipped(body);
    }
    // Getting past this line takes a current weapon of the right kind and `only` unset. Wanting a
    // Rifle with another gun in hand and no guns in the inventory readies that gun, while
    // GivenTypeOnly makes it a failure.
    if (!ofKind(current) || only) return AIResult::Failure();
  }
  body.InputEquip();
  return FinishWhenEquipped(body);
}

template <class C>
void DescribeArm(C& c) {
  c.Class(FolderAttribute{"Weapon"}, SuccessAttribute{"Success"}, FailureAttribute{"Failure"});
}

}  // namespace

AIResult ArmGun::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  return Arm(*body, state.Dereference(Weapon).Weapon(), state.Dereference(GivenTypeOnly).Bool(), IsGunOf, HasGun);
}

AIResult ArmMelee::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  return Arm(*body, state.Dereference(Weapon).Weapon(), state.Dereference(GivenTypeOnly).Bool(), IsMeleeOf,
             HasMelee);
}

AIResult ArmAnyGun::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  if (HasGun(body->Weapon())) {
    body->InputEquip();
    return FinishWhenEquipped(*body);
  }
  const WeaponDescription* gun = FirstInInventory(*body, HasGun);
  if (!gun) return AIResult::Failure();
  body->InputEquip(*gun);
  // No equipped check is made for a newly picked gun. Finish can come only from a later update,
  // when the gun is the current weapon and the branch above asks the body.
  return Continue();
}

AIResult Disarm::Update(State& state, int, ActionState&) {
  Actor* body = state.Actor();
  if (!body) return AIResult::Failure();
  body->InputUnequip();
  return body->IsUnequipped() ? AIResult::Finish() : Continue();
}

FLINTMARCH_REGISTER_ATTACHMENT(ArmGun, [](auto& c) {
  DescribeArm(c);
  c.Class(AllowMoveAttribute{true}, AllowAimAttribute{true}, AllowCrouchAttribute{true});
  c.Param("Weapon", &ArmGun::Weapon, ParamTypes::Weapon);
  c.Param("GivenTypeOnly", &ArmGun::GivenTypeOnly, ParamTypes::Boolean);
})

FLINTMARCH_REGISTER_ATTACHMENT(ArmMelee, [](auto& c) {
  DescribeArm(c);
  c.Class(AllowMoveAttribute{true}, AllowAimAttribute{true}, AllowCrouchAttribute{true});
  c.Param("Weapon", &ArmMelee::Weapon, ParamTypes::Weapon);
  c.Param("GivenTypeOnly", &ArmMelee::GivenTypeOnly, ParamTypes::Boolean);
})

FLINTMARCH_REGISTER_ATTACHMENT(ArmAnyGun, [](auto& c) { DescribeArm(c); })

FLINTMARCH_REGISTER_ATTACHMENT(Disarm, [](auto& c) { c.Class(FolderAttribute{"Weapon"}, SuccessAttribute{"Done"}); })

}  // namespace Flintmarch::AI
