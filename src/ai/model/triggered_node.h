#pragma once
// A node with outgoing node triggers (graph edges), evaluated in list order.
#include <vector>

#include "ai/model/layer_node.h"

namespace Flintmarch::AI {

class TriggeredNode : public LayerNode {
 public:
  TriggeredNode() = default;
  explicit TriggeredNode(std::unique_ptr<BaseAttachment> attachment) : LayerNode(std::move(attachment)) {}
  TriggeredNode(TriggeredNode&&) = default;
  TriggeredNode& operator=(TriggeredNode&&) = default;

  // Node-trigger identifiers, in the order the runtime evaluates them.
  std::vector<int> Triggers;

  // Widens to the widest of its node triggers.
  void AdjustPropertyWidth(const Brain& brain) override;
  // Also removes every occurrence of `id` from Triggers.
  void ClearValue(int id) override;
  virtual bool ContainsTrigger(int id) const;
  // Clears the saves of every listed node trigger that exists.
  virtual void ClearSaves(Brain& brain);

  // Appends and returns the new index.
  int AddTrigger(int id);
  // Removes the element at `index`; nothing when the index is outside the list.
  void RemoveTriggerAt(int index);
};

}  // namespace Flintmarch::AI
