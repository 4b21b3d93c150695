/*
 * Looks up weapon roles on the held items once, at construction, and keeps each match as an object
 * handle. The accessors resolve that handle on every call, so a component that has since died
 * reads as null.
 */
#include "ai/spatial/weapon_description.h"

namespace Flintmarch::AI {

namespace {
// The first live component of `object` playing role R, as a handle.
template <class R>
Holdout::ObjectRef FindRole(const Holdout::GameObject* object) {
  if (!object) return {};
  // The roles do not derive from the component class, so a dynamic_cast has to find them; the
  // first match wins.
  for (const auto& component : object->components())
    if (component->IsAlive() && dynamic_cast<R*>(component.get())) return component.get();
  return {};
}

template <class R>
R* RoleOf(const Holdout::ObjectRef& ref) {
  Holdout::Object* object = ref.Get();
  return object && object->IsAlive() ? dynamic_cast<R*>(object) : nullptr;
}
}  // namespace

WeaponDescription::WeaponDescription(Holdout::GameObject* rightItem, Holdout::GameObject* leftItem)
    : right_(rightItem),
      left_(leftItem),
      gun_(FindRole<IGun>(rightItem)),
      rightMelee_(FindRole<IMelee>(rightItem)),
      leftMelee_(FindRole<IMelee>(leftItem)) {}

IGun* WeaponDescription::Gun() const { return RoleOf<IGun>(gun_); }

IMelee* WeaponDescription::RightMelee() const { return RoleOf<IMelee>(rightMelee_); }

IMelee* WeaponDescription::LeftMelee() const { return RoleOf<IMelee>(leftMelee_); }

}  // namespace Flintmarch::AI
