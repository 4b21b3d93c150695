#pragma once
// Actions over the agent's layers: restarting and freezing.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Sends the layer back to its entry.
class RestartLayer : public BaseAction {
  FLINTMARCH_ATTACHMENT(RestartLayer, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Enters the enclosing super action afresh (or restarts the layer at the top level).
class RestartNode : public BaseAction {
  FLINTMARCH_ATTACHMENT(RestartNode, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Makes the layer freeze the layers above it (with smaller indices).
class FreezeAboveLayers : public BaseAction {
  FLINTMARCH_ATTACHMENT(FreezeAboveLayers, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Makes the layer stop freezing the layers above it.
class UnfreezeAboveLayers : public BaseAction {
  FLINTMARCH_ATTACHMENT(UnfreezeAboveLayers, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
