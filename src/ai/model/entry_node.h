#pragma once
// The entry pseudo-node of a layer or super action. When its container is
// entered, its triggers are tried in order and, if none fires, Init fires.
#include "ai/model/triggered_node.h"

namespace Flintmarch::AI {

class EntryNode : public TriggeredNode {
 public:
  EntryNode() = default;
  // Creates the node's basic "Init" trigger in `brain`.
  explicit EntryNode(Brain& brain);
  EntryNode(EntryNode&&) = default;
  EntryNode& operator=(EntryNode&&) = default;

  int Init = 0;

  // True for Init as well as for the listed triggers.
  bool ContainsTrigger(int id) const override;
};

}  // namespace Flintmarch::AI
