/*
 * Maintains a trigger's argument variables, its saves and its references to other objects. Each
 * argument is a variable owned by the brain, with its identifier in Values, so adding or removing
 * one changes both places.
 */
#include "ai/model/node_trigger.h"

#include <algorithm>
#include <iterator>

#include "ai/model/brain.h"

namespace Flintmarch::AI {

std::string EnumText(NodeTriggerType t) {
  static constexpr const char* names[] = {"Basic", "Expression", "Custom", "Event"};
  const auto n = static_cast<std::int32_t>(t);
  // A number without a name is given as its decimal digits, so 7 becomes "7".
  if (n >= 0 && n < static_cast<std::int32_t>(std::size(names))) return names[n];
  return std::to_string(n);
}

bool NodeTrigger::IsUsingVariable(int id) const {
  return Type == NodeTriggerType::Expression && Expression.ID == id;
}

void NodeTrigger::AddSave(int save) {
  // The layer's walk can reach one trigger through several arguments of the same save.
  if (std::find(Saves.begin(), Saves.end(), save) == Saves.end()) Saves.push_back(save);
}

bool NodeTrigger::ContainsValue(int id) const { return std::find(Values.begin(), Values.end(), id) != Values.end(); }

void NodeTrigger::AddValue(Brain& brain, const std::string& name, ValueType type) {
  // The Parameter class is what Layer::evaluateValue tests before it looks for triggers holding
  // this identifier.
  Values.push_back(brain.AddVariable(type, name, VariableClass::Parameter));
}

void NodeTrigger::RemoveValueAt(Brain& brain, int index) {
  if (index < 0 || index >= static_cast<int>(Values.size())) return;
  brain.RemoveVariable(Values[index]);
  Values.erase(Values.begin() + index);
}

void NodeTrigger::ClearValue(int id) {
  if (Target == id) Target = 0;
  if (Expression.ID == id) Expression.ID = 0;
}

void NodeTrigger::ClearValues(Brain& brain) {
  // A copy: removing a variable must not disturb the walk.
  const std::vector<int> values = Values;
  for (int id : values) brain.RemoveVariable(id);
  Values.clear();
}

}  // namespace Flintmarch::AI
