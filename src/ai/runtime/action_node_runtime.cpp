// How an action node and its extensions run for one agent: the graph model
// declares these operations, the runtime gives them their meaning.
#include "ai/model/action_node.h"
#include "ai/model/brain.h"
#include "ai/model/extension_node.h"
#include "ai/runtime/state.h"

namespace Flintmarch::AI {

// The action fills a local record, which reaches the layer only through SetState. It is stored
// before the extensions begin, so the node's record already exists when they run.
void ActionNode::Enter(State& state, int layer, int id) const {
  NodeState nodeState;
  if (BaseAction* action = Action()) action->Enter(state, layer, nodeState.Values);
  state.Layers[layer].SetState(id, nodeState);
  const AI::Brain& brain = *state.Brain();
  for (int ext : Extensions)
    if (const ExtensionNode* node = brain.GetExtension(ext)) node->Begin(state, layer, ext);
}

// Works directly on the caller's record, so what the action changes in Values needs no storing
// here. While the node holds, the action is skipped and the result stays Nothing.
AIResult ActionNode::Update(State& state, int layer, int id, NodeState& nodeState) const {
  (void)id;
  AIResult result(AIResultType::Nothing);
  BaseAction* action = Action();
  if (action && !nodeState.IsHolding) result = action->Update(state, layer, nodeState.Values);
  const AI::Brain& brain = *state.Brain();
  // Extensions run every frame the node is updated, also while the action holds.
  for (int ext : Extensions)
    if (const ExtensionNode* node = brain.GetExtension(ext)) node->Update(state, layer, ext);
  return result;
}

// Mirrors Enter: the action exits first, then the extensions end, and the node's record is removed
// last so that it is still there for both. Exit gets a copy of the values, and changes it makes
// there are dropped.
void ActionNode::Escape(State& state, int layer, int id) const {
  if (BaseAction* action = Action()) {
    ActionState values = state.Layers[layer].GetActionState(id).Values;
    action->Exit(state, layer, values);
  }
  const AI::Brain& brain = *state.Brain();
  for (int ext : Extensions)
    if (const ExtensionNode* node = brain.GetExtension(ext)) node->End(state, layer, ext);
  state.Layers[layer].RemoveActionState(id);
}

void ExtensionNode::Begin(State& state, int layer, int id) const {
  ExtensionState values;
  if (BaseExtension* extension = Extension()) extension->Begin(state, layer, values);
  state.Layers[layer].SetState(id, values);
}

void ExtensionNode::Update(State& state, int layer, int id) const {
  BaseExtension* extension = Extension();
  if (!extension) return;
  // The pad is a copy, so without the SetState below an extension's timer or counter would start
  // from the old value every frame.
  ExtensionState values = state.Layers[layer].GetExtensionState(id);
  extension->Update(state, layer, values);
  state.Layers[layer].SetState(id, values);
}

void ExtensionNode::End(State& state, int layer, int id) const {
  BaseExtension* extension = Extension();
  if (!extension) return;
  // The pad is read before removal because the extension's End still receives what its last Update
  // left.
  ExtensionState values = state.Layers[layer].GetExtensionState(id);
  extension->End(state, layer, values);
  state.Layers[layer].RemoveExtensionState(id);
}

}  // namespace Flintmarch::AI
