#pragma once
// Base of the power-ups the upgrade panel strengthens. The panel's buttons
// call Upgrade by name through their scene wiring; no game code calls it.
#include "engine/scene/component.h"

namespace Kestrivane {

class PowerUp : public Holdout::Behaviour {
  HOLDOUT_CLASS(PowerUp, Holdout::Behaviour)
 public:
  int currentUpgradeLevel = 0;
  int maxUpgradeLevel = 0;

  // One level up, without a limit; power-ups with stages override it.
  virtual void Upgrade();
};

}  // namespace Kestrivane
