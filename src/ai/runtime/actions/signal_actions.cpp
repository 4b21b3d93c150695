/*
 * Delivers events and custom triggers to agents by feeding an EventDesc into their State. Each
 * Update first resolves the arguments in the sender's state, then picks the receivers: FeedArea
 * queries the actors around a point, FeedTargets looks up given objects, and the SetOff actions
 * without a target feed the sender itself. StateRegistry maps a game object to its agent's State,
 * and objects it finds no State for are passed over. The area and target actions turn "was anyone
 * fed" into finish or failure, while the self-directed ones always finish.
 */
#include "ai/runtime/actions/signal_actions.h"

#include <array>

#include "ai/model/trigger.h"
#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/event_desc.h"
#include "ai/runtime/state.h"
#include "ai/runtime/state_registry.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// Arguments are dereferenced here, against the sender's state, so a receiver gets finished values
// and not references it would look up among its own variables.
EventDesc MakeEvent(State& state, AIEvent type, int id, std::string name, const EventArguments& args) {
  EventDesc desc;
  desc.Type = type;
  desc.ID = id;
  desc.Name = std::move(name);
  desc.Value0 = state.Dereference(args.Value0);
  desc.Value1 = state.Dereference(args.Value1);
  desc.Value2 = state.Dereference(args.Value2);
  desc.Value3 = state.Dereference(args.Value3);
  return desc;
}

// A custom trigger travels by the name it has in the sender's brain (no
// name when the sender's brain has no such trigger, which nobody matches).
EventDesc MakeTriggerEvent(State& state, TriggerReference trigger, const EventArguments& args) {
  // Only the name is sent and the ID stays 0, because an ID has meaning just within the brain that
  // declares it.
  const AI::Trigger* t = state.Brain() ? state.Brain()->GetTrigger(trigger.ID) : nullptr;
  return MakeEvent(state, AIEvent::Trigger, 0, t ? t->Name : std::string(), args);
}

// Feeds `desc` to the AI agents of `team` around the area's centre; true
// when at least one was fed. The receivers are gathered before any is fed,
// as feeding an agent may run queries of its own.
template <class A>
bool FeedArea(State& state, const A& action, const EventDesc& desc) {
  // Works for any action type with Center, Radius, Team, IncludeDead and IncludeSelf members.
  // These are all resolved before the query runs, so resolving them cannot replace the results in
  // util.Actors.
  Actor* self = state.Actor();
  const Vector3 center = state.GetPosition(action.Center);
  const float radius = state.Dereference(action.Radius).Float();
  const ActorTeam team = state.Dereference(action.Team).Team();
  // The query skips the actor passed as ignore; null means that nobody is skipped, which is how
  // the sender gets included.
  const BaseActor* ignore = state.Dereference(action.IncludeSelf).Bool() ? nullptr : self;
  AIUtil& util = AIUtil::Of(state.World());
  const int count = state.Dereference(action.IncludeDead).Bool() ? util.FindActorsIncludingDead(center, radius, ignore)
                                                                 : util.FindActors(center, radius, ignore);
  StateRegistry& registry = StateRegistry::Of(state.World());
  std::array<State*, AIUtil::MaxActors> receivers{};
  int fed = 0;
  for (int i = 0; i < count; ++i) {
    BaseActor* actor = util.Actors[static_cast<std::size_t>(i)];
    if (!AIUtil::CompareTeams(self, actor, team)) continue;
    // `fed` is both the count and the next free slot, so receivers stay packed at the front. With
    // 5 actors found, 2 of the wrong team and 1 without a State, slots 0 and 1 are filled and fed
    // ends at 2.
    if (State* receiver = registry.Find(&actor->gameObject())) receivers[static_cast<std::size_t>(fed++)] = receiver;
  }
  for (int i = 0; i < fed; ++i) receivers[static_cast<std::size_t>(i)]->Feed(desc, false);
  return fed > 0;
}

