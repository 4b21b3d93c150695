#pragma once
// Base of every action class: what an action node of the graph runs. The
// runtime types it takes are the runtime's own; the model only names them
// (AIResult, which an update returns by value, is the model's).
#include <string>

#include "ai/model/ai_result.h"
#include "ai/model/attachment.h"

namespace Flintmarch::AI {

class Brain;
class State;
class Trigger;
struct ActionState;

class BaseAction : public BaseAttachment {
  HOLDOUT_CLASS(BaseAction, BaseAttachment)
 public:
  virtual void Enter(State& state, int layer, ActionState& values);
  virtual void Exit(State& state, int layer, ActionState& values);
  virtual AIResult Update(State& state, int layer, ActionState& values) = 0;
  // The custom trigger whose arguments the action's fields supply; none by default.
  virtual const Trigger* GetTrigger(const Brain& brain) const;
  // The event the action raises; Trigger (0) by default.
  virtual AIEvent GetEvent(const Brain& brain) const;

  // Which extension classes the editor lets a node of this action carry,
  // from the class's allow descriptors.
  bool AllowMoveExtension() const;
  bool AllowAimExtension() const;
  bool AllowFireExtension() const;
  bool AllowCrouchExtension() const;
};

}  // namespace Flintmarch::AI
