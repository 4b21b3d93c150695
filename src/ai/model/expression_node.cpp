/*
 * Fetches the node's attachment as an expression on each call, so evaluation follows whatever is
 * attached at that moment.
 */
#include "ai/model/expression_node.h"

namespace Flintmarch::AI {

BaseExpression* ExpressionNode::Expression() const { return AttachmentAs<BaseExpression>(Attachment()); }

Value ExpressionNode::Evaluate(int id, State& state) const {
  BaseExpression* e = Expression();
  return e ? e->Evaluate(id, state) : Value();
}

const Holdout::ClassInfo& ExpressionNode::AttachmentFamily() const { return BaseExpression::StaticClass(); }

}  // namespace Flintmarch::AI
