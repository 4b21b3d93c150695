#pragma once
// A spinning weapon in stages: each upgrade shows the next stage alone.
#include <vector>

#include "engine/scene/game_object.h"
#include "gameplay/power_up.h"

namespace Kestrivane {

class SpinningGOHandle : public PowerUp {
  HOLDOUT_CLASS(SpinningGOHandle, PowerUp)
 public:
  // One object per weapon stage, in upgrade order.
  std::vector<Holdout::Ref<Holdout::GameObject>> allUpgrade;

  // The stages are the levels: there are as many levels as stages.
  void OnEnable() override;
  // Hides every stage and shows the one of the current level, then levels up;
  // nothing once the last stage shows.
  void Upgrade() override;
};

}  // namespace Kestrivane
