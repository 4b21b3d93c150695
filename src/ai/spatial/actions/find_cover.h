#pragma once
// The cover-finding actions: each picks, in one update, the nearest cover
// position that suits it and hands the cover's object and the ground
// position on it to the following nodes ("Found": "Object", "Position"), or
// fails ("Failed"). Nothing is reserved: the cover becomes taken for others
// once the agent sets out for it.
#include <array>
#include <memory>

#include "ai/model/base_action.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh.h"

namespace Flintmarch::AI {

// The walk to a cover position: a complete path over the walkable area
// whose legs, when asked, all keep a distance from the threat. The path
// object and its corner buffer are made on first use and reused.
class ThreatAvoidingWalk {
 public:
  static constexpr int MaxCorners = 32;

  bool IsSafe(Holdout::World& world, Holdout::Vector3 from, Holdout::Vector3 to, Holdout::Vector3 threat,
              float avoidDistance, bool keepAway);

 private:
  std::unique_ptr<Holdout::NavMeshPath> _path;
  std::array<Holdout::Vector3, MaxCorners> _corners{};
};

// The nearest free, usable cover position.
class FindClosestCover : public BaseAction {
  FLINTMARCH_ATTACHMENT(FindClosestCover, BaseAction)
 public:
  // [m] search radius and farthest allowed ground position.
  AI::Value MaxDistance{30.0f};
  // [m] occupancy radius around other agents' registered positions.
  AI::Value TakenThreshold{2.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// The nearest cover position from which the agent can fight the threat.
class FindCoverAgainst : public BaseAction {
  FLINTMARCH_ATTACHMENT(FindCoverAgainst, BaseAction)
 public:
  // The threat's position.
  AI::Value EnemyPosition;
  // [m] nearest and farthest ground position from the agent (the farthest is also the search radius).
  AI::Value MinDistance{0.0f};
  AI::Value MaxDistance{30.0f};
  // [m] nearest and farthest ground position from the threat.
  AI::Value MinEnemyDistance{5.0f};
  AI::Value MaxEnemyDistance{30.0f};
  // [m] how near the walk to the cover may pass the threat.
  AI::Value AvoidDistance{5.0f};
  AI::Value TakenThreshold{2.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;

 private:
  ThreatAvoidingWalk _walk;
};

// The nearest cover position that keeps the cover between the agent and the threat.
class FindCoverFrom : public BaseAction {
  FLINTMARCH_ATTACHMENT(FindCoverFrom, BaseAction)
 public:
  AI::Value EnemyPosition;
  AI::Value MinDistance{0.0f};
  AI::Value MaxDistance{30.0f};
  AI::Value MinEnemyDistance{5.0f};
  AI::Value MaxEnemyDistance{90.0f};
  AI::Value AvoidDistance{5.0f};
  AI::Value TakenThreshold{2.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;

 private:
  ThreatAvoidingWalk _walk;
};

}  // namespace Flintmarch::AI
