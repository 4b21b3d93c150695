/*
 * Finds what a weapon can hurt on an object by a dynamic_cast from each component to the unrelated
 * IDamageable interface.
 */
#include "toolkit/damageable.h"

#include "engine/scene/game_object.h"

namespace Flintmarch {

IDamageable* FindDamageable(const Holdout::GameObject& object) {
  for (const auto& c : object.components())
    if (auto* d = dynamic_cast<IDamageable*>(c.get()); d && c->IsAlive()) return d;
  return nullptr;
}

}  // namespace Flintmarch
