/*
 * Creates an entry node's Init trigger and counts it among the triggers the node contains.
 */
#include "ai/model/entry_node.h"

#include "ai/model/brain.h"

namespace Flintmarch::AI {

EntryNode::EntryNode(Brain& brain) : Init(brain.AddNodeTrigger("Init")) {}

bool EntryNode::ContainsTrigger(int id) const { return id == Init || TriggeredNode::ContainsTrigger(id); }

}  // namespace Flintmarch::AI
