#pragma once
// Taking and leaving a cover.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Walks to the cover point nearest to the body and takes the cover there;
// fails when the value is no cover, or when the body has stood by the
// cover point for a second without managing to take it.
class TakeCover : public BaseAction {
  FLINTMARCH_ATTACHMENT(TakeCover, BaseAction)
 public:
  // The cover's object.
  AI::Value Cover;
  AI::Value Speed{CharacterSpeed::Walk};
  AI::Value Facing{CharacterFacing::None};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class LeaveCover : public BaseAction {
  FLINTMARCH_ATTACHMENT(LeaveCover, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
