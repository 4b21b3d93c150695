/*
 * Registers the expression bases and recognises save expressions by class ancestry.
 */
#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

HOLDOUT_REGISTER_CLASS(BaseExpression, "Flintmarch.AI.BaseExpression", nullptr)
HOLDOUT_REGISTER_CLASS(SaveValueBase, "Flintmarch.AI.SaveValueBase", nullptr)

std::string BaseExpression::GetText(const Brain&) const { return ClassName() + "()"; }

// A null expression gives false before IsA is reached.
bool IsSaveExpression(const BaseExpression* expression) {
  return expression && expression->IsA(SaveValueBase::StaticClass());
}

}  // namespace Flintmarch::AI
