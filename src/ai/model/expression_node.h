#pragma once
// A node whose expression stands for a value: a Value whose ID names this
// node is the expression's result.
#include <memory>

#include "ai/model/base_expression.h"
#include "ai/model/layer_node.h"

namespace Flintmarch::AI {

class ExpressionNode : public LayerNode {
 public:
  ExpressionNode() = default;
  explicit ExpressionNode(std::unique_ptr<BaseExpression> expression) : LayerNode(std::move(expression)) {}
  ExpressionNode(ExpressionNode&&) = default;
  ExpressionNode& operator=(ExpressionNode&&) = default;

  BaseExpression* Expression() const;
  // The expression's value for node `id` in the agent's state; a default
  // Value when the node has no expression.
  Value Evaluate(int id, State& state) const;

 protected:
  const Holdout::ClassInfo& AttachmentFamily() const override;
};

}  // namespace Flintmarch::AI
