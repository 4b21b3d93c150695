#pragma once
// A note the editor shows inside a layer or super action.
#include <string>

#include "ai/model/layer_node.h"

namespace Flintmarch::AI {

class CommentNode : public LayerNode {
 public:
  CommentNode() = default;
  CommentNode(CommentNode&&) = default;
  CommentNode& operator=(CommentNode&&) = default;

  std::string Text;
};

}  // namespace Flintmarch::AI
