#pragma once
// A red diamond dropped by a killed enemy, from the pool
// "PickableRedDiamond". The player (whatever carries a CharacterHealth)
// walking into it collects it; anything else touching it leaves it lying.
#include "gameplay/pickables.h"

namespace Holdout {
class Collider;
}

namespace Kestrivane {

class PickableRedDiamond : public Pickables {
  HOLDOUT_CLASS(PickableRedDiamond, Pickables)
 public:
  static constexpr const char* kPoolName = "PickableRedDiamond";

  void OnTriggerEnter(Holdout::Collider& other) override;
  // Fills the bar, then returns the diamond to its pool.
  void OnPick() override;
};

}  // namespace Kestrivane
