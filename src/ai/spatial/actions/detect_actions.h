#pragma once
// What the agent can see now: actors (all of them, or the closest) and
// grenades about to explode. Each does its whole work in one update and
// ends at once, "Found" with its values or "None".
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// The visible actors of a team: "All", "Closest", "Average Position".
class DetectActors : public BaseAction {
  FLINTMARCH_ATTACHMENT(DetectActors, BaseAction)
 public:
  AI::Value Team{ActorTeam::All};
  // Use the alerted view distance of the zones the agent stands in.
  AI::Value IsAlerted{false};
  AI::Value IncludeDead{false};
  // [m] actors nearer than this (horizontally) are seen through obstacles.
  AI::Value ObstacleIgnoreDistance{1.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// The closest visible actor of a team: "Object".
class DetectSingleActor : public BaseAction {
  FLINTMARCH_ATTACHMENT(DetectSingleActor, BaseAction)
 public:
  AI::Value Team{ActorTeam::All};
  AI::Value IsAlerted{false};
  AI::Value IncludeDead{false};
  AI::Value ObstacleIgnoreDistance{1.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Visible lit grenades due within TimeThreshold seconds: "All", "Closest", "Average Position".
class DetectGrenades : public BaseAction {
  FLINTMARCH_ATTACHMENT(DetectGrenades, BaseAction)
 public:
  // Only grenades whose blast would reach the agent.
  AI::Value OnlyThreatening{true};
  // [s]
  AI::Value TimeThreshold{2.0f};
  AI::Value IsAlerted{false};
  AI::Value ObstacleIgnoreDistance{1.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
