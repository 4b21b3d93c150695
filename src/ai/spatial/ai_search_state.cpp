/*
 * Drives one agent's search over a private copy of points grouped into blocks. Begin fills the
 * copy and picks the first point; each Advance then takes a new block and point when none is in
 * hand, gives the agent its aim and movement inputs, and strikes off what it can see. Blocks hold
 * indices into the shared point list, and a point is done with once its index leaves its block.
 */
#include "ai/spatial/ai_search_state.h"

#include <algorithm>
#include <cmath>

#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/global_search_cache.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// The smallest positive float, so comparing against it is practically a test for zero or less.
constexpr float kSmallestFloat = 1.401298464e-45f;
// [m] the agent is at a point's approach position.
constexpr float kApproachReached = 0.3f;
// [m] a point that must be reached counts only this close.
constexpr float kReachDistance = 0.5f;
// [m] an agent higher or lower than the point by more than this must move.
constexpr float kHeightDifference = 1.5f;
// [degrees] the wide look around sees everything ahead and to the sides.
constexpr float kLookAroundFieldOfView = 180.0f;

Vector3 Up(float height) { return Vector3::up() * height; }

}  // namespace

HOLDOUT_REGISTER_CLASS(AISearchState, "AISearchState", nullptr)

void SustainedBool::Set(bool value, float dt, float threshold) {
  // Samples offered before the threshold is reached are dropped; only the one that arrives on that
  // call is taken.
  Timer += dt;
  if (Timer >= threshold) {
    // The remainder carries over to keep the rhythm: with a threshold of 0.5, a timer at 0.4 and a
    // dt of 0.2 gives 0.6, samples, and goes on from 0.1. The threshold must not be zero, since
    // fmod would then give NaN and no later sample would be taken.
    Timer = std::fmod(Timer, threshold);
    Value = value;
  }
}

// _points is declared before both members, so it already exists when they are bound to it.
AISearchState::AISearchState() : _block(_points), _blockCache(_points) {}

Vector3 AISearchState::Position() const { return transform().position(); }

int AISearchState::PointsLeft() const {
  // ChooseBlock moves the current block out of _blocks, so no block is counted twice. A point in
  // hand has left its block and is not counted.
  int n = _block.Count();
  for (const SearchBlock& block : _blocks) n += block.Count();
  return n;
}

// --- starting a search --------------------------------------------------------

// The block being searched shares its lists with its copy among the
// investigated blocks, which go back to the recycler; an empty block of its
// own keeps a recycled block from showing through it.
void AISearchState::ClearSearchHistory() {
  _blocks.clear();
  _block = SearchBlock();
  _block.Data = &_points;
}

void AISearchState::startSearch() {
  _hasPoint = false;
  _blocks.clear();
  ClearSearchHistory();
  // Must follow the reset of _block, because Take below may hand out these same lists again.
  for (const SearchBlock& block : _investigatedBlocks) _blockCache.Give(block);
  _investigatedBlocks.clear();
  _hasPreviousPoint = false;
  const GlobalSearchCache& published = GlobalSearchCache::Of(world());
  _points.Clear();
  published.GeneratedPoints.WriteTo(_points);
  for (const SearchBlock& block : published.GeneratedBlocks) {
    SearchBlock copy = _blockCache.Take();
    block.WriteTo(copy);
    _blocks.push_back(copy);
  }
}

void AISearchState::MarkInvestigatedInRegion(Vector3 position, float radius) {
  // Only waiting blocks are visited; _block is empty when Begin calls this. The entries run
  // backwards because Investigate takes them out during the loop.
  for (SearchBlock& block : _blocks)
    for (int i = block.Count() - 1; i >= 0; --i)
      if (Vector3::Distance(block.Get(i).Position, position) < radius) block.Investigate(i);
}

int AISearchState::addPoint(SearchPoint point) {
  // Worked out before Add, so that the stored point already carries it.
  point.CalcVisibility(world(), VerifyDistance, false);
  const int index = _points.Add(point);
  AIUtil& util = AIUtil::Of(world());
  if (!_block.Empty() && _block.IsClose(util, point, BlockThreshold)) {
    _block.Add(index);
    return index;
  }
  // The first block close enough wins, not the closest one; if none is, the point starts a block
  // of its own.
  for (SearchBlock& block : _blocks)
    if (block.IsClose(util, point, BlockThreshold)) {
      block.Add(index);
      return index;
    }
  SearchBlock block = _blockCache.Take();
  block.Add(index);
  _blocks.push_back(block);
  return index;
}

