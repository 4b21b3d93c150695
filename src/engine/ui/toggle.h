#pragma once
// An on/off switch. Every change of state through SetIsOn or a click runs
// onValueChanged with the new state; SetIsOnWithoutNotify changes it
// silently (for code that mirrors a stored setting into the control).
#include "engine/ui/persistent_call.h"
#include "engine/ui/selectable.h"

namespace Holdout {

class Toggle : public Selectable {
  HOLDOUT_CLASS(Toggle, Selectable)
 public:
  using ToggleEvent = UiEvent<bool>;
  ToggleEvent onValueChanged;

  bool isOn() const { return isOn_; }
  // Notifies only when the state actually changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

  // What a tap does: flips the state when the toggle is interactable, enabled
  // and on an active object; returns whether it did.
  bool Click();

 private:
  bool isOn_ = true;
};

}  // namespace Holdout
