#pragma once
// Fires wired events when its panel first starts (at once, and after a
// delay) and every time it is disabled. Re-enabling does not refire the
// start events.
#include "engine/scene/component.h"
#include "engine/ui/persistent_call.h"

namespace Kestrivane {

class ONEnableDisable : public Holdout::Behaviour {
  HOLDOUT_CLASS(ONEnableDisable, Holdout::Behaviour)
 public:
  Holdout::UiEvent<> OnEnableEvent;
  Holdout::UiEvent<> OnEnableDelayEvent;
  Holdout::UiEvent<> OnDisableEvent;
  float delay = 0.0f;  // [s] of game time before OnEnableDelayEvent

  void Start() override;
  void OnDisable() override;
  Holdout::Routine DelayOnEnable();
};

}  // namespace Kestrivane
