#pragma once
// Turns its object about the world's up axis at a steady rate: the spinning
// weapon's stages orbit their blades around the soldier this way, so that
// each pass of a blade enters an enemy's body anew.
#include "engine/scene/component.h"

namespace Kestrivane {

class Spinner : public Holdout::Behaviour {
  HOLDOUT_CLASS(Spinner, Holdout::Behaviour)
 public:
  float degreesPerSecond = 180.0f;  // [deg/s] positive turns clockwise seen from above

  void Update() override;
};

}  // namespace Kestrivane
