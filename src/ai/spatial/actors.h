#pragma once
// The actors of a world: an ordered list in registration order and a map
// from scene object to actor. Actors register while enabled.
#include <cstdint>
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

  // The actor of `object` with its alive flag, read from the table without
  // touching the actor (the actor search runs this once per volume hit).
  struct Found {
    BaseActor* actor = nullptr;
    bool isAlive = false;
  };
  Found Find(const Holdout::GameObject& object) const;
  // Keeps the table's alive flag in step with the actor's (called by the actor).
  void SetAlive(const BaseActor& actor, bool isAlive);
  int Count() const { return static_cast<int>(_list.size()); }

 private:
  // The map, as a table indexed by the object's slot (a look-up is one index
  // and a generation check; the table only grows when a new slot registers).
  struct Entry {
    std::uint32_t generation = 0;
    bool isAlive = false;
    BaseActor* actor = nullptr;
  };
  std::vector<BaseActor*> _list;
  std::vector<Entry> _map;
};

}  // namespace Flintmarch::AI
