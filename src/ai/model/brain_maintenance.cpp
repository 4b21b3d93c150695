// Keeping a brain consistent: the reference checks, garbage collection, the
// save database and the after-load step.
#include <algorithm>
#include <unordered_set>

#include "ai/model/brain.h"

namespace Flintmarch::AI {

namespace {

// A null node adds nothing, so CollectGarbage can pass an action's Entry, Any, Exit and Fail
// pointers without testing them.
void AddTriggersOf(const TriggeredNode* node, std::unordered_set<int>& out) {
  if (!node) return;
  out.insert(node->Triggers.begin(), node->Triggers.end());
}

void AddTriggersOf(const EntryNode* node, std::unordered_set<int>& out) {
  if (!node) return;
  // Init is held outside the Triggers list, so without this insert CollectGarbage would treat a
  // container's Init trigger as unplaced and remove it.
  out.insert(node->Init);
  // The cast selects the overload above; without it this function would call itself forever.
  AddTriggersOf(static_cast<const TriggeredNode*>(node), out);
}

}  // namespace

// Placement is decided by the layers alone: an action stored in Actions but listed by no layer
// gives false.
bool Brain::IsActionPlaced(int id) const {
  return std::any_of(Layers.begin(), Layers.end(), [id](const Layer& l) { return l.ContainsAction(id); });
}

bool Brain::IsExpressionPlaced(int id) const {
  return std::any_of(Layers.begin(), Layers.end(), [id](const Layer& l) { return l.ContainsExpression(id); });
}

// With checkActionsUsed set, an action outside every layer doesn't count, so an extension held
// just by such an action gives false.
bool Brain::IsExtensionPlaced(int id, bool checkActionsUsed) const {
  for (const auto& [key, a] : Actions)
    if (a.ContainsExtension(id) && (!checkActionsUsed || IsActionPlaced(key))) return true;
  return false;
}

// The flag affects actions only; a trigger held by a layer's Entry or Any node counts either way.
bool Brain::IsNodeTriggerPlaced(int id, bool checkActionsUsed) const {
  for (const auto& [key, a] : Actions)
    if (a.ContainsTrigger(id) && (!checkActionsUsed || IsActionPlaced(key))) return true;
  for (const Layer& l : Layers)
    if (l.Entry.ContainsTrigger(id) || l.Any.ContainsTrigger(id)) return true;
  return false;
}

// Unplaced nodes count too, so a variable can be reported as used by a node that CollectGarbage
// would remove.
bool Brain::IsUsingVariable(int id) const {
  for (const auto& [key, a] : Actions)
    if (a.IsUsingVariable(id)) return true;
  for (const auto& [key, e] : Expressions)
    if (e.IsUsingVariable(id)) return true;
  for (const auto& [key, t] : NodeTriggers)
    if (t.IsUsingVariable(id)) return true;
  for (const auto& [key, x] : Extensions)
    if (x.IsUsingVariable(id)) return true;
  return false;
}

bool Brain::IsUsingTrigger(int id) const {
  // ID is compared for Custom triggers only, so an equal number in a trigger of another type is no
  // match.
  for (const auto& [key, t] : NodeTriggers)
    if (t.Type == NodeTriggerType::Custom && t.ID == id) return true;
  return false;
}

// Actions go first because the later phases mark extensions and triggers from the actions that
// remain. If action 5 is in no layer and is the sole holder of extension 9, removing 5 leaves 9
// unmarked and it goes in the same call. Returns true if any phase found something to remove.
bool Brain::CollectGarbage() {
  // Each phase decides what it collects before it removes anything, so the
  // placement of a whole kind is gathered once per phase (the same answers
  // as asking the Is...Placed checks one identifier at a time).
  std::size_t collected = 0;

  std::unordered_set<int> placed;
  for (const Layer& l : Layers) placed.insert(l.Actions.begin(), l.Actions.end());
  _temp.clear();
  for (const auto& [key, a] : Actions)
    if (!placed.count(key)) _temp.push_back(key);
  // RemoveAction uses _temp itself.
  const std::vector<int> actions = _temp;
  // Removal waits until the loop over Actions has ended, as erasing an entry during it could
  // invalidate the iterator.
  for (int id : actions) RemoveAction(id);
  collected += actions.size();

  placed.clear();
  for (const Layer& l : Layers) placed.insert(l.Expressions.begin(), l.Expressions.end());
  _temp.clear();
  for (const auto& [key, e] : Expressions)
    if (!placed.count(key)) _temp.push_back(key);
  const std::vector<int> expressions = _temp;
  for (int id : expressions) RemoveExpression(id);
  collected += expressions.size();

  placed.clear();
  for (const auto& [key, a] : Actions) placed.insert(a.Extensions.begin(), a.Extensions.end());
  _temp.clear();
  for (const auto& [key, x] : Extensions)
    if (!placed.count(key)) _temp.push_back(key);
  const std::vector<int> extensions = _temp;
  for (int id : extensions) RemoveExtension(id);
  collected += extensions.size();

  placed.clear();
  for (const auto& [key, a] : Actions) {
    // An identifier that matches no trigger is harmless here, since the set is only tested against
    // the keys of NodeTriggers.
    placed.insert({a.TimeOutTrigger, a.SuccessTrigger, a.FailureTrigger});
    AddTriggersOf(a.Entry.get(), placed);
    AddTriggersOf(a.Any.get(), placed);
    AddTriggersOf(a.Exit.get(), placed);
    AddTriggersOf(a.Fail.get(), placed);
    // The action is itself a TriggeredNode, so its own list counts beside those of its four
    // sub-nodes.
    AddTriggersOf(static_cast<const TriggeredNode*>(&a), placed);
  }
  for (const Layer& l : Layers) {
    AddTriggersOf(&l.Entry, placed);
    AddTriggersOf(&l.Any, placed);
  }
  _temp.clear();
  for (const auto& [key, t] : NodeTriggers)
    if (!placed.count(key)) _temp.push_back(key);
  const std::vector<int> triggers = _temp;
  for (int id : triggers) RemoveNodeTrigger(id);
  collected += triggers.size();

  return collected > 0;
}

void Brain::RebuildSaveDatabase() {
  for (Layer& l : Layers) l.RebuildSaveDatabase(*this);
}

void Brain::OnAfterDeserialize() {
  for (auto& [key, a] : Actions) {
    // A node whose action class is missing from this program keeps its
    // outcome triggers and their arguments as they were saved.
    if (a.HasUnresolvedAttachment()) continue;
    a.ManageSuccessTrigger(*this);
    a.ManageFailureTrigger(*this);
  }
}

}  // namespace Flintmarch::AI
