#pragma once
// Walks up to a point. When a cover stands at the point, the body first
// goes round the side of that cover (the nearer open side by path), to a
// spot CoverSideDistance beyond its corner from which the point is in
// sight, and only then to the point. Re-plans when the point moves 0.5.
#include "ai/model/base_action.h"
#include "engine/math/vector.h"

namespace Flintmarch::AI {

class Approach : public BaseAction {
  FLINTMARCH_ATTACHMENT(Approach, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  // [m] done this close to the point (plus 0.1).
  AI::Value StopDistance{0.0f};
  // [m] walk, rather than run, this close to where the body heads.
  AI::Value WalkDistance{6.0f};
  // [m] how far beyond a cover's corner the body goes round it.
  AI::Value CoverSideDistance{3.0f};
  AI::Value Facing{CharacterFacing::None};

  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;

 private:
  void UpdateApproachPosition(State& state, ActionState& values, Holdout::Vector3 target);
};

}  // namespace Flintmarch::AI
