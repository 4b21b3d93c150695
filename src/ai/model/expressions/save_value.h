#pragma once
// Stores a value into one of the agent's variables and gives it back. The
// save database of a layer lists every SaveValue, so the runtime evaluates it
// when the triggers it depends on fire.
#include <string>

#include "ai/model/attachment.h"
#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

class SaveValue : public SaveValueBase {
  FLINTMARCH_ATTACHMENT(SaveValue, SaveValueBase)
 public:
  SaveValue() = default;
  // Saving into `variable`, starting from that variable's own value when the
  // brain has it.
  SaveValue(const Brain& brain, VariableReference variable);

  VariableReference Variable;
  AI::Value Value;
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};

}  // namespace Flintmarch::AI
