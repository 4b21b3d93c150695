#pragma once
// Agents talking to one another: events and custom triggers delivered to
// the agents inside an area, to given objects, or to the agent itself.
// Other agents receive them as told (not heard); custom triggers travel by
// name, so agents running different brains react to a trigger of the same
// name. Each acts once and finishes ("Done") or fails when nobody received.
#include "ai/model/base_action.h"
#include "ai/model/brain.h"

namespace Flintmarch::AI {

// The four argument slots an event or custom trigger carries.
struct EventArguments {
  AI::Value Value0;
  AI::Value Value1;
  AI::Value Value2;
  AI::Value Value3;
};

// Feeds Event to the AI agents of Team within Radius of Center.
class SendEventInArea : public BaseAction, public EventArguments {
  FLINTMARCH_ATTACHMENT(SendEventInArea, BaseAction)
 public:
  AI::Value Center{AI::Value::Builtin(BuiltinValue::SelfPosition)};
  // [m]
  AI::Value Radius{10.0f};
  AI::Value Team{ActorTeam::Friendly};
  AI::Value IncludeDead{false};
  AI::Value IncludeSelf{false};
  AIEvent Event = AIEvent::Investigate;

  SendEventInArea() = default;
  explicit SendEventInArea(AIEvent event) : Event(event) {}
  AIResult Update(State& state, int layer, ActionState& values) override;
  AIEvent GetEvent(const Brain& brain) const override;
};

// Sets off the custom trigger for the AI agents of Team within Radius of Center.
class SetOffInArea : public BaseAction, public EventArguments {
  FLINTMARCH_ATTACHMENT(SetOffInArea, BaseAction)
 public:
  AI::Value Center{AI::Value::Builtin(BuiltinValue::SelfPosition)};
  AI::Value Radius{10.0f};
  AI::Value Team{ActorTeam::Friendly};
  AI::Value IncludeDead{false};
  AI::Value IncludeSelf{false};
  // A custom trigger of the sender's brain.
  TriggerReference Trigger;

  SetOffInArea() = default;
  // Takes the argument types the brain's trigger `id` declares.
  SetOffInArea(const Brain& brain, int id);
  AIResult Update(State& state, int layer, ActionState& values) override;
  const AI::Trigger* GetTrigger(const Brain& brain) const override;
};

// Feeds Event to the agent of Target (or of each element of an array).
class SendEventTo : public BaseAction, public EventArguments {
  FLINTMARCH_ATTACHMENT(SendEventTo, BaseAction)
 public:
  AI::Value Target;
  AIEvent Event = AIEvent::Investigate;
  AIResult Update(State& state, int layer, ActionState& values) override;
  AIEvent GetEvent(const Brain& brain) const override;
};

// Sets off the custom trigger for the agent of Target (or of each element of an array).
class SetOffFor : public BaseAction, public EventArguments {
  FLINTMARCH_ATTACHMENT(SetOffFor, BaseAction)
 public:
  AI::Value Target;
  TriggerReference Trigger;
  AIResult Update(State& state, int layer, ActionState& values) override;
  const AI::Trigger* GetTrigger(const Brain& brain) const override;
};

// Sets off one of the agent's own brain's custom triggers, by identifier.
class SetOff : public BaseAction, public EventArguments {
  FLINTMARCH_ATTACHMENT(SetOff, BaseAction)
 public:
  TriggerReference Trigger;
  AIResult Update(State& state, int layer, ActionState& values) override;
  const AI::Trigger* GetTrigger(const Brain& brain) const override;
};

// Makes the agent investigate Position.
class SetOffInvestigate : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetOffInvestigate, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Makes the agent search from Position.
class SetOffSearch : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetOffSearch, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
