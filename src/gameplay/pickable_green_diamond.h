#pragma once
// A green diamond dropped by a killed enemy, from the pool
// "PickableGreenDiamond". The player (whatever carries a CharacterHealth)
// walking into it collects it; anything else touching it leaves it lying.
#include "gameplay/pickables.h"

namespace Holdout {
class Collider;
}

namespace Kestrivane {

class PickableGreenDiamond : public Pickables {
  HOLDOUT_CLASS(PickableGreenDiamond, Pickables)
 public:
  static constexpr const char* kPoolName = "PickableGreenDiamond";

  void OnTriggerEnter(Holdout::Collider& other) override;
  // Fills the bar, then returns the diamond to its pool.
  void OnPick() override;
};

}  // namespace Kestrivane
