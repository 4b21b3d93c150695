/*
 * Registers the canvas fields by name and lists the render mode names in the order of the
 * enumerators.
 */
#include "engine/ui/canvas.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Canvas, "Canvas", [](auto& c) {
  c.Field("renderMode", &Canvas::renderMode);
  c.Field("sortingOrder", &Canvas::sortingOrder);
})

const std::vector<std::string>& EnumNames(RenderMode) {
  static const std::vector<std::string> names = {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
  return names;
}

}  // namespace Holdout
