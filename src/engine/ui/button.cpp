/*
 * Registers the button's event and click by name, and fires the event only while the button is
 * interactable.
 */
#include "engine/ui/button.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Button, "Button", [](auto& c) {
  c.Field("onClick", &Button::onClick);
  c.Method("Click", &Button::Click);
})

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke(*this, "onClick");
  return true;
}

}  // namespace Holdout
