#pragma once
// Patrols the body's own waypoint route in a loop, pausing at each
// waypoint as long as it says. Each entry starts at the waypoint nearest to
// the body. Fails ("None") when the body has no route.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

class FollowWaypoints : public BaseAction {
  FLINTMARCH_ATTACHMENT(FollowWaypoints, BaseAction)
 public:
  AI::Value Facing{CharacterFacing::None};
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
