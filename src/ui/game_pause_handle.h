#pragma once
// Freezes game time while its object (a pause panel) is enabled. Disabling
// always restores normal speed, even when something else had frozen time.
#include "engine/scene/component.h"

namespace Kestrivane {

class GamePauseHandle : public Holdout::Behaviour {
  HOLDOUT_CLASS(GamePauseHandle, Holdout::Behaviour)
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Kestrivane
