#pragma once
// The one-per-process rule of the ad components, kept per world: the first
// live instance of a class claims its slot and later ones are refused (and
// destroy their own object). Keeping the slots in the world rather than in
// statics means a handle never outlives the world it points into, and tests
// and tools may run several worlds side by side.
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/scene/world.h"

namespace Kestrivane {

class AdInstances final : public Holdout::WorldSystem {
 public:
  explicit AdInstances(Holdout::World&) {}

  // The registered instance of T in `world`, or null (none yet, or it is
  // being destroyed).
  template <class T>
  static T* Get(const Holdout::World& world) {
    const auto* self = world.FindSystem<AdInstances>();
    if (!self) return nullptr;
    for (const auto& [type, ref] : self->slots_)
      if (type == std::type_index(typeid(T))) {
        auto* live = dynamic_cast<T*>(ref.Get());
        return live && live->IsAlive() ? live : nullptr;
      }
    return nullptr;
  }

  // Makes `candidate` the instance unless a live one exists already; true
  // when `candidate` is (now) the instance.
  template <class T>
  static bool Claim(T& candidate) {
    Holdout::World& world = candidate.world();
    if (T* live = Get<T>(world)) return live == &candidate;
    auto& self = world.System<AdInstances>();
    for (auto& [type, ref] : self.slots_)
      if (type == std::type_index(typeid(T))) {
        ref = &candidate;
        return true;
      }
    self.slots_.emplace_back(std::type_index(typeid(T)), Holdout::ObjectRef(&candidate));
    return true;
  }

 private:
  std::vector<std::pair<std::type_index, Holdout::ObjectRef>> slots_;
};

}  // namespace Kestrivane
