/*
 * Implements the brain node that wraps an action and keeps its outcome triggers in step with what
 * the action's class declares. The success, failure and time-out triggers are held as ids that the
 * Brain resolves, with 0 for none, while Entry, Any, Exit and Fail are nodes owned directly.
 * ManageSuccessTrigger and ManageFailureTrigger choose a name and parameters through
 * ManageOutcome, and SyncOutcomeTrigger applies them to the Brain. Run them again after the action
 * changes, or the triggers keep describing the old one.
 */
#include "ai/model/action_node.h"

#include <algorithm>

#include "ai/model/brain.h"

namespace Flintmarch::AI {

namespace {

// Sets nothing but the editor position; unlike EntryNode, such a node is built without the brain.
std::unique_ptr<TriggeredNode> PseudoNode(float x, float y) {
  auto node = std::make_unique<TriggeredNode>();
  node->EditorPosition = {x, y};
  return node;
}

bool Holds(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// Gets or creates the outcome trigger named `name`, then makes its argument
// variables follow `params` in order.
void SyncOutcomeTrigger(Brain& brain, int& trigger, const std::string& name,
                        const std::vector<OutcomeParameter>* params) {
  NodeTrigger* t = brain.GetNodeTrigger(trigger);
  if (t) {
    // Renamed in place, so the id stays the same and references to it keep working.
    t->Name = name;
  } else {
    // The new id goes back to the node through the reference parameter.
    trigger = brain.AddNodeTrigger(name);
    t = brain.GetNodeTrigger(trigger);
  }
  if (!params || params->empty()) {
    t->ClearValues(brain);
    return;
  }
  // Existing variables are reused by position, then the list is grown or cut to p. With one value
  // and three parameters, the first is renamed and two are added; with three values and two
  // parameters, index 2 is removed.
  const std::size_t p = params->size();
  for (std::size_t i = 0; i < p && i < t->Values.size(); ++i) {
    if (Variable* v = brain.GetVariable(t->Values[i])) {
      v->Name = (*params)[i].Name;
      v->Value.Type = (*params)[i].Type;
    }
  }
  for (std::size_t i = t->Values.size(); i < p; ++i) t->AddValue(brain, (*params)[i].Name, (*params)[i].Type);
  while (t->Values.size() > p) t->RemoveValueAt(brain, static_cast<int>(p));
}

// Three cases. A node without an action keeps a trigger under superName with no arguments. An
// action whose class declares no such outcome loses the trigger, and the id returns to 0.
// Otherwise the trigger takes the declared name and parameters.
void ManageOutcome(ActionNode& node, Brain& brain, int& trigger, const std::string& superName,
                   const std::optional<std::string>& descriptor, const std::vector<OutcomeParameter>& params) {
  if (!node.Action()) {
    SyncOutcomeTrigger(brain, trigger, superName, nullptr);
    return;
  }
  if (!descriptor || descriptor->empty()) {
    brain.RemoveNodeTrigger(trigger);
    trigger = 0;
    return;
  }
  SyncOutcomeTrigger(brain, trigger, *descriptor, &params);
}

}  // namespace

ActionNode::ActionNode() : TimeLimit(1.0f) {}

// Builds a node with no action but with the four inner nodes, stacked in the editor at heights
// 200, 100, 0 and -100.
ActionNode::ActionNode(Brain& brain)
    : TimeLimit(1.0f),
      Entry(std::make_unique<EntryNode>(brain)),
      Any(PseudoNode(0, 100)),
      Exit(PseudoNode(0, 0)),
      Fail(PseudoNode(0, -100)) {
  Entry->EditorPosition = {0, 200};
}

ActionNode::ActionNode(std::unique_ptr<BaseAction> action)
    : TriggeredNode(std::move(action)), TimeLimit(1.0f) {
  // Reads the name through Attachment() because the action parameter is empty once it has been
  // moved into the base.
  if (const BaseAttachment* a = Attachment()) Name = a->ClassName();
}

const Holdout::ClassInfo& ActionNode::AttachmentFamily() const { return BaseAction::StaticClass(); }

BaseAction* ActionNode::Action() const { return AttachmentAs<BaseAction>(Attachment()); }

bool ActionNode::IsImmediate() const {
  // No action, or a class that leaves Immediate unset, counts as not immediate.
  const BaseAction* a = Action();
  return a && a->GetAttachmentClass().Immediate.value_or(false);
}

bool ActionNode::ContainsExtension(int id) const { return Holds(Extensions, id); }

void ActionNode::AddExtension(int id) { Extensions.push_back(id); }

void ActionNode::RemoveExtensionAt(int index) {
  // An index outside the list is ignored. Only the reference is dropped here; the brain's
  // extension is left as it is.
  if (index < 0 || index >= static_cast<int>(Extensions.size())) return;
  Extensions.erase(Extensions.begin() + index);
}

// Triggers of the inner nodes count as this node's own. Those nodes exist only with some
// constructors, hence the null tests. Pass a real id, since unset outcome fields hold 0.
bool ActionNode::ContainsTrigger(int id) const {
  if (id == TimeOutTrigger || id == SuccessTrigger || id == FailureTrigger) return true;
  if (Entry && Entry->ContainsTrigger(id)) return true;
  if (Any && Any->ContainsTrigger(id)) return true;
  if (Exit && Exit->ContainsTrigger(id)) return true;
  if (Fail && Fail->ContainsTrigger(id)) return true;
  return TriggeredNode::ContainsTrigger(id);
}

void ActionNode::ClearSaves(Brain& brain) {
  TriggeredNode::ClearSaves(brain);
  for (int id : {SuccessTrigger, FailureTrigger, TimeOutTrigger})
    if (id > 0)
      if (NodeTrigger* t = brain.GetNodeTrigger(id)) t->ClearSaves();
}

void ActionNode::AdjustPropertyWidth(const Brain& brain) {
  TriggeredNode::AdjustPropertyWidth(brain);
  // The width only grows from the base result: with 100 there, a trigger of 120 and an extension
  // of 150, it ends at 150.
  for (int id : {SuccessTrigger, FailureTrigger, TimeOutTrigger})
    if (const NodeTrigger* t = brain.GetNodeTrigger(id)) PropertyWidth = std::max(PropertyWidth, t->PropertyWidth);
  for (int id : Extensions)
    if (const ExtensionNode* e = brain.GetExtension(id)) PropertyWidth = std::max(PropertyWidth, e->PropertyWidth);
}

// Forgets an id wherever this node refers to it; the object behind the id is not touched.
void ActionNode::ClearValue(int id) {
  if (SuccessTrigger == id) SuccessTrigger = 0;
  if (FailureTrigger == id) FailureTrigger = 0;
  if (TimeOutTrigger == id) TimeOutTrigger = 0;
  // Runs backwards so that erasing an entry does not shift those still to be checked. Repeated ids
  // all go.
  for (int i = static_cast<int>(Extensions.size()) - 1; i >= 0; --i)
    if (Extensions[i] == id) Extensions.erase(Extensions.begin() + i);
  TriggeredNode::ClearValue(id);
}

void ActionNode::ManageSuccessTrigger(Brain& brain) {
  const BaseAction* a = Action();
  // These empty values give the conditionals below something to yield without an action;
  // ManageOutcome returns on a missing action before reading them.
  static const std::optional<std::string> none;
  static const std::vector<OutcomeParameter> noParams;
  ManageOutcome(*this, brain, SuccessTrigger, "Done", a ? a->GetAttachmentClass().Success : none,
                a ? a->GetAttachmentClass().SuccessParameters : noParams);
}

void ActionNode::ManageFailureTrigger(Brain& brain) {
  const BaseAction* a = Action();
  static const std::optional<std::string> none;
  static const std::vector<OutcomeParameter> noParams;
  // Same path as for success, with "Failure" as the name while the node has no action.
  ManageOutcome(*this, brain, FailureTrigger, "Failure", a ? a->GetAttachmentClass().Failure : none,
                a ? a->GetAttachmentClass().FailureParameters : noParams);
}

void ActionNode::AddTimeOutTrigger(Brain& brain) {
  // Does nothing when the id already resolves, so repeated calls keep one trigger.
  if (!brain.GetNodeTrigger(TimeOutTrigger)) TimeOutTrigger = brain.AddNodeTrigger("Time Out");
}

void ActionNode::RemoveTimeOutTrigger(Brain& brain) {
  brain.RemoveNodeTrigger(TimeOutTrigger);
  // Reset so that the node does not hold on to a removed id.
  TimeOutTrigger = 0;
}

}  // namespace Flintmarch::AI
