/*
 * Registers the class so that interactable_ can be set by name.
 */
#include "engine/ui/selectable.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Selectable, "Selectable", [](auto& c) { c.Field("interactable", &Selectable::interactable_); })

}  // namespace Holdout