void AISearchState::setPoint(int index, float) {
  // The previous index outlives the point itself: finishing a point clears only _hasPoint, and
  // findBestPoint still needs the index to find neighbours.
  _pointIndex = _previousPointIndex = index;
  _point = _points[index];
  _hasPoint = _hasPreviousPoint = true;
  _searchPosition = _point.Position;
  _searchDirection = (_point.Position - Position()).normalized();
  _hasSearchDirection = true;
  _hasApproached = !shouldApproach(_point);
}

void AISearchState::Begin(const Actor& actor, Vector3 initialPosition, float walkDistance) {
  const SearchPoint initial(initialPosition, false);
  ClearSearchHistory();
  startSearch();
  const Vector3 self = actor.transform().position();
  // With the initial position 20 m away, points less than 12 m from the agent are struck off and
  // those nearer the goal remain.
  MarkInvestigatedInRegion(self, 0.6f * Vector3::Distance(self, initialPosition));
  const int index = addPoint(initial);
  setPoint(index, walkDistance);
  Claim(index);
  // Without a region, the first ChooseBlock goes purely by distance to the point chosen last.
  _hasPreviousBlockPosition = false;
  _hasSeenThePoint = false;
}

// The point under investigation is taken out of its block, as a point chosen
// from a block is, so that it is not looked at twice.
void AISearchState::Claim(int index) {
  // Investigate takes a position within the block, not a point index, so the position is looked up
  // first.
  auto take = [index](SearchBlock& block) {
    for (int i = block.Count() - 1; i >= 0; --i)
      if ((*block.Indices)[static_cast<std::size_t>(i)] == index) {
        block.Investigate(i);
        return true;
      }
    return false;
  };
  if (take(_block)) return;
  for (SearchBlock& block : _blocks)
    if (take(block)) return;
}

// --- the update -----------------------------------------------------------------

bool AISearchState::Advance(Actor& actor, float dt, float verifyHeight, float fieldOfView, float walkDistance) {
  // The last point is in no block any more, so the search goes on until that point is finished
  // too.
  if (_blocks.empty() && _block.Empty() && !_hasPoint) return false;
  if (_block.Empty() && !_hasPoint && !_blocks.empty()) ChooseBlock();
  if (!_hasPoint) {
    int position = 0;
    float value = 0.0f;
    if (findBestPoint(actor, _block, position, value)) {
      _hasSeenThePoint = false;
      setPoint((*_block.Indices)[static_cast<std::size_t>(position)], walkDistance);
      // Comes after setPoint, which still reads the point index stored at this position.
      _block.Investigate(position);
    }
  }
  // A chosen block can be empty, for instance after MarkInvestigatedInRegion; the next update then
  // chooses another.
  if (!_hasPoint) return true;

  // Stays set until the next setPoint, so the agent is not sent back to the approach position
  // while it walks on to the point.
  if (!_hasApproached && !shouldApproach(_point)) _hasApproached = true;
  _shouldAim.Set(shouldAim(actor, VerifyDistance), dt, DecisionInterval);
  bool move = true;
  if (_shouldAim.Value) {
    // The agent stops 1 m inside the distance it needs: with a visibility of 16 or more it moves
    // until within 15. From behind a surface with a visibility of 0.5 or less the limit is -0.5,
    // which no distance can meet, so it keeps moving.
    if (aim(actor, verifyHeight)) move = shouldMove(actor, investigationDistance(actor, _point) - 1.0f, verifyHeight);
  } else {
    lookForward(actor);
  }
  _shouldMove.Set(move, dt, DecisionInterval);
  _shouldRun.Set(shouldRun(actor, walkDistance), dt, DecisionInterval);
  if (_shouldMove.Value) {
    if (_shouldRun.Value)
      run(actor);
    else
      walk(actor);
  }

  _checkWait -= dt;
  if (_checkWait <= kSmallestFloat) {
    LookAround(actor, verifyHeight);
    _checkWait = LookAroundInterval;
  }
  // Comes last, as it may finish the point that the steps above work with; a successor is chosen
  // in the next update.
  LookAtThePoint(actor, dt, verifyHeight, fieldOfView);
  return true;
}

