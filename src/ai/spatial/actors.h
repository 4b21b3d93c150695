#pragma once
// The actors of a world: an ordered list in registration order and a map
// from scene object to actor. Actors register while enabled.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/scene/world.h"

namespace Flintmarch::AI {

class BaseActor;

class Actors final : public Holdout::WorldSystem {
 public:
  explicit Actors(Holdout::World&) {}
  static Actors& Of(Holdout::World& world) { return world.System<Actors>(); }

  // Appended to the list unless present; the map entry of its object is
  // replaced.
  void Register(BaseActor& actor);
  // Removed from the list if present, its object's key dropped if present.
  void Unregister(BaseActor& actor);
  // The actor of `object`, or null.
  BaseActor* Get(const Holdout::GameObject* object) const;
  // The actor at a registration index, or null outside [0, Count).
  BaseActor* Get(int index) const;
  const std::vector<BaseActor*>& All() const { return _list; }
  int Count() const { return static_cast<int>(_list.size()); }

 private:
  std::vector<BaseActor*> _list;
  std::unordered_map<std::uint64_t, BaseActor*> _map;  // by the object's instance id
};

}  // namespace Flintmarch::AI