// Feeds `desc` to the agent of a scene-object value, or of each element of
// an array value's storage (its full length); true when at least one was fed.
bool FeedTargets(State& state, const AI::Value& target, const EventDesc& desc) {
  StateRegistry& registry = StateRegistry::Of(state.World());
  const auto feed = [&](const AI::Value& v) {
    // The lookup decides who counts: a value whose object has no State is skipped and adds nothing
    // to the result.
    State* receiver = registry.Find(SceneObjectOf(v));
    if (receiver) receiver->Feed(desc, false);
    return receiver != nullptr;
  };
  if (target.Type == ValueType::Array) {
    // Kept alive while the receivers run, whatever they do with their own values.
    const ValueArray storage = target.Array;
    int fed = 0;
    // A null storage ends the loop at once and gives false. An object listed twice is fed twice,
    // and one successful element is enough: three elements with a single agent among them return
    // true.
    for (std::size_t i = 0; storage && i < storage->size(); ++i) fed += feed((*storage)[i]) ? 1 : 0;
    return fed > 0;
  }
  // A value that is neither an array nor a scene object feeds nobody, so the calling action fails.
  return target.Type == ValueType::SceneObject && feed(target);
}

// Finish and Failure lead to the outcomes that the registrations below label, such as "Done" and
// "Unable".
AIResult DoneOrFailure(bool done) { return done ? AIResult::Finish() : AIResult::Failure(); }

// Callers name T and the compiler deduces C, so one body serves each action that derives from
// EventArguments.
template <class T, class C>
void ArgumentParams(C& c) {
  c.Param("Value0", &T::Value0, IgnoreNextValuesAttribute{});
  c.Param("Value1", &T::Value1);
  c.Param("Value2", &T::Value2);
  c.Param("Value3", &T::Value3);
}

// Registers the same five members that FeedArea reads. A new area action must declare them under
// these names to use either template.
template <class T, class C>
void AreaParams(C& c) {
  c.Class(SuccessAttribute{"Done"}, FailureAttribute{"None"}, ImmediateAttribute{true});
  PositionParam(c, "Center", &T::Center);
  c.Param("Radius", &T::Radius, ParamTypes::Float);
  c.Param("Team", &T::Team, ParamTypes::Team);
  c.Param("IncludeDead", &T::IncludeDead, ParamTypes::Boolean);
  c.Param("IncludeSelf", &T::IncludeSelf, ParamTypes::Boolean);
}

}  // namespace

AIResult SendEventInArea::Update(State& state, int, ActionState&) {
  // The event is built before FeedArea is entered, so the arguments are resolved ahead of the
  // actor query.
  return DoneOrFailure(FeedArea(state, *this, MakeEvent(state, Event, 0, {}, *this)));
}

AIEvent SendEventInArea::GetEvent(const Brain&) const { return Event; }

// The ID is stored even when the brain has no such trigger; the argument slots then keep their
// default types.
SetOffInArea::SetOffInArea(const Brain& brain, int id) {
  Trigger.ID = id;
  // The type has to be written AI::Trigger, since the member named Trigger hides it inside this
  // class.
  const AI::Trigger* t = brain.GetTrigger(id);
  if (!t) return;
  AI::Value* slots[] = {&Value0, &Value1, &Value2, &Value3};
  // Copies types only, not values, and stops at the four slots available. A trigger declaring two
  // values sets Value0 and Value1 and leaves the other two alone; one declaring six sets all four.
  for (std::size_t i = 0; i < t->Values.size() && i < 4; ++i) slots[i]->Type = t->Values[i].Type;
}

AIResult SetOffInArea::Update(State& state, int, ActionState&) {
  return DoneOrFailure(FeedArea(state, *this, MakeTriggerEvent(state, Trigger, *this)));
}

const AI::Trigger* SetOffInArea::GetTrigger(const Brain& brain) const { return brain.GetTrigger(Trigger.ID); }

