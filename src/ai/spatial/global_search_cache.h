#pragma once
// The places searching agents look at in a level, built once for the whole
// level: the corners of every cover chain and a grid of points over every
// search zone, each on the navigation mesh and grouped into blocks of nearby
// points. Built when a level has loaded and again every 300 s; each Search
// copies the published lists when it starts.
//
// One per world. Every body calls Update each frame; only the first call per
// 1/60 s of level time does anything, and that is at most one merge step or
// one rebuild.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "ai/spatial/search_block.h"
#include "ai/spatial/search_point.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {

class Cover;
class SearchZone;

class GlobalSearchCache final : public Holdout::WorldSystem {
 public:
  // [s] of level time between two rebuilds.
  static constexpr float RebuildInterval = 300.0f;
  // [s] of level time between two updates that do anything.
  static constexpr float UpdateInterval = 1.0f / 60.0f;
  // [m] covers and zones farther than this from the origin are not used.
  static constexpr float LevelRadius = 1000.0f;

  explicit GlobalSearchCache(Holdout::World& world);
  static GlobalSearchCache& Of(Holdout::World& world) { return world.System<GlobalSearchCache>(); }

  // Published points and blocks (indices into GeneratedPoints).
  SearchPointData GeneratedPoints;
  std::vector<SearchBlock> GeneratedBlocks;

  void Update();
  // A level has finished loading: rebuild at once, once however many callers.
  void Restart();

  // Rebuilds and merge steps done so far (for tools and tests).
  int BuildCount() const { return buildCount_; }
  int MergeCount() const { return mergeCount_; }

 private:
  float Now() const;
  void Rebuild(float now);
  template <class C>
  void FindAround(std::int32_t mask, std::vector<C*>& found);
  void AddCovers();
  void AddChain(Cover& start);
  void AddCorner(Cover& cover, bool left, int& last);
  void AddZones();
  int addPoint(SearchPoint point);
  void Merge();
  void Publish();

  Holdout::World& world_;
  SearchPointData _points;
  std::vector<SearchBlock> _blocks;
  SearchBlockCache _blockCache{_points};
  std::unordered_set<const Cover*> _usedCovers;
  // Scratch of a rebuild: the covers and zones found, one zone's grid.
  std::vector<Cover*> covers_;
  std::vector<SearchZone*> zones_;
  std::vector<Holdout::Vector3> zonePoints_;
  bool _isGenerating = false;
  int _currentMergedGeneratedBlockId = 0;
  float _currentTime = 0.0f;
  // Far enough back that a cache made after its level loaded builds at its first update.
  float _timeAtGenerationStart = -2 * RebuildInterval;
  bool _hasJustRestarted = false;
  int buildCount_ = 0;
  int mergeCount_ = 0;
};

}  // namespace Flintmarch::AI
