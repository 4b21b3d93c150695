#pragma once
// A base for components of which one instance serves the whole game, reached
// through the static Instance().
//
// Registration by construction: an instance registers itself the moment it
// exists in a world (OnAttached: it has its object and handle, before Awake,
// also on an inactive object or one a loader is still building). A
// constructor cannot do it, as it runs before the component has a world or a
// handle. The last one attached wins. A class deriving from Singleton<T> that
// overrides OnAttached calls Singleton<T>::OnAttached() first.
//
// A registration whose object has been destroyed (with its scene, say) is
// dropped: Instance() then makes a fresh instance on the holder rather than
// hand out a dead one.
#include <functional>
#include <utility>

#include "core/singleton_manager.h"
#include "core/world_teardown_hooks.h"
#include "engine/scene/world.h"

namespace Kestrivane {

template <class T>
class Singleton : public Holdout::Behaviour {
 public:
  // The registered instance; when there is none, a new T added to the holder
  // object. Null only when there is no world to create it in (see
  // SingletonManager) or that world is being torn down.
  static T* Instance() {
    if (T* live = Registered()) return live;
    Holdout::GameObject* holder = SingletonManager::gameobject();
    if (!holder || WorldTeardownHooks::IsTearingDown(holder->world())) return nullptr;
    T& made = holder->AddComponent<T>();
    Register(made);
    return &made;
  }

  // Forces the instance into existence.
  static void Instantiate() { _instance = Instance(); }

  // Runs `routine` to its end as a nested routine of one started on this
  // component, then calls `action` once.
  Holdout::RoutineHandle ExecuteAfterCoroutine(Holdout::Routine routine, std::function<void()> action) {
    return StartRoutine(ExecuteAfterCoroutineActual(std::move(routine), std::move(action)));
  }

  void OnAttached() override { Register(static_cast<T&>(*this)); }

 protected:
  inline static thread_local Holdout::Ref<T> _instance;

 private:
  static T* Registered() {
    T* t = _instance.Get();
    return t && t->IsAlive() ? t : nullptr;
  }

  static void Register(T& instance) {
    _instance = &instance;
    Holdout::World& world = instance.world();
    WorldTeardownHooks::Watch(world, &_instance, [](Holdout::World& gone) {
      if (_instance.untyped().world() == &gone) _instance = nullptr;
    });
    SingletonManager::SetWorld(world);
  }

  static Holdout::Routine ExecuteAfterCoroutineActual(Holdout::Routine routine, std::function<void()> action) {
    co_await routine;
    if (action) action();
  }
};

}  // namespace Kestrivane
