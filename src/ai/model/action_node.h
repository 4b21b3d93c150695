#pragma once
// An action node: runs its action, or, without one, is a super action that
// contains a nested graph entered through its own Entry.
#include <memory>
#include <string>
#include <vector>

#include "ai/model/base_action.h"
#include "ai/model/entry_node.h"

namespace Flintmarch::AI {

struct NodeState;

class ActionNode : public TriggeredNode {
 public:
  ActionNode();
  // A super action with its Entry (0, 200), Any (0, 100), Exit (0, 0) and
  // Fail (0, -100) pseudo-nodes; the Entry's "Init" trigger is made in `brain`.
  explicit ActionNode(Brain& brain);
  // A node running `action`; its Name becomes the action's class name.
  explicit ActionNode(std::unique_ptr<BaseAction> action);
  ActionNode(ActionNode&&) = default;
  ActionNode& operator=(ActionNode&&) = default;

  std::string Name;
  bool HasLimitedTime = false;
  // Seconds after which the node times out when HasLimitedTime is set.
  AI::Value TimeLimit;
  int TimeOutTrigger = 0;
  int SuccessTrigger = 0;
  int FailureTrigger = 0;
  std::vector<int> Extensions;
  // The pseudo-nodes of a super action's nested graph; absent on plain actions.
  std::unique_ptr<EntryNode> Entry;
  std::unique_ptr<TriggeredNode> Any;
  std::unique_ptr<TriggeredNode> Exit;
  std::unique_ptr<TriggeredNode> Fail;
  // Highlight for the editor, set by the runtime when the node runs.
  mutable float EditorDebugValue = 0.0f;

  // The attachment as an action; none for a super action.
  BaseAction* Action() const;
  bool IsSuperAction() const { return Action() == nullptr; }
  // Whether the action's class is marked immediate.
  bool IsImmediate() const;

  bool ContainsExtension(int id) const;
  void AddExtension(int id);
  void RemoveExtensionAt(int index);

  // Time-out, success and failure triggers, the pseudo-nodes' triggers and
  // the node's own.
  bool ContainsTrigger(int id) const override;
  // The node's own triggers and its outcome triggers; not the pseudo-nodes'.
  void ClearSaves(Brain& brain) override;
  void AdjustPropertyWidth(const Brain& brain) override;
  // Outcome triggers equal to `id` become 0 and `id` leaves Extensions and
  // Triggers. The pseudo-nodes and TimeLimit are not visited.
  void ClearValue(int id) override;

  // Keep the success (failure) trigger and its argument variables in step
  // with the action class's outcome descriptors.
  // Running the node for one agent (defined with the runtime). Enter starts
  // an all-zero node state and begins the extensions; Update runs the action
  // (unless it is holding) and then every extension; Escape lets the action
  // exit, ends the extensions and drops the node state.
  void Enter(State& state, int layer, int id) const;
  AIResult Update(State& state, int layer, int id, NodeState& nodeState) const;
  void Escape(State& state, int layer, int id) const;

  void ManageSuccessTrigger(Brain& brain);
  void ManageFailureTrigger(Brain& brain);
  void AddTimeOutTrigger(Brain& brain);
  void RemoveTimeOutTrigger(Brain& brain);

 protected:
  const Holdout::ClassInfo& AttachmentFamily() const override;
};

}  // namespace Flintmarch::AI
