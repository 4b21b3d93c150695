#pragma once
// What a State reports to whoever watches it (the trace writer, the replay
// recorder, a test): layer transitions, events fed and consumed, and action
// results. A State without an observer pays one branch per report.
#include <cstdint>

#include "ai/model/ai_result.h"
#include "ai/runtime/event_desc.h"

namespace Flintmarch::AI {

class State;

// What set a transition off.
enum class TransitionKind : std::int32_t {
  // The entry's Init trigger of a layer or super action.
  Init = 0,
  // A trigger of the entry, taken while the level is entered.
  Entry = 1,
  // A trigger of the Any pseudo-node.
  Any = 2,
  // A node's own event, custom or expression trigger.
  Event = 3,
  Custom = 4,
  Expression = 5,
  // A node's outcome triggers.
  Success = 6,
  Failure = 7,
  TimeOut = 8,
  // Go called directly (by an action, or a trigger an action fired).
  Direct = 9,
};

const char* TransitionKindName(TransitionKind kind);

struct TransitionRecord {
  std::int64_t Frame = 0;
  const State* Agent = nullptr;
  int Layer = 0;
  int From = 0;
  int To = 0;
  // The node trigger first followed (before any climb), 0 for a direct Go.
  int Trigger = 0;
  TransitionKind Kind = TransitionKind::Direct;
  // How many ExitID / FailID levels the trigger climbed before it arrived.
  int ExitClimbs = 0;
  int FailClimbs = 0;
};

class StateObserver {
 public:
  virtual ~StateObserver() = default;
  virtual void OnTransition(const TransitionRecord& record) = 0;
  // An event entered the agent (queued to its layers, before its reactions).
  virtual void OnEventFed(const State& state, const EventDesc& desc, bool isHeard) = 0;
  // A trigger of `layer` consumed the event.
  virtual void OnEventConsumed(const State& state, int layer, int trigger, const EventDesc& desc) = 0;
  // An action node's update reported something other than Nothing.
  virtual void OnActionResult(const State& state, int layer, int node, const AIResult& result) = 0;
};

}  // namespace Flintmarch::AI
