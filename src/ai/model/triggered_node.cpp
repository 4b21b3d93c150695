/*
 * Keeps an ordered list of trigger identifiers, not pointers, and looks each one up in the brain
 * when widths or saves are handled, passing over those that resolve to nothing. Adding does not
 * check for duplicates.
 */
#include "ai/model/triggered_node.h"

#include <algorithm>

#include "ai/model/brain.h"

namespace Flintmarch::AI {

void TriggeredNode::AdjustPropertyWidth(const Brain& brain) {
  for (int id : Triggers)
    if (const NodeTrigger* t = brain.GetNodeTrigger(id)) PropertyWidth = std::max(PropertyWidth, t->PropertyWidth);
}

void TriggeredNode::ClearValue(int id) {
  LayerNode::ClearValue(id);
  std::erase(Triggers, id);
}

bool TriggeredNode::ContainsTrigger(int id) const {
  return std::find(Triggers.begin(), Triggers.end(), id) != Triggers.end();
}

void TriggeredNode::ClearSaves(Brain& brain) {
  for (int id : Triggers)
    if (NodeTrigger* t = brain.GetNodeTrigger(id)) t->ClearSaves();
}

int TriggeredNode::AddTrigger(int id) {
  Triggers.push_back(id);
  return static_cast<int>(Triggers.size()) - 1;
}

void TriggeredNode::RemoveTriggerAt(int index) {
  if (index < 0 || index >= static_cast<int>(Triggers.size())) return;
  // Later triggers move down by one, so indices AddTrigger returned for them no longer fit.
  Triggers.erase(Triggers.begin() + index);
}

}  // namespace Flintmarch::AI
