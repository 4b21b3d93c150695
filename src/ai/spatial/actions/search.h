#pragma once
// The graph action that searches for a lost target: entering the node starts
// a search from InitialPosition on the agent's AISearchState (added to the
// agent when missing), and every update advances it until nothing is left
// to search ("Done").
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

class Search : public BaseAction {
  FLINTMARCH_ATTACHMENT(Search, BaseAction)
 public:
  // Where the target was lost: a point or an object.
  AI::Value InitialPosition;
  // [m] how high above a point the agent looks.
  AI::Value VerifyHeight{0.7f};
  // [degrees] the view within which a point counts as seen.
  AI::Value FieldOfView{90.0f};
  // [m] a longer way is run.
  AI::Value WalkDistance{8.0f};

  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
