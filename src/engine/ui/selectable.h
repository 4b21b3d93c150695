#pragma once
// Base of the controls a player can operate (buttons, toggles, sliders).
#include "engine/scene/component.h"

namespace Holdout {

class Selectable : public Behaviour {
  HOLDOUT_CLASS(Selectable, Behaviour)
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  // A player can operate it now: interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

 private:
  bool interactable_ = true;
};

}  // namespace Holdout
