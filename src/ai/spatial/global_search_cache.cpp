#include "ai/spatial/global_search_cache.h"

#include <cmath>

#include "ai/spatial/ai_util.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/cover_search.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "ai/spatial/zones.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// The settings shared with the stand-alone search component: how far past
// an open cover end an agent steps to look around it, the grouping
// distance, and the base view distance of a point.
constexpr float kCoverOffset = 1.5f;
constexpr float kBlockThreshold = 3.0f;
constexpr float kVerifyDistance = 16.0f;
// [m] a side point higher or lower than its corner by this much is another floor.
constexpr float kMaxStepHeight = 0.5f;

}  // namespace

GlobalSearchCache::GlobalSearchCache(Holdout::World& world) : world_(world) {
  world.AddSceneLoadedListener([this](const std::string&) { Restart(); });
}

float GlobalSearchCache::Now() const { return static_cast<float>(world_.time().timeSinceLevelLoad); }

void GlobalSearchCache::Update() {
  const float now = Now();
  // A level time below the last one means a new level: its clock starts again.
  if (now >= _currentTime && now - _currentTime < UpdateInterval) return;
  _currentTime = now;
  _hasJustRestarted = false;
  if (_isGenerating)
    Merge();
  else if (now > _timeAtGenerationStart + RebuildInterval || now < _timeAtGenerationStart)
    Rebuild(now);
}

void GlobalSearchCache::Restart() {
  if (_hasJustRestarted) return;
  _hasJustRestarted = true;
  Rebuild(Now());
}

void GlobalSearchCache::Rebuild(float now) {
  ++buildCount_;
  _isGenerating = true;
  _currentMergedGeneratedBlockId = 0;
  _timeAtGenerationStart = now;
  for (const SearchBlock& block : _blocks) _blockCache.Give(block);
  _blocks.clear();
  _usedCovers.clear();
  _points.Clear();
  AddCovers();
  AddZones();
}

// Every trigger volume of `mask` within the level radius whose object carries a C.
template <class C>
void GlobalSearchCache::FindAround(std::int32_t mask, std::vector<C*>& found) {
  found.clear();
  Util& util = Util::Of(world_);
  const int n = Holdout::Physics::OverlapSphere(world_, Vector3(), LevelRadius, util.Colliders, mask,
                                                Holdout::QueryTriggerInteraction::Collide);
  for (int i = 0; i < n; ++i) {
    const Holdout::Collider* hit = util.Colliders[static_cast<std::size_t>(i)];
    if (!hit->isTrigger()) continue;
    if (C* c = hit->gameObject().GetComponent<C>()) found.push_back(c);
  }
}

void GlobalSearchCache::AddCovers() {
  FindAround<Cover>(Layers::Cover, covers_);
  for (Cover* cover : covers_) {
    if (_usedCovers.contains(cover)) continue;
    // The start of its chain; the step limit keeps a ring of covers from looping.
    Cover* start = cover;
    for (std::size_t steps = 0; steps <= covers_.size(); ++steps) {
      Cover* left = start->LeftAdjacent.Get();
      if (!left || left == cover || _usedCovers.contains(left)) break;
      start = left;
    }
    AddChain(*start);
  }
}

void GlobalSearchCache::AddChain(Cover& start) {
  int last = -1;
  const Cover* previous = nullptr;
  for (Cover* k = &start; k;) {
    _usedCovers.insert(k);
    if (k == &start || k->LeftAdjacent.Get() != previous) AddCorner(*k, true, last);
    AddCorner(*k, false, last);
    previous = k;
    Cover* next = k->RightAdjacent.Get();
    k = next && !_usedCovers.contains(next) ? next : nullptr;
  }
}

// One end of a cover as a chain point, linked to the point before it. An
// open end (no adjacent cover) is approached from a step past it, when that
// step is on the same floor and the corner can be seen from there.
void GlobalSearchCache::AddCorner(Cover& cover, bool left, int& last) {
  AIUtil& util = AIUtil::Of(world_);
  Vector3 corner = left ? cover.LeftCorner(cover.Bottom(), 0) : cover.RightCorner(cover.Bottom(), 0);
  if (!util.GetClosestStandablePosition(corner)) return;
  Vector3 approach = corner;
  const bool open = !(left ? cover.LeftAdjacent : cover.RightAdjacent);
  if (open) {
    Vector3 side = corner + (left ? cover.Left() : cover.Right()) * kCoverOffset;
    if (util.GetClosestStandablePosition(side) && std::fabs(side.y - corner.y) < kMaxStepHeight &&
        !util.IsObstructed(side + Vector3::up() * 1.5f, corner, 0.1f))
      approach = side;
  }
  SearchPoint point(corner, approach, -cover.Forward(), false);
  if (!util.GetClosestStandablePosition(point.Position)) return;
  const int index = addPoint(point);
  if (last >= 0) _points.LinkRight(last, index);
  last = index;
}

void GlobalSearchCache::AddZones() {
  FindAround<SearchZone>(Layers::Zones, zones_);
  for (const SearchZone* zone : zones_) {
    zonePoints_.clear();
    zone->Points(kBlockThreshold - 0.1f, zonePoints_);
    for (const Vector3& p : zonePoints_) addPoint(SearchPoint(p, false));
  }
}

int GlobalSearchCache::addPoint(SearchPoint point) {
  point.CalcVisibility(world_, kVerifyDistance, false);
  const int index = _points.Add(point);
  AIUtil& util = AIUtil::Of(world_);
  for (SearchBlock& block : _blocks)
    if (block.IsClose(util, point, kBlockThreshold)) {
      block.Add(index);
      return index;
    }
  SearchBlock block = _blockCache.Take();
  block.Add(index);
  _blocks.push_back(block);
  return index;
}

void GlobalSearchCache::Merge() {
  ++mergeCount_;
  AIUtil& util = AIUtil::Of(world_);
  int id = _currentMergedGeneratedBlockId;
  if (id < static_cast<int>(_blocks.size()) - 1) {
    bool merged = false;
    SearchBlock& into = _blocks[static_cast<std::size_t>(id)];
    for (int j = static_cast<int>(_blocks.size()) - 1; j > id && !merged; --j) {
      const SearchBlock& other = _blocks[static_cast<std::size_t>(j)];
      for (int i = 0; i < into.Count() && !merged; ++i) {
        if (!other.IsClose(util, into.Get(i), kBlockThreshold)) continue;
        for (int index : *other.Indices) into.Add(index);
        _blockCache.Give(other);
        _blocks.erase(_blocks.begin() + j);
        merged = true;
      }
    }
    if (!merged) ++id;
  }
  _currentMergedGeneratedBlockId = id;
  Publish();
  _isGenerating = false;
}

void GlobalSearchCache::Publish() {
  for (std::size_t i = 0; i < _blocks.size(); ++i) _blocks[i].Index = static_cast<int>(i);
  GeneratedPoints.Clear();
  _points.WriteTo(GeneratedPoints);
  for (const SearchBlock& block : GeneratedBlocks) _blockCache.Give(block);
  GeneratedBlocks.clear();
  for (const SearchBlock& block : _blocks) {
    SearchBlock copy = _blockCache.Take();
    block.WriteTo(copy);
    GeneratedBlocks.push_back(copy);
  }
}

}  // namespace Flintmarch::AI
