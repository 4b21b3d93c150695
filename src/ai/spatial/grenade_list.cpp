/*
 * Keeps a duplicate-free list of non-owning grenade pointers; a grenade must unregister before it
 * is destroyed.
 */
#include "ai/spatial/grenade_list.h"

#include <algorithm>

namespace Flintmarch::AI {

void GrenadeList::Register(IGrenade& grenade) {
  if (std::find(list_.begin(), list_.end(), &grenade) == list_.end()) list_.push_back(&grenade);
}

void GrenadeList::Unregister(IGrenade& grenade) { std::erase(list_, &grenade); }

}  // namespace Flintmarch::AI
