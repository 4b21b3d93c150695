/*
 * Registers the text and its setter for use by name.
 */
#include "engine/ui/text.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Text, "Text", [](auto& c) {
  c.Field("text", &Text::text_);
  c.Method("SetText", &Text::SetText);
})

}  // namespace Holdout
