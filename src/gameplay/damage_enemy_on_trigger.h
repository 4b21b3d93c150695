#pragma once
// A damage-on-contact volume: every entry of an enemy into it deals
// damageAmount once; staying inside deals nothing more. Daggers and the
// spinning weapon's stages carry one.
#include "engine/scene/component.h"

namespace Holdout {
class Collider;
}

namespace Kestrivane {

class DamageEnemyOnTrigger : public Holdout::Behaviour {
  HOLDOUT_CLASS(DamageEnemyOnTrigger, Holdout::Behaviour)
 public:
  int damageAmount = 0;

  void OnTriggerEnter(Holdout::Collider& other) override;
};

}  // namespace Kestrivane
