/*
 * Actions that act on the layer running them instead of on the body. The restarts change the
 * layer's state directly and return Triggered, while the freeze pair sets flags on the layer and
 * finishes.
 */
#include "ai/runtime/actions/layer_actions.h"

#include "ai/runtime/action_state.h"
#include "ai/runtime/state.h"

namespace Flintmarch::AI {

AIResult RestartLayer::Update(State& state, int layer, ActionState&) {
  state.Layers[static_cast<std::size_t>(layer)].ReInit();
  return AIResult(AIResultType::Triggered);
}

AIResult RestartNode::Update(State& state, int layer, ActionState&) {
  // A node with a parent restarts by going to that parent. When Parent is 0, or the current node
  // can't be found, the whole layer is initialised again.
  const ActionNode* current = state.Brain()->GetAction(state.GetCurrentNode(layer));
  if (current && current->Parent != 0)
    state.Go(layer, current->Parent);
  else
    state.Layers[static_cast<std::size_t>(layer)].ReInit();
  return AIResult(AIResultType::Triggered);
}

AIResult FreezeAboveLayers::Update(State& state, int layer, ActionState&) {
  LayerState& l = state.Layers[static_cast<std::size_t>(layer)];
  l.IsFreezingAboveLayers = true;
  l.HasFreezeValue = true;
  return AIResult::Finish();
}

AIResult UnfreezeAboveLayers::Update(State& state, int layer, ActionState&) {
  LayerState& l = state.Layers[static_cast<std::size_t>(layer)];
  l.IsFreezingAboveLayers = false;
  // Set here as in the freezing action, so an explicit false can be told from no value at all.
  l.HasFreezeValue = true;
  return AIResult::Finish();
}

FLINTMARCH_REGISTER_ATTACHMENT(RestartLayer, [](auto& c) { c.Class(FolderAttribute{"Layer"}); })
FLINTMARCH_REGISTER_ATTACHMENT(RestartNode, [](auto& c) { c.Class(FolderAttribute{"Layer"}); })
FLINTMARCH_REGISTER_ATTACHMENT(FreezeAboveLayers, [](auto& c) {
  c.Class(FolderAttribute{"Layer"}, SuccessAttribute{"Done"});
})
FLINTMARCH_REGISTER_ATTACHMENT(UnfreezeAboveLayers, [](auto& c) {
  c.Class(FolderAttribute{"Layer"}, SuccessAttribute{"Done"});
})

}  // namespace Flintmarch::AI
