/*
 * Passes a component's questions to its game object and a behaviour's requests to the world. A
 * delayed call is itself a routine, started under a separate kind so that CancelInvoke and
 * StopAllRoutines can each name their own set. gameObject_ starts null, so the forwarding calls
 * need an attached component.
 */
#include "engine/scene/component.h"

#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Component, "Component", nullptr)
HOLDOUT_REGISTER_CLASS(Behaviour, "Behaviour", nullptr)

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::GetName() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

void Behaviour::SetEnabled(bool on) { world().SetEnabled(*this, on); }

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && IsAlive() && gameObject().activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return world().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopRoutine(RoutineHandle handle) { world().StopRoutine(*this, handle); }
void Behaviour::StopAllRoutines() { world().StopRoutines(*this, World::RoutineSet::Routines); }

namespace {
// Takes fn by value so that the coroutine frame owns it across the wait; a reference could dangle
// by then.
Routine CallAfter(std::function<void()> fn, float delay) {
  co_await WaitForSeconds{delay};
  fn();
}
}  // namespace

void Behaviour::Invoke(std::function<void()> fn, float delay) {
  world().StartRoutine(*this, CallAfter(std::move(fn), delay), World::RoutineKind::Invoke);
}

void Behaviour::Invoke(const std::string& method, float delay) {
  const MethodInfo* m = GetClassInfo().FindMethod(method);
  if (!m || m->arity != 0) {
    Log::Error("Trying to Invoke method: " + GetClassInfo().name + "." + method + " couldn't be called.");
    return;
  }
  // The method entry lives in the class's static table and can be held across the delay. The
  // behaviour may be gone by then, so it is held as a Ref and looked up again.
  Ref<Behaviour> self(this);
  Invoke([self, m] {
    if (Behaviour* b = self.Get()) m->invoke(*b, nullptr);
  }, delay);
}

void Behaviour::CancelInvoke() { world().StopRoutines(*this, World::RoutineSet::Invokes); }

}  // namespace Holdout
