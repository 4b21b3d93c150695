#pragma once
// Components and behaviours: what game code derives from.
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/math_codecs.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace Holdout {

class Transform;
class Collider;
class Behaviour;

class Component : public Object {
  HOLDOUT_CLASS(Component, Object)
 public:
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& GetName() const override;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Called once the component has its object and handle, before Awake and
  // whether or not the object is active: the moment a component "exists".
  virtual void OnAttached() {}

  // This component as a behaviour, or null; known from the moment it is attached.
  Behaviour* asBehaviour() const { return behaviour_; }

 private:
  friend class World;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  Behaviour* behaviour_ = nullptr;
};

// Which per-frame calls a behaviour class overrides, so the world only
// dispatches to those.
enum BehaviourPhase : std::uint32_t {
  kPhaseFixedUpdate = 1u << 0,
  kPhaseUpdate = 1u << 1,
  kPhaseLateUpdate = 1u << 2,
};

// A component with an enabled flag and the life cycle, called by the world in
// engine order: Awake (first activation), OnEnable, Start (before the first
// Update), FixedUpdate, physics callbacks, Update, routines, animation events,
// LateUpdate, OnDisable, OnDestroy. Overrides must be public.
class Behaviour : public Component {
  HOLDOUT_CLASS(Behaviour, Component)
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collider&) {}
  virtual void OnCollisionStay(Collider&) {}
  virtual void OnCollisionExit(Collider&) {}

  // Starts a routine on this behaviour; it runs at once up to its first wait.
  // Routines stop when the behaviour is disabled or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  // Calls fn after `delay` seconds of game time unless cancelled or destroyed first.
  void Invoke(std::function<void()> fn, float delay);
  // Calls the registered operation `method` of this behaviour after `delay` seconds.
  void Invoke(const std::string& method, float delay);
  void CancelInvoke();

  std::uint32_t phases() const { return phases_; }
  void SetPhases(std::uint32_t phases) { phases_ = phases; }

 private:
  friend class World;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable has run and OnDisable not yet
  bool started_ = false;
  bool startPending_ = false;
  std::uint32_t phases_ = kPhaseFixedUpdate | kPhaseUpdate | kPhaseLateUpdate;
  std::int32_t listIndex_[3] = {-1, -1, -1};
};

// Works out at compile time which calls T overrides.
template <class T>
constexpr std::uint32_t PhasesOf() {
  std::uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) m |= kPhaseFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) m |= kPhaseUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) m |= kPhaseLateUpdate;
  return m;
}

template <class T>
  requires std::derived_from<T, Behaviour>
void HoldoutInitInstance(T& behaviour) {
  behaviour.SetPhases(PhasesOf<T>());
}

}  // namespace Holdout
