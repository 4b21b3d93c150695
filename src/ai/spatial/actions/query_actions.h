#pragma once
// What lies within a distance of the agent, seen or not: actors of a team
// and covers. Each does its whole work in one update and ends at once,
// "Found" with "Array", "Closest" and "Average Position", or "None".
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

class QueryActors : public BaseAction {
  FLINTMARCH_ATTACHMENT(QueryActors, BaseAction)
 public:
  AI::Value Team{ActorTeam::All};
  // [m]
  AI::Value Distance{30.0f};
  AI::Value IncludeDead{false};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Lists a cover once per volume of it inside the sphere.
class QueryCovers : public BaseAction {
  FLINTMARCH_ATTACHMENT(QueryCovers, BaseAction)
 public:
  // [m]
  AI::Value Distance{30.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
