/*
 * Keeps a layer's identifier lists and works out when each of its save expressions has to be
 * evaluated. RebuildSaveDatabase first empties the old results, then follows each save through the
 * expressions its parameters refer to. Where that walk ends at a Parameter variable, the node
 * triggers that supply the variable receive the save; a save that reaches none goes into
 * GlobalSaves. The lists hold identifiers, and the nodes themselves are looked up in the brain.
 */
#include "ai/model/layer.h"

#include <algorithm>
#include <unordered_map>

#include "ai/model/brain.h"

namespace Flintmarch::AI {

namespace {
bool Holds(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }
}  // namespace

Layer::Layer(Brain& brain) : Entry(brain) {
  Entry.EditorPosition = {0, -100};
  Any.EditorPosition = {0, -200};
}

bool Layer::ContainsAction(int id) const { return Holds(Actions, id); }
bool Layer::ContainsComment(int id) const { return Holds(Comments, id); }
bool Layer::ContainsExpression(int id) const { return Holds(Expressions, id); }

void Layer::AddAction(int id) { addToArray(Actions, id); }
void Layer::AddComment(int id) { addToArray(Comments, id); }
void Layer::AddExpression(int id, bool) { addToArray(Expressions, id); }

void Layer::RemoveAction(int id) { removeFromArray(Actions, id); }
void Layer::RemoveComment(int id) { removeFromArray(Comments, id); }
void Layer::RemoveExpression(int id) { removeFromArray(Expressions, id); }

void Layer::addToArray(std::vector<int>& array, int value) { array.push_back(value); }

void Layer::removeFromArray(std::vector<int>& array, int value) {
  const auto it = std::find(array.begin(), array.end(), value);
  if (it != array.end()) array.erase(it);
}

void Layer::RebuildSaveDatabase(Brain& brain) {
  // All old results go before any save is walked, because the walk below adds to the triggers'
  // Saves.
  GlobalSaves.clear();
  Entry.ClearSaves(brain);
  Any.ClearSaves(brain);
  for (int id : Actions)
    if (ActionNode* a = brain.GetAction(id)) a->ClearSaves(brain);
  for (int e : Expressions) {
    const ExpressionNode* node = brain.GetExpression(e);
    // Suppose save 7 uses expression 5, which reads Parameter variable 3: each trigger listing 3
    // gets save 7, and 7 stays out of GlobalSaves.
    if (node && IsSaveExpression(node->Expression()) && !evaluateParameters(brain, *node, e)) GlobalSaves.push_back(e);
  }
}

// One save's walk through the expressions it depends on. An expression
// reached again through another path gives the answer it gave before (its
// triggers already have the save), so shared sub-expressions cost nothing.
struct Layer::Walk {
  std::vector<const LayerNode*> path;
  std::unordered_map<const LayerNode*, bool> done;
};

bool Layer::evaluateParameters(Brain& brain, const LayerNode& node, int save) {
  // The remembered answers hold for one save, since another save still has to be added to the
  // triggers; hence a fresh Walk for each call.
  Walk walk;
  return evaluateParameters(brain, node, save, walk);
}

bool Layer::evaluateValue(Brain& brain, const Value& value, int save) {
  Walk walk;
  return evaluateValue(brain, value, save, walk);
}

bool Layer::evaluateParameters(Brain& brain, const LayerNode& node, int save, Walk& walk) {
  const BaseAttachment* a = node.Attachment();
  if (!a || a->Parameters().empty()) return false;
  // An expression already on the path (a ring), or nested too deeply,
  // contributes nothing.
  if (walk.path.size() >= kMaxExpressionNesting || std::find(walk.path.begin(), walk.path.end(), &node) != walk.path.end())
    return false;
  if (const auto it = walk.done.find(&node); it != walk.done.end()) return it->second;
  walk.path.push_back(&node);
  bool r = false;
  for (const ParameterInfo& p : a->Parameters()) {
    if (const Value* v = p.Get<Value>(*a)) {
      // The call stands before "|| r" so that it runs even when r is already true; otherwise
      // triggers reached through later parameters would miss the save.
      r = evaluateValue(brain, *v, save, walk) || r;
    } else if (const ValueList* list = p.Get<ValueList>(*a)) {
      for (const Value& e : *list) r = evaluateValue(brain, e, save, walk) || r;
    }
  }
  walk.path.pop_back();
  walk.done[&node] = r;
  return r;
}

bool Layer::evaluateValue(Brain& brain, const Value& value, int save, Walk& walk) {
  // An ID of 0 marks a constant, which depends on nothing.
  if (value.ID == 0) return false;
  if (const ExpressionNode* e = brain.GetExpression(value.ID)) return evaluateParameters(brain, *e, save, walk);
  const Variable* v = brain.GetVariable(value.ID);
  // Variables of other classes are not trigger arguments, so they do not tie the save to a
  // trigger.
  if (!v || v->Class != VariableClass::Parameter) return false;
  // The search covers the node triggers of the whole brain, not just those of this layer.
  for (auto& [id, trigger] : brain.NodeTriggers)
    if (trigger.ContainsValue(value.ID)) trigger.AddSave(save);
  return true;
}

}  // namespace Flintmarch::AI
