#pragma once
// An outgoing edge of a node with its firing condition.
#include <string>
#include <vector>

#include "ai/model/ai_event.h"
#include "ai/model/editable.h"
#include "ai/model/value.h"

namespace Flintmarch::AI {

enum class NodeTriggerType : std::int32_t {
  // Fires when its source says so: entry Init, action success, failure or time-out.
  Basic = 0,
  Expression = 1,
  Custom = 2,
  Event = 3,
};

std::string EnumText(NodeTriggerType t);

class NodeTrigger : public Editable {
 public:
  std::string Name;
  // An action identifier, ExitID, FailID, or 0.
  int Target = 0;
  // Persisted; the brain operations neither set nor read it.
  int Owner = 0;
  Rect LocalEditorRect;
  // Highlight for the editor, set by the runtime when the trigger fires.
  mutable float EditorDebugValue = 0.0f;
  NodeTriggerType Type = NodeTriggerType::Basic;
  // For Custom: the custom trigger it waits for.
  int ID = 0;
  // For Event: the event it waits for.
  AIEvent Event = AIEvent::Trigger;
  // For Expression: the condition, always a reference.
  AI::Value Expression;
  // For Expression: the result that fires it.
  bool ExpressionValue = false;
  // The Parameter variables that receive the trigger's arguments, in order.
  std::vector<int> Values;
  // Save expressions evaluated when it fires.
  std::vector<int> Saves;

  // True for an Expression trigger whose condition is variable `id`.
  bool IsUsingVariable(int id) const;
  void ClearSaves() { Saves.clear(); }
  // Appends `save` unless it is already there.
  void AddSave(int save);
  bool ContainsValue(int id) const;

  // Adds a Parameter variable for one more argument.
  void AddValue(Brain& brain, const std::string& name, ValueType type);
  // Removes argument `index` and its variable; nothing outside the list.
  void RemoveValueAt(Brain& brain, int index);
  void ClearValue(int id);
  // Removes every argument variable.
  void ClearValues(Brain& brain);
};

}  // namespace Flintmarch::AI