AIResult SendEventTo::Update(State& state, int, ActionState&) {
  return DoneOrFailure(FeedTargets(state, state.Dereference(Target), MakeEvent(state, Event, 0, {}, *this)));
}

AIEvent SendEventTo::GetEvent(const Brain&) const { return Event; }

AIResult SetOffFor::Update(State& state, int, ActionState&) {
  return DoneOrFailure(FeedTargets(state, state.Dereference(Target), MakeTriggerEvent(state, Trigger, *this)));
}

const AI::Trigger* SetOffFor::GetTrigger(const Brain& brain) const { return brain.GetTrigger(Trigger.ID); }

AIResult SetOff::Update(State& state, int, ActionState&) {
  // Sender and receiver share one brain here, so the trigger goes by ID with an empty name, the
  // reverse of MakeTriggerEvent. No registry lookup is needed.
  state.Feed(MakeEvent(state, AIEvent::Trigger, Trigger.ID, {}, *this), false);
  return AIResult::Finish();
}

const AI::Trigger* SetOff::GetTrigger(const Brain& brain) const { return brain.GetTrigger(Trigger.ID); }

AIResult SetOffInvestigate::Update(State& state, int, ActionState&) {
  // The position is resolved now and wrapped as a plain vector, so the event carries a fixed point
  // even when Position refers to an object that moves later.
  state.Feed(AIEvent::Investigate, AI::Value(state.GetPosition(Position), ValueType::Vector3), false);
  return AIResult::Finish();
}

AIResult SetOffSearch::Update(State& state, int, ActionState&) {
  state.Feed(AIEvent::Search, AI::Value(state.GetPosition(Position), ValueType::Vector3), false);
  return AIResult::Finish();
}

FLINTMARCH_REGISTER_ATTACHMENT(SendEventInArea, [](auto& c) {
  AreaParams<SendEventInArea>(c);
  c.Param("Event", &SendEventInArea::Event);
  ArgumentParams<SendEventInArea>(c);
})

FLINTMARCH_REGISTER_ATTACHMENT(SetOffInArea, [](auto& c) {
  AreaParams<SetOffInArea>(c);
  c.Param("Trigger", &SetOffInArea::Trigger);
  ArgumentParams<SetOffInArea>(c);
})

FLINTMARCH_REGISTER_ATTACHMENT(SendEventTo, [](auto& c) {
  c.Class(SuccessAttribute{"Done"}, FailureAttribute{"Unable"});
  c.Param("Target", &SendEventTo::Target, ParamTypes::SceneObjects);
  c.Param("Event", &SendEventTo::Event);
  ArgumentParams<SendEventTo>(c);
})

FLINTMARCH_REGISTER_ATTACHMENT(SetOffFor, [](auto& c) {
  c.Class(SuccessAttribute{"Done"}, FailureAttribute{"Unable"});
  c.Param("Target", &SetOffFor::Target, ParamTypes::SceneObjects);
  c.Param("Trigger", &SetOffFor::Trigger);
  ArgumentParams<SetOffFor>(c);
})

FLINTMARCH_REGISTER_ATTACHMENT(SetOff, [](auto& c) {
  // No failure label is given, because Update has no failing path. The same goes for the two
  // registrations that follow.
  c.Class(SuccessAttribute{"Done"});
  c.Param("Trigger", &SetOff::Trigger);
  ArgumentParams<SetOff>(c);
})

FLINTMARCH_REGISTER_ATTACHMENT(SetOffInvestigate, [](auto& c) {
  c.Class(FolderAttribute{"Set Off"}, SuccessAttribute{"Done"});
  PositionParam(c, "Position", &SetOffInvestigate::Position);
})

FLINTMARCH_REGISTER_ATTACHMENT(SetOffSearch, [](auto& c) {
  c.Class(FolderAttribute{"Set Off"}, SuccessAttribute{"Done"});
  PositionParam(c, "Position", &SetOffSearch::Position);
})

}  // namespace Flintmarch::AI
