#pragma once
// Base of the pickups enemies drop. A pickup's collider is a trigger volume;
// picking it up fills the level's upgrade bar. The base reacts to no trigger
// entry: each kind of pickup decides who collects it.
#include "engine/scene/component.h"

namespace Kestrivane {

class Pickables : public Holdout::Behaviour {
  HOLDOUT_CLASS(Pickables, Holdout::Behaviour)
 public:
  // Kept for scene files; the step of the bar is the bar's own.
  int fillAmount = 0;

  // Makes the pickup's own collider a trigger volume.
  void OnEnable() override;
  // Fills the upgrade bar by one step.
  virtual void OnPick();
};

}  // namespace Kestrivane
