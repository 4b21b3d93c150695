#pragma once
// A brain variable: declared by the user (Listed, Visible) or made for a node
// trigger's argument (Parameter). Its Value is the initial value and its
// Value.Type the variable's type.
#include <string>

#include "ai/model/value.h"

namespace Flintmarch::AI {

class Variable {
 public:
  std::string Name;
  AI::Value Value;
  VariableClass Class = VariableClass::Listed;
  Rect LocalEditorRect;
  Rect ScreenEditorRect;
  // Editor bookkeeping that the brain operations neither set nor read.
  int OwningNode = 0;
  bool HasConnection = false;
};

}  // namespace Flintmarch::AI
