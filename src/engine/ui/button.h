#pragma once
// A push button: clicking runs its onClick event (the scene's wiring, then
// the listeners added in code).
#include "engine/ui/persistent_call.h"
#include "engine/ui/selectable.h"

namespace Holdout {

class Button : public Selectable {
  HOLDOUT_CLASS(Button, Selectable)
 public:
  using ButtonClickedEvent = UiEvent<>;
  ButtonClickedEvent onClick;

  // What a tap does; tests and the autopilot call it. A button that is not
  // interactable, disabled or on an inactive object ignores the click and
  // returns false.
  bool Click();
};

}  // namespace Holdout
