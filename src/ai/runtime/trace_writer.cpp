/*
 * Turns each observer callback into one line of JSON on the stream. A callback builds its record
 * in a local writer: Begin opens the object and adds the shared fields, the callback adds its own,
 * closes the object, writes the text and counts the record. Ids are paired with names looked up
 * through the State's brain or scene object, so a trace can be read without the graph at hand.
 */
#include "ai/runtime/trace_writer.h"

#include <ostream>
#include <string>

#include "ai/model/json_writer.h"
#include "ai/runtime/state.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {

const char* AIResultTypeName(AIResultType type) {
  switch (type) {
    case AIResultType::Nothing: return "Nothing";
    case AIResultType::Hold: return "Hold";
    case AIResultType::Success: return "Success";
    case AIResultType::Failure: return "Failure";
    case AIResultType::TimeOut: return "TimeOut";
    case AIResultType::Finish: return "Finish";
    case AIResultType::Triggered: return "Triggered";
  }
  // Reached only for a value outside the listed enumerators. With no default case, compilers can
  // warn when a new enumerator is left out of the switch.
  return "Nothing";
}

namespace {

// A null `name` becomes JSON null, which keeps a failed lookup apart from an item whose name is
// empty.
void Named(JsonWriter& w, const char* key, int id, const std::string* name) {
  w.Key(key);
  w.BeginObject(true);
  w.Key("id");
  w.Int(id);
  w.Key("name");
  if (name)
    w.String(*name);
  else
    w.Null();
  w.EndObject();
}

// Without a brain, or when the lookup yields null, the id is still written, with a null name.
void Node(JsonWriter& w, const char* key, const State& state, int id) {
  const ActionNode* node = state.Brain() ? state.Brain()->GetAction(id) : nullptr;
  Named(w, key, id, node ? &node->Name : nullptr);
}

void TriggerRef(JsonWriter& w, const State& state, int id) {
  const NodeTrigger* t = state.Brain() ? state.Brain()->GetNodeTrigger(id) : nullptr;
  Named(w, "trigger", id, t ? &t->Name : nullptr);
}

// Opens a record with its frame and agent.
void Begin(JsonWriter& w, std::int64_t frame, const State& state, const char* type) {
  // The object stays open for the caller's own fields, so the caller must end it before taking the
  // text.
  w.BeginObject(true);
  w.Key("frame");
  w.Int(frame);
  const Holdout::GameObject* o = state.Object();
  // A State without a scene object is written as id 0 with a null name.
  Named(w, "agent", o ? static_cast<int>(o->slot()) : 0, o ? &o->name() : nullptr);
  w.Key("type");
  w.String(type);
}

std::int64_t FrameOf(const State& state) { return state.World().time().frameCount; }

}  // namespace

TraceWriter::TraceWriter(std::ostream& out) : out_(out) {
  // The header is not counted in records_.
  out_ << "{\"format\":\"" << kFormat << "\"}\n";
}

void TraceWriter::OnTransition(const TransitionRecord& r) {
  JsonWriter w(0);
  // The frame comes from the record here, while the other callbacks read the world's current frame
  // count.
  Begin(w, r.Frame, *r.Agent, "transition");
  w.Key("layer");
  w.Int(r.Layer);
  Node(w, "from", *r.Agent, r.From);
  Node(w, "to", *r.Agent, r.To);
  TriggerRef(w, *r.Agent, r.Trigger);
  w.Key("cause");
  w.String(TransitionKindName(r.Kind));
  w.Key("exitClimbs");
  w.Int(r.ExitClimbs);
  w.Key("failClimbs");
  w.Int(r.FailClimbs);
  w.EndObject();
  out_ << w.text() << "\n";
  ++records_;
}

void TraceWriter::OnEventFed(const State& state, const EventDesc& desc, bool isHeard) {
  JsonWriter w(0);
  Begin(w, FrameOf(state), state, "event");
  w.Key("event");
  w.String(EnumText(desc.Type));
  // Other event types leave out id and name, so a reader of the trace must treat both as optional.
  if (desc.Type == AIEvent::Trigger) {
    w.Key("id");
    w.Int(desc.ID);
    w.Key("name");
    w.String(desc.Name);
  }
  w.Key("heard");
  w.Bool(isHeard);
  w.EndObject();
  out_ << w.text() << "\n";
  ++records_;
}

void TraceWriter::OnEventConsumed(const State& state, int layer, int trigger, const EventDesc& desc) {
  JsonWriter w(0);
  Begin(w, FrameOf(state), state, "consumed");
  w.Key("layer");
  w.Int(layer);
  TriggerRef(w, state, trigger);
  w.Key("event");
  w.String(EnumText(desc.Type));
  w.EndObject();
  out_ << w.text() << "\n";
  ++records_;
}

void TraceWriter::OnActionResult(const State& state, int layer, int node, const AIResult& result) {
  JsonWriter w(0);
  Begin(w, FrameOf(state), state, "result");
  w.Key("layer");
  w.Int(layer);
  Node(w, "node", state, node);
  w.Key("result");
  w.String(AIResultTypeName(result.Type));
  // A Success with CanHold set gets a time; a plain Success doesn't.
  if (result.Type == AIResultType::Hold || result.CanHold) {
    w.Key("time");
    w.Float(result.Time);
  }
  w.EndObject();
  out_ << w.text() << "\n";
  ++records_;
}

}  // namespace Flintmarch::AI
