/*
 * Answers questions about a scene object, the agent's animator and its weapons. The evaluations
 * resolve their parameters through the State, look up the object, animator or body concerned, and
 * wrap a plain bool or float in an AI::Value. A missing animator, body, gun or grenade is an
 * ordinary case that gives false or 0 rather than an error. The registrations bind each
 * parameter's name to its member and the types it accepts.
 */
#include "ai/model/expressions/object_expressions.h"

#include <algorithm>
#include <array>

#include "ai/model/expressions/expression_support.h"
#include "ai/model/expressions/expression_text.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/grenade_list.h"
#include "ai/spatial/util.h"
#include "engine/anim/animator.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// T must have a member called Object; the three object tests get theirs from one macro in the
// header.
template <class T>
void DescribeObject(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Object"});
  c.Param("Object", &T::Object, ValueTypeAttribute{ValueType::SceneObject}, NoFieldNameAttribute{});
}

template <class T>
void DescribeAnimator(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Animator"});
  c.Param("Name", &T::Name, ValueTypeAttribute{ValueType::Text});
}

// A description without a gun matches no type, so callers need no gun check of their own.
bool HasGunOf(const WeaponDescription& weapon, WeaponType type) {
  const IGun* gun = weapon.Gun();
  return gun && gun->GetWeaponType() == type;
}

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(IsNull, DescribeObject<IsNull>)
FLINTMARCH_REGISTER_ATTACHMENT(IsNotNull, DescribeObject<IsNotNull>)
FLINTMARCH_REGISTER_ATTACHMENT(IsActor, DescribeObject<IsActor>)

AI::Value IsNull::Evaluate(int, State& state) { return AI::Value(SceneObjectOf(state.Dereference(Object)) == nullptr); }
AI::Value IsNotNull::Evaluate(int, State& state) {
  return AI::Value(SceneObjectOf(state.Dereference(Object)) != nullptr);
}
// An empty object needs no separate test: ActorOf gives null for it, so the answer is false.
AI::Value IsActor::Evaluate(int, State& state) {
  return AI::Value(ActorOf(state, SceneObjectOf(state.Dereference(Object))) != nullptr);
}
std::string IsNull::GetText(const Brain& brain) const { return FunctionCaption("IsNull", brain, {&Object}); }
std::string IsNotNull::GetText(const Brain& brain) const { return FunctionCaption("IsNotNull", brain, {&Object}); }
std::string IsActor::GetText(const Brain& brain) const { return FunctionCaption("IsActor", brain, {&Object}); }

FLINTMARCH_REGISTER_ATTACHMENT(GetAnimatorBool, DescribeAnimator<GetAnimatorBool>)
FLINTMARCH_REGISTER_ATTACHMENT(GetAnimatorFloat, DescribeAnimator<GetAnimatorFloat>)

AI::Value GetAnimatorBool::Evaluate(int, State& state) {
  // Held in a local, so the text stays alive through the animator call below.
  const AI::Value name = state.Dereference(Name);
  const Holdout::Animator* animator = state.Animator();
  return AI::Value(animator && animator->GetBool(name.Text));
}
AI::Value GetAnimatorFloat::Evaluate(int, State& state) {
  const AI::Value name = state.Dereference(Name);
  const Holdout::Animator* animator = state.Animator();
  return AI::Value(animator ? animator->GetFloat(name.Text) : 0.0f);
}
std::string GetAnimatorBool::GetText(const Brain& brain) const {
  return FunctionCaption("GetAnimatorBool", brain, {&Name});
}
std::string GetAnimatorFloat::GetText(const Brain& brain) const {
  return FunctionCaption("GetAnimatorFloat", brain, {&Name});
}

FLINTMARCH_REGISTER_ATTACHMENT(CanEquip, [](auto& c) {
  c.Class(FolderAttribute{"Weapon"});
  c.Param("Weapon", &CanEquip::Weapon, ValueTypeAttribute{ValueType::Weapon});
})

AI::Value CanEquip::Evaluate(int, State& state) {
  const WeaponType type = state.Dereference(Weapon).Weapon();
  const Actor* body = state.Actor();
  if (!body) return AI::Value(false);
  // The weapon in hand is tried before the inventory, so a body without an inventory can still
  // answer true, and a match in hand skips the search.
  const WeaponDescription current = body->Weapon();
  if (!current.IsNull() && HasGunOf(current, type)) return AI::Value(true);
  if (const ICharacterInventory* inventory = body->Inventory())
    for (const WeaponDescription& weapon : inventory->GetWeapons())
      if (HasGunOf(weapon, type)) return AI::Value(true);
  return AI::Value(false);
}

std::string CanEquip::GetText(const Brain& brain) const { return FunctionCaption("CanEquip", brain, {&Weapon}); }

FLINTMARCH_REGISTER_ATTACHMENT(CanThrowAt, [](auto& c) {
  c.Param("Target", &CanThrowAt::Target, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject});
  c.Param("ExplosionRadius", &CanThrowAt::ExplosionRadius, ValueTypeAttribute{ValueType::Float});
})

// Without a body, or with no grenade to throw, nothing can be thrown.
AI::Value CanThrowAt::Evaluate(int, State& state) {
  const Actor* body = state.Actor();
  const IGrenade* grenade = body ? body->PotentialGrenade() : nullptr;
  if (!grenade) return AI::Value(false);
  const Vector3 target = state.GetPosition(Target);
  // The origin of the throw depends on the horizontal angle from the body to the target, so it has
  // to be known before the arc is calculated.
  const Vector3 start = body->GrenadePathOrigin(Util::HorizontalAngle(target - body->transform().position()));
  std::array<Vector3, MaxPathPoints> path;
  const int arc = body->CalculateGrenadePath(start, target, body->GrenadeSettings(), grenade->GetTimer(),
                                             grenade->GetBounciness(), path);
  // The count is held to the size of path before it serves as an index: 200 becomes 128 and reads
  // path[127], while 40 reads path[39]. A count of 0 or less leaves before n - 1 could turn into a
  // huge unsigned index.
  const int n = std::min(MaxPathPoints, arc);
  if (n <= 0) return AI::Value(false);
  const float radius = state.Dereference(ExplosionRadius).Float();
  // The last stored point stands for the place of landing. The comparison is strict: with the
  // default radius of 2, an end 1.9 away from the target passes and one exactly 2 away does not.
  return AI::Value(Vector3::Distance(path[static_cast<std::size_t>(n - 1)], target) < radius);
}

// Only the target appears in the caption; the radius is left out.
std::string CanThrowAt::GetText(const Brain& brain) const { return FunctionCaption("CanThrowAt", brain, {&Target}); }

}  // namespace Flintmarch::AI
