#pragma once
// The persistent, otherwise empty object on which singletons are created on
// demand.
//
// Which world: singletons made on demand are created in this thread's current world,
// which is the one last given to SetWorld or the world of the last singleton
// that registered itself, whichever happened last. A program with one world
// never needs SetWorld; a test that makes a new world while an older one still
// lives names it. When the current world is torn down there is none until
// another is set or another singleton registers.
#include "engine/scene/world.h"

namespace Kestrivane {

class SingletonManager {
 public:
  // The holder "-SingletonManager", made (and marked to survive scene loads)
  // when it does not exist, never made or destroyed. Null when there is no
  // current world to make it in, or that world is being torn down.
  static Holdout::GameObject* gameobject();

  static void SetWorld(Holdout::World& world);
  // The current world, or null.
  static Holdout::World* world();

 private:
  static void Watch(Holdout::World& world);

  inline static thread_local Holdout::Ref<Holdout::GameObject> _gameobject;
  // Never dangles: cleared when that world goes (WorldTeardownHooks).
  inline static thread_local Holdout::World* world_ = nullptr;
};

}  // namespace Kestrivane
