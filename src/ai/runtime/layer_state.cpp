/*
 * Keeps the lists of active ids in step with the state tables and rotates two event queues around
 * an update pass. BeginUpdate has to come before the pass and EndUpdate after it, since their flag
 * decides which queue Add fills.
 */
#include "ai/runtime/layer_state.h"

#include <algorithm>

namespace Flintmarch::AI {

namespace {
void removeId(LayerState::IntList& list, int id) {
  auto it = std::find(list.begin(), list.end(), id);
  if (it != list.end()) list.erase(it);
}
}  // namespace

NodeState LayerState::GetActionState(int id) const {
  const NodeState* s = ActionStates.Find(id);
  return s ? *s : NodeState{};
}

void LayerState::SetState(int id, const NodeState& value) {
  // Set returns true just for a new key, so overwriting a record does not list its id twice.
  if (ActionStates.Set(id, value)) ActiveActions.push_back(id);
}

void LayerState::RemoveActionState(int id) {
  if (ActionStates.Remove(id)) removeId(ActiveActions, id);
}

ExtensionState LayerState::GetExtensionState(int id) const {
  const ExtensionState* s = ExtensionStates.Find(id);
  return s ? *s : ExtensionState{};
}

void LayerState::SetState(int id, const ExtensionState& value) {
  if (ExtensionStates.Set(id, value)) ActiveExtensions.push_back(id);
}

void LayerState::RemoveExtensionState(int id) {
  if (ExtensionStates.Remove(id)) removeId(ActiveExtensions, id);
}

void LayerState::Add(const EventDesc& desc) { (_isUpdating ? FutureEvents : CurrentEvents).push_back(desc); }

void LayerState::ReInit() {
  IsEntry = true;
  CurrentNode = 0;
}

void LayerState::BeginUpdate() {
  _isUpdating = true;
  FutureEvents.clear();
}

void LayerState::EndUpdate() {
  _isUpdating = false;
  CurrentEvents.clear();
  // The swap makes events fed during the pass current and leaves FutureEvents empty.
  CurrentEvents.swap(FutureEvents);
}

}  // namespace Flintmarch::AI
