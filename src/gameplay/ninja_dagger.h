#pragma once
// A thrown dagger, from the pool "NinjaDagger". It goes back to its pool when
// it touches an enemy (or when its flight ends). It deals no damage itself: a
// dagger that hurts carries a DamageEnemyOnTrigger in its template.
#include "engine/scene/component.h"

namespace Holdout {
class Collider;
}

namespace Kestrivane {

class NinjaDagger : public Holdout::Behaviour {
  HOLDOUT_CLASS(NinjaDagger, Holdout::Behaviour)
 public:
  static constexpr const char* kPoolName = "NinjaDagger";

  void OnTriggerEnter(Holdout::Collider& other) override;
  // A dagger back in its pool is no longer in flight: its tweens end here, so
  // the flight of an earlier throw can never move or return the dagger once
  // it has been thrown again.
  void OnDisable() override;
};

}  // namespace Kestrivane
