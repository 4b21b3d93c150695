/*
 * Creates the holder object on demand and remembers it per thread together with the current world;
 * a teardown hook clears both.
 */
#include "core/singleton_manager.h"

#include "core/world_teardown_hooks.h"

namespace Kestrivane {

Holdout::GameObject* SingletonManager::gameobject() {
  if (Holdout::GameObject* holder = _gameobject.Get(); holder && holder->IsAlive()) return holder;
  if (!world_ || WorldTeardownHooks::IsTearingDown(*world_)) return nullptr;
  Holdout::GameObject& holder = world_->CreateGameObject("-SingletonManager");
  world_->DontDestroyOnLoad(holder);
  _gameobject = &holder;
  return &holder;
}

void SingletonManager::SetWorld(Holdout::World& world) {
  world_ = &world;
  Watch(world);
}

Holdout::World* SingletonManager::world() { return world_; }

void SingletonManager::Watch(Holdout::World& world) {
  // The address of world_ is the key, so repeated SetWorld calls on one world leave a single hook.
  WorldTeardownHooks::Watch(world, &world_, [](Holdout::World& gone) {
    // Checked separately, since world_ may have moved on while the holder still belongs to the
    // world that is going.
    if (world_ == &gone) world_ = nullptr;
    if (_gameobject.untyped().world() == &gone) _gameobject = nullptr;
  });
}

}  // namespace Kestrivane
