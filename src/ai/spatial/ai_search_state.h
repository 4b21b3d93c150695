#pragma once
// One agent's search for a lost target. It walks through the level's search
// points, nearest and most sensible first, looks at each from close enough,
// and counts every point it catches sight of on the way as searched.
//
// The component stays on the agent between searches; every start copies the
// level's published search space afresh, so a search runs on its own copy and
// a republication reaches the agent at its next start.
#include <vector>

#include "ai/spatial/search_block.h"
#include "ai/spatial/search_point.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace Flintmarch::AI {

class Actor;

// A decision that takes its sampled value only every `threshold` seconds, so
// the agent does not flicker between two choices.
struct SustainedBool {
  bool Value = false;
  float Timer = 0.0f;
  void Set(bool value, float dt, float threshold);
};

class AISearchState : public Holdout::Behaviour {
  HOLDOUT_CLASS(AISearchState, Holdout::Behaviour)
 public:
  static constexpr float CoverOffset = 2.0f;
  static constexpr float BlockThreshold = 3.0f;
  static constexpr float BlockCenterThreshold = 6.0f;
  static constexpr float VerifyDistance = 16.0f;
  static constexpr float MaxDistance = 10000.0f;
  // [m] a block whose centre lies this close to the current region is preferred.
  static constexpr float RegionDistance = 64.0f;
  // [s] between two decisions and between two wide looks around.
  static constexpr float DecisionInterval = 0.5f;
  static constexpr float LookAroundInterval = 0.25f;
  // [s] a point is looked at this long while aiming before it counts as searched.
  static constexpr float LookAtPointTime = 0.3f;

  AISearchState();

  // --- starting a search ----------------------------------------------------
  // Drops the blocks not yet searched and the block being searched.
  void ClearSearchHistory();
  // A fresh copy of the level's published search space.
  void startSearch();
  // Every point not yet searched that lies strictly within `radius` of
  // `position` counts as searched.
  void MarkInvestigatedInRegion(Holdout::Vector3 position, float radius);
  // Adds a point to this search, into the block it is close to; its index.
  int addPoint(SearchPoint point);
  // Makes point `index` the one under investigation.
  void setPoint(int index, float walkDistance);
  // Starts a search from `initialPosition`: the level's space, minus what
  // lies around the agent up to 60 % of the way there, plus that position
  // as the first point to look at.
  void Begin(const Actor& actor, Holdout::Vector3 initialPosition, float walkDistance);
  // One update of the search; false once nothing is left to search.
  bool Advance(Actor& actor, float dt, float verifyHeight, float fieldOfView, float walkDistance);

  // --- judgements -------------------------------------------------------------
  // The best point of `block`: neighbours of the point chosen last along the
  // same cover first, nearest first; then the lowest weighted distance.
  bool findBestPoint(const Actor& actor, const SearchBlock& block, int& pointIndex, float& pointValue) const;
  // How near the agent has to come to see the point well.
  float investigationDistance(const Actor& actor, const SearchPoint& point) const;
  bool canBeInvestigated(const Actor& actor, const SearchPoint& point, float verifyDistance, float verifyHeight,
                         float fieldOfView) const;
  // Marks every point of `block` the agent can see now as searched.
  void glimpse(const Actor& actor, SearchBlock& block, float verifyDistance, float verifyHeight, float fieldOfView);
  void finishInvestigatingThePoint() { _hasPoint = false; }
  bool shouldAim(const Actor& actor, float aimDistance) const;
  bool shouldMove(const Actor& actor, float distance, float verifyHeight) const;
  bool shouldRun(const Actor& actor, float walkDistance) const;
  // The agent stands behind the point's surface and is not yet at its approach position.
  bool shouldApproach(const SearchPoint& point) const;

  // --- commands ---------------------------------------------------------------
  // Aims at the point when it can be seen (or is within 1), else along the
  // way ahead at the point's height; true when aiming at the point.
  bool aim(Actor& actor, float verifyHeight);
  void lookForward(Actor& actor);
  void walk(Actor& actor);
  void run(Actor& actor);

  // --- read-outs --------------------------------------------------------------
  bool HasPoint() const { return _hasPoint; }
  const SearchPoint& CurrentPoint() const { return _point; }
  int CurrentPointIndex() const { return _pointIndex; }
  const SearchPointData& Points() const { return _points; }
  const SearchBlock& CurrentBlock() const { return _block; }
  const std::vector<SearchBlock>& Blocks() const { return _blocks; }
  const std::vector<SearchBlock>& InvestigatedBlocks() const { return _investigatedBlocks; }
  // Points of this search not yet searched, the current block's included.
  int PointsLeft() const;
  bool IsMoving() const { return _shouldMove.Value; }
  bool IsAiming() const { return _shouldAim.Value; }
  bool IsRunning() const { return _shouldRun.Value; }

 private:
  Holdout::Vector3 Position() const;
  void Claim(int index);
  void ChooseBlock();
  void LookAround(const Actor& actor, float verifyHeight);
  void LookAtThePoint(const Actor& actor, float dt, float verifyHeight, float fieldOfView);
  // 1.5 for a point seen from the side its surface faces (or with no surface), else 0.5.
  float baseDistance(const SearchPoint& point) const;

  SustainedBool _shouldAim;
  SustainedBool _shouldMove;
  SustainedBool _shouldRun;
  bool _hasSearchDirection = false;
  Holdout::Vector3 _searchDirection;
  bool _hasPreviousBlockPosition = false;
  Holdout::Vector3 _previousBlockPosition;
  Holdout::Vector3 _searchPosition;
  bool _hasPoint = false;
  int _pointIndex = 0;
  SearchPoint _point;
  float _lookAtPointTimer = 0.0f;
  bool _hasSeenThePoint = false;
  bool _hasPreviousPoint = false;
  int _previousPointIndex = 0;
  bool _hasApproached = false;
  SearchPointData _points;
  SearchBlock _block;
  SearchBlockCache _blockCache;
  std::vector<SearchBlock> _blocks;
  std::vector<SearchBlock> _investigatedBlocks;
  float _checkWait = 0.0f;
};

}  // namespace Flintmarch::AI
