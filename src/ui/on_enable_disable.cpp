/*
 * Start fires the immediate event and launches a routine that fires the delayed one after the
 * wait; OnDisable fires its own event directly.
 */
#include "ui/on_enable_disable.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(ONEnableDisable, "ONEnableDisable", [](auto& c) {
  c.Field("OnEnableEvent", &ONEnableDisable::OnEnableEvent);
  c.Field("OnEnableDelayEvent", &ONEnableDisable::OnEnableDelayEvent);
  c.Field("OnDisableEvent", &ONEnableDisable::OnDisableEvent);
  c.Field("delay", &ONEnableDisable::delay);
})

void ONEnableDisable::Start() {
  OnEnableEvent.Invoke(*this, "OnEnableEvent");
  // Started after the first event, so a handler of that event can still change delay for this
  // wait.
  StartRoutine(DelayOnEnable());
}

void ONEnableDisable::OnDisable() { OnDisableEvent.Invoke(*this, "OnDisableEvent"); }

Holdout::Routine ONEnableDisable::DelayOnEnable() {
  co_await Holdout::WaitForSeconds{delay};
  OnEnableDelayEvent.Invoke(*this, "OnEnableDelayEvent");
}

}  // namespace Kestrivane
