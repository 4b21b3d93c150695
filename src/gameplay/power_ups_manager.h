#pragma once
// On the upgrade panel: every time the panel opens, reveals a random choice
// of its power-up buttons (the buttons' own wiring hides them again).
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/button.h"

namespace Kestrivane {

class PowerUpsManager : public Holdout::Behaviour {
  HOLDOUT_CLASS(PowerUpsManager, Holdout::Behaviour)
 public:
  std::vector<Holdout::Ref<Holdout::Button>> powerUpButtons;

  // Three passes of one draw per button; each draw shows the drawn button
  // if it is hidden. Buttons are never hidden here.
  void OnEnable() override;
};

}  // namespace Kestrivane
