#pragma once
// The root of a piece of UI. Panels are ordinary game objects under a canvas
// (or carrying one); showing a panel is activating its object. A screen-space
// canvas covers the screen whatever its transform; a world-space canvas is
// placed in the level like any object (a sign above a building).
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace Holdout {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
const std::vector<std::string>& EnumNames(RenderMode);

class Canvas : public Behaviour {
  HOLDOUT_CLASS(Canvas, Behaviour)
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Higher orders draw over lower ones among screen-space canvases.
  int sortingOrder = 0;
};

}  // namespace Holdout