// The block nearest to the point chosen last, preferring the current region.
void AISearchState::ChooseBlock() {
  auto nearest = [&](bool inRegion) {
    int best = -1;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < _blocks.size(); ++i) {
      const Vector3 center = _blocks[i].Center;
      if (inRegion && !(Vector3::Distance(center, _previousBlockPosition) < RegionDistance)) continue;
      const float d = Vector3::Distance(center, _searchPosition);
      if (best < 0 || d < bestDistance) {
        best = static_cast<int>(i);
        bestDistance = d;
      }
    }
    return best;
  };
  // The region stays put while a waiting block lies within 64 m of it. With the region at 0, block
  // centres at 60 and 70 on one line and the last point at 68, the block at 60 is taken although
  // 70 is nearer.
  int chosen = _hasPreviousBlockPosition ? nearest(true) : -1;
  if (chosen < 0) {
    chosen = nearest(false);
    // Needs at least one waiting block, which Advance checks; otherwise chosen would still be -1.
    _previousBlockPosition = _blocks[static_cast<std::size_t>(chosen)].Center;
    _hasPreviousBlockPosition = true;
  }
  _block = _blocks[static_cast<std::size_t>(chosen)];
  _blocks.erase(_blocks.begin() + chosen);
  // Filed as investigated when its search begins, so the next startSearch can recycle its lists
  // even if points remain.
  _investigatedBlocks.push_back(_block);
}

void AISearchState::LookAround(const Actor& actor, float verifyHeight) {
  glimpse(actor, _block, VerifyDistance, verifyHeight, kLookAroundFieldOfView);
  for (int i = static_cast<int>(_blocks.size()) - 1; i >= 0; --i) {
    SearchBlock& block = _blocks[static_cast<std::size_t>(i)];
    glimpse(actor, block, VerifyDistance, verifyHeight, kLookAroundFieldOfView);
    if (block.Empty()) {
      // Copied before the erase, because block refers into _blocks. The current block needs no
      // such move, as ChooseBlock has already filed it.
      _investigatedBlocks.push_back(block);
      _blocks.erase(_blocks.begin() + i);
    }
  }
}

// Seen without aiming, the point is done at once; while aiming it is looked
// at for a moment first.
void AISearchState::LookAtThePoint(const Actor& actor, float dt, float verifyHeight, float fieldOfView) {
  // Losing sight even once restarts the look from zero.
  if (!canBeInvestigated(actor, _point, VerifyDistance, verifyHeight, fieldOfView)) {
    _hasSeenThePoint = false;
    return;
  }
  if (!_shouldAim.Value) {
    finishInvestigatingThePoint();
    _hasSeenThePoint = false;
  } else if (!_hasSeenThePoint) {
    _lookAtPointTimer = 0.0f;
    _hasSeenThePoint = true;
  } else {
    // Tested before dt is added: with a dt of 0.2 the timer reads 0, 0.2 and 0.4 on the updates
    // after the first sighting, so the third of them finishes the point.
    if (_lookAtPointTimer > LookAtPointTime) {
      finishInvestigatingThePoint();
      _hasSeenThePoint = false;
    }
    _lookAtPointTimer += dt;
  }
}

// --- judgements -------------------------------------------------------------------

bool AISearchState::findBestPoint(const Actor& actor, const SearchBlock& block, int& pointIndex,
                                  float& pointValue) const {
  if (block.Empty()) return false;
  // No point has index -1, so without a previous point no candidate counts as a neighbour.
  int left = -1, right = -1;
  if (_hasPreviousPoint) {
    left = _points[_previousPointIndex].Left;
    right = _points[_previousPointIndex].Right;
  }
  const Vector3 direction = _hasSearchDirection ? _searchDirection : actor.HeadDirection();
  int best = -1;
  float bestValue = 0.0f;
  for (int i = 0; i < block.Count(); ++i) {
    const int index = (*block.Indices)[static_cast<std::size_t>(i)];
    const Vector3 d = _searchPosition - _points[index].Position;
    const float distance = d.magnitude();
    // Neighbours keep this negative weight, while other points get one between 1 and 2, so the
    // sign of the value tells the two groups apart.
    float weight = -1.0f;
    if (index != left && index != right) {
      const float along = distance > 1e-5f ? Vector3::Dot(d / distance, direction) : 0.0f;
      weight = 1.5f - 0.5f * along;
    }
    const float value = distance * weight;
    // A negative value beats a positive one, and among negatives the one closer to zero wins.
    // Neighbours 8 m and 3 m away score -8 and -3; a stranger at 2 m scores 2 to 4, and the
    // neighbour at 3 m is chosen.
    const bool better = best < 0 || (value > 0 && bestValue > 0 && value < bestValue) ||
                        (value < 0 && bestValue > 0) || (value < 0 && bestValue < 0 && value > bestValue);
    if (better) {
      best = i;
      bestValue = value;
    }
  }
  pointIndex = best;
  pointValue = bestValue;
  return true;
}

