#pragma once
// Writes what the agents' States report as JSON Lines (holdout.trace/1): a
// header line, then one record a line in the order things happened.
//
//   {"format":"holdout.trace/1"}
//   {"frame":3,"agent":{"id":41,"name":"Sentry A"},"type":"transition","layer":0,
//    "from":{"id":0,"name":null},"to":{"id":5,"name":"Patrol"},
//    "trigger":{"id":2,"name":"Init"},"cause":"init","exitClimbs":0,"failClimbs":0}
//   {"frame":9,"agent":{...},"type":"event","event":"GetHit","heard":false}
//   {"frame":9,"agent":{...},"type":"consumed","layer":0,"trigger":{...},"event":"GetHit"}
//   {"frame":9,"agent":{...},"type":"result","layer":0,"node":{...},"result":"Success"}
//
// Agents are named by their scene object (its instance id and name); nodes
// and triggers by their brain identifiers and names.
#include <iosfwd>

#include "ai/runtime/state_observer.h"

namespace Flintmarch::AI {

class TraceWriter : public StateObserver {
 public:
  static constexpr const char* kFormat = "holdout.trace/1";

  // Writes the header line at once.
  explicit TraceWriter(std::ostream& out);

  void OnTransition(const TransitionRecord& record) override;
  void OnEventFed(const State& state, const EventDesc& desc, bool isHeard) override;
  void OnEventConsumed(const State& state, int layer, int trigger, const EventDesc& desc) override;
  void OnActionResult(const State& state, int layer, int node, const AIResult& result) override;

  std::size_t Records() const { return records_; }

 private:
  std::ostream& out_;
  std::size_t records_ = 0;
};

const char* AIResultTypeName(AIResultType type);

}  // namespace Flintmarch::AI
