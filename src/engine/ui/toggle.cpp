/*
 * Flips or sets a stored state; Click goes through SetIsOn, so a tap notifies listeners like a
 * change from code.
 */
#include "engine/ui/toggle.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Toggle, "Toggle", [](auto& c) {
  c.Field("isOn", &Toggle::isOn_);
  c.Field("onValueChanged", &Toggle::onValueChanged);
  c.Method("SetIsOn", &Toggle::SetIsOn);
  c.Method("Click", &Toggle::Click);
})

void Toggle::SetIsOn(bool on) {
  if (isOn_ == on) return;
  // Stored before the event, so a listener reading isOn() sees the new state.
  isOn_ = on;
  onValueChanged.Invoke(*this, "onValueChanged", on);
}

bool Toggle::Click() {
  if (!IsInteractable()) return false;
  SetIsOn(!isOn_);
  return true;
}

}  // namespace Holdout