float AISearchState::baseDistance(const SearchPoint& point) const {
  // The conditional binds looser than ||, so a point without a normal gets 1.5 as well.
  return !point.HasNormal || Vector3::Dot(Position() - point.Position, point.Normal) > 0 ? 1.5f : 0.5f;
}

float AISearchState::investigationDistance(const Actor&, const SearchPoint& point) const {
  // A visibility of 40 is cut to 16, and one of 0.2 is raised to the base distance.
  return std::max(baseDistance(point), std::min(point.Visibility, VerifyDistance));
}

bool AISearchState::canBeInvestigated(const Actor& actor, const SearchPoint& point, float verifyDistance,
                                      float verifyHeight, float fieldOfView) const {
  const float a = Vector3::Distance(Position(), point.Position);
  const float b = baseDistance(point);
  // Closer than the base distance, the point counts without any sight test.
  if (a >= b && !AIUtil::IsInSight(actor, point.Position + Up(verifyHeight),
                                   std::max(b, std::min(point.Visibility, verifyDistance)), fieldOfView, 1.0f))
    return false;
  return !(point.RequiresReaching && a >= kReachDistance);
}

void AISearchState::glimpse(const Actor& actor, SearchBlock& block, float verifyDistance, float verifyHeight,
                            float fieldOfView) {
  for (int i = block.Count() - 1; i >= 0; --i) {
    const SearchPoint& p = block.Get(i);
    // Points this close to the one in hand stay in their block, so they are not struck off by a
    // glimpse while it is being investigated.
    if (Vector3::Distance(p.Position, _point.Position) < kReachDistance) continue;
    if (canBeInvestigated(actor, p, verifyDistance, verifyHeight, fieldOfView)) block.Investigate(i);
  }
}

bool AISearchState::shouldAim(const Actor&, float aimDistance) const {
  return Vector3::Distance(Position(), _point.Position) < aimDistance;
}

bool AISearchState::shouldMove(const Actor& actor, float distance, float verifyHeight) const {
  const Vector3 self = Position();
  if (Vector3::Distance(self, _point.Position) > distance || std::fabs(self.y - _point.Position.y) > kHeightDifference)
    return true;
  // Near enough and level, the agent still moves on while something blocks its view.
  return AIUtil::Of(actor.world()).IsObstructed(actor.StandingTopPosition(), _point.Position + Up(verifyHeight), 0.4f);
}

bool AISearchState::shouldRun(const Actor& actor, float walkDistance) const {
  return actor.MovePathLength() > walkDistance;
}

bool AISearchState::shouldApproach(const SearchPoint& point) const {
  // A positive product means the agent is behind the surface; a zero normal gives 0 and needs no
  // approach.
  if (!(Vector3::Dot(point.Normal, point.Position - Position()) > 0)) return false;
  return Vector3::Distance(Position(), point.ApproachPosition) > kApproachReached;
}

// --- commands -----------------------------------------------------------------------

bool AISearchState::aim(Actor& actor, float verifyHeight) {
  const Vector3 self = Position();
  const Vector3 target = _point.Position + Up(verifyHeight);
  const float distance = Vector3::Distance(self, _point.Position);
  // Within 1 m the obstruction test is skipped and the point is aimed at directly.
  if (distance < 1.0f || !AIUtil::Of(world()).IsObstructed(actor.StandingTopPosition(), target, 0.2f)) {
    actor.InputAim(target);
    return true;
  }
  const Vector3 move = actor.MoveDirection();
  Vector3 ahead = self + Vector3(move.x, 0, move.z) * distance;
  ahead.y = _point.Position.y;
  actor.InputAim(ahead + Up(verifyHeight));
  return false;
}

void AISearchState::lookForward(Actor& actor) { actor.InputLook(Position() + actor.MoveDirection() * 100.0f); }

void AISearchState::walk(Actor& actor) {
  actor.InputMoveTo(_hasApproached ? _point.Position : _point.ApproachPosition, 0.5f);
}

void AISearchState::run(Actor& actor) {
  actor.InputMoveTo(_hasApproached ? _point.Position : _point.ApproachPosition, 1.0f);
}

}  // namespace Flintmarch::AI
