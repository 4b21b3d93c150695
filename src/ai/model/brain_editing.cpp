// The editing operations of a brain: adding and removing layers, nodes,
// node triggers, variables and custom triggers, and scrubbing references to
// identifiers that go away. Removals are shallow in places; CollectGarbage
// removes what they leave unreachable.
#include <algorithm>
#include <unordered_map>

#include "ai/model/brain.h"

namespace Flintmarch::AI {

namespace {

// Gives `name` a suffix " (n)" until no existing item has it, rescanning
// from the start after each rename.
template <class Items, class NameOf>
std::string UniqueName(const std::string& name, const Items& items, NameOf nameOf) {
  std::string candidate = name;
  for (int n = 0;;) {
    bool clash = false;
    for (const auto& item : items)
      if (nameOf(item) == candidate) {
        clash = true;
        break;
      }
    if (!clash) return candidate;
    ++n;
    candidate = name + " (" + std::to_string(n) + ")";
  }
}

bool Holds(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

}  // namespace

int Brain::AddLayer(const std::string& name) {
  Layer layer(*this);
  layer.Name = UniqueName(name, Layers, [](const Layer& l) -> const std::string& { return l.Name; });
  Layers.push_back(std::move(layer));
  return static_cast<int>(Layers.size()) - 1;
}

void Brain::RemoveLayer(int index) {
  Layer* layer = GetLayer(index);
  if (!layer) return;
  for (int id : layer->Actions) Actions.Remove(id);
  Layers.erase(Layers.begin() + index);
}

void Brain::MoveLayerUp(int index) {
  if (index > 0 && index < static_cast<int>(Layers.size())) std::swap(Layers[index - 1], Layers[index]);
}

void Brain::MoveLayerDown(int index) {
  if (index >= 0 && index < static_cast<int>(Layers.size()) - 1) std::swap(Layers[index], Layers[index + 1]);
}

int Brain::AddAction(int layerIndex, int parent, std::unique_ptr<BaseAction> action, Holdout::Vector2 editorPosition) {
  ActionNode node(std::move(action));
  node.EditorPosition = editorPosition;
  node.Parent = parent;
  const int id = generateId();
  ActionNode& placed = Actions.Set(id, std::move(node));
  if (Layer* layer = GetLayer(layerIndex)) layer->AddAction(id);
  placed.ManageSuccessTrigger(*this);
  placed.ManageFailureTrigger(*this);
  return id;
}

int Brain::AddSuperAction(int layerIndex, int parent, Holdout::Vector2 editorPosition) {
  ActionNode node(*this);
  node.Name = "Super Action";
  node.EditorPosition = editorPosition;
  node.Parent = parent;
  const int id = generateId();
  ActionNode& placed = Actions.Set(id, std::move(node));
  if (Layer* layer = GetLayer(layerIndex)) layer->AddAction(id);
  placed.ManageSuccessTrigger(*this);
  placed.ManageFailureTrigger(*this);
  return id;
}

void Brain::RemoveAction(int id) {
  // Nested actions are removed depth first from an explicit stack, so a
  // deeply nested brain cannot exhaust the call stack. The stack holds the
  // actions whose removal is under way; one already on it (a Parent cycle)
  // is not entered again. Removing never changes a Parent, so the children
  // of each action are listed once, in identifier order (the order a scan
  // of the map finds them in).
  std::unordered_map<int, std::vector<int>> children;
  for (const auto& [key, a] : Actions) children[a.Parent].push_back(key);
  std::unordered_map<int, std::size_t> next;
  std::vector<int> removing{id};
  removeNestedExpressions(id);
  while (!removing.empty()) {
    const int current = removing.back();
    int child = 0;
    if (const auto it = children.find(current); it != children.end()) {
      std::size_t& i = next[current];
      while (i < it->second.size() && child == 0) {
        const int candidate = it->second[i];
        if (GetAction(candidate) && !Holds(removing, candidate)) child = candidate;
        else ++i;
      }
    }
    if (child != 0) {
      removing.push_back(child);
      removeNestedExpressions(child);
      continue;
    }
    finishRemovingAction(current);
    removing.pop_back();
  }
}

void Brain::removeNestedExpressions(int id) {
  _temp.clear();
  for (const auto& [key, e] : Expressions)
    if (e.Parent == id) _temp.push_back(key);
  const std::vector<int> expressions = _temp;
  for (int e : expressions) RemoveExpression(e);
}

void Brain::finishRemovingAction(int id) {
  if (ActionNode* a = GetAction(id)) {
    while (!a->Triggers.empty()) {
      const int t = a->Triggers.back();
      RemoveNodeTrigger(t);
      std::erase(a->Triggers, t);
    }
    while (!a->Extensions.empty()) {
      const int e = a->Extensions.back();
      RemoveExtension(e);
      std::erase(a->Extensions, e);
    }
    Actions.Remove(id);
  }
  ClearValue(id);
  for (Layer& layer : Layers) layer.RemoveAction(id);
}

int Brain::AddExpression(int layerIndex, int parent, std::unique_ptr<BaseExpression> expression,
                         Holdout::Vector2 editorPosition) {
  const bool isSave = IsSaveExpression(expression.get());
  ExpressionNode node(std::move(expression));
  node.EditorPosition = editorPosition;
  node.Parent = parent;
  const int id = generateId();
  Expressions.Set(id, std::move(node));
  if (Layer* layer = GetLayer(layerIndex)) layer->AddExpression(id, isSave);
  return id;
}

void Brain::RemoveExpression(int id) {
  Expressions.Remove(id);
  ClearValue(id);
  for (Layer& layer : Layers) layer.RemoveExpression(id);
}

int Brain::AddComment(int layerIndex, int parent, Holdout::Vector2 editorPosition) {
  CommentNode node;
  node.EditorPosition = editorPosition;
  node.Parent = parent;
  const int id = generateId();
  Comments.Set(id, std::move(node));
  if (Layer* layer = GetLayer(layerIndex)) layer->AddComment(id);
  return id;
}

void Brain::RemoveComment(int id) {
  Comments.Remove(id);
  ClearValue(id);
  for (Layer& layer : Layers) layer.RemoveComment(id);
}

int Brain::AddExtension(int, int parent, std::unique_ptr<BaseExtension> extension) {
  ExtensionNode node(std::move(extension));
  node.Parent = parent;
  const int id = generateId();
  Extensions.Set(id, std::move(node));
  return id;
}

void Brain::RemoveExtension(int id) {
  Extensions.Remove(id);
  ClearValue(id);
}

int Brain::AddNodeTrigger(const std::string& name) {
  return addNodeTrigger(name, NodeTriggerType::Basic, 0, false, AIEvent::Trigger);
}

int Brain::AddNodeTrigger(const std::string& name, NodeTriggerType type) {
  return addNodeTrigger(name, type, 0, false, AIEvent::Trigger);
}

int Brain::AddNodeCustomTrigger(const std::string& name, int id) {
  return addNodeTrigger(name, NodeTriggerType::Custom, id, false, AIEvent::Trigger);
}

int Brain::AddNodeTrigger(const std::string& name, AIEvent eventType) {
  return addNodeTrigger(name, NodeTriggerType::Event, 0, false, eventType);
}

int Brain::AddNodeExpressionTrigger(const std::string& name, bool value) {
  return addNodeTrigger(name, NodeTriggerType::Expression, 0, value, AIEvent::Trigger);
}

int Brain::addNodeTrigger(const std::string& name, NodeTriggerType type, int id, bool value, AIEvent eventType) {
  NodeTrigger trigger;
  trigger.Name = name;
  trigger.Type = type;
  trigger.ID = id;
  trigger.ExpressionValue = value;
  trigger.Event = eventType;
  if (type == NodeTriggerType::Event) {
    std::string argName;
    ValueType argType;
    for (int i = 0; i < 4; ++i)
      if (GetInfo(eventType, i, argName, argType)) trigger.AddValue(*this, argName, argType);
  }
  const int key = generateId();
  NodeTriggers.Set(key, std::move(trigger));
  return key;
}

void Brain::RemoveNodeTrigger(int id) {
  // Identifiers up to 0 name no trigger; scrubbing them would strip
  // placeholders and built-in references all over the brain.
  if (id <= 0) return;
  if (NodeTrigger* t = GetNodeTrigger(id)) {
    t->ClearValues(*this);
    NodeTriggers.Remove(id);
  }
  ClearValue(id);
}

int Brain::AddVariable(ValueType type, const std::string& name, VariableClass class_) {
  Variable v;
  v.Value.Type = type;
  v.Class = class_;
  v.Name = class_ == VariableClass::Parameter
               ? name
               : UniqueName(name, Variables, [](const auto& entry) -> const std::string& { return entry.second.Name; });
  const int id = generateId();
  Variables.Set(id, std::move(v));
  return id;
}

void Brain::RemoveVariable(int id) {
  Variables.Remove(id);
  ClearValue(id);
}

int Brain::AddTrigger(const std::string& name) {
  Trigger t;
  t.Name = UniqueName(name, Triggers, [](const auto& entry) -> const std::string& { return entry.second.Name; });
  const int id = generateId();
  Triggers.Set(id, std::move(t));
  return id;
}

void Brain::RemoveTrigger(int id) {
  Triggers.Remove(id);
  ClearValue(id);
}

void Brain::ClearValue(int id) {
  // Identifiers up to 0 never name a removed object: 0 is none and the
  // negative ones are built-ins and pseudo-nodes, which stay.
  if (id <= 0) return;
  for (Layer& layer : Layers) {
    layer.Entry.ClearValue(id);
    layer.Any.ClearValue(id);
  }
  for (auto& [key, a] : Actions) a.ClearValue(id);
  for (auto& [key, e] : Expressions) e.ClearValue(id);
  for (auto& [key, t] : NodeTriggers) t.ClearValue(id);
  for (auto& [key, x] : Extensions) x.ClearValue(id);
}

}  // namespace Flintmarch::AI
