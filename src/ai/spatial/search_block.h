#pragma once
// A group of search points close to one another, and the recycler of groups.
// Copies of a block share its two index lists, so investigating a point
// through any copy is seen by all of them; a block kept in a list is written
// back after Add so that its Center and Sum follow.
#include <memory>
#include <vector>

#include "ai/spatial/search_point.h"
#include "engine/math/vector.h"

namespace Flintmarch::AI {

class AIUtil;

struct SearchBlock {
  // The list the indices refer to; its owner outlives the block.
  SearchPointData* Data = nullptr;
  // Points still to search, and points searched.
  std::shared_ptr<std::vector<int>> Indices;
  std::shared_ptr<std::vector<int>> InvestigatedIndices;
  // Mean and sum of the positions added.
  Holdout::Vector3 Center;
  Holdout::Vector3 Sum;
  // Position of the block in the published list.
  int Index = 0;

  SearchBlock() = default;
  explicit SearchBlock(SearchPointData& data);

  bool Empty() const { return !Indices || Indices->empty(); }
  int Count() const { return Indices ? static_cast<int>(Indices->size()) : 0; }
  // The point of Indices[i].
  const SearchPoint& Get(int i) const { return (*Data)[(*Indices)[static_cast<std::size_t>(i)]]; }
  // Moves Indices[i] to the end of InvestigatedIndices.
  void Investigate(int i);
  void Add(int index);
  void Clear();
  // Copies Index, Sum and Center and appends both index lists to `other`'s.
  void WriteTo(SearchBlock& other) const;
  // The centre lies strictly within `threshold` of the point, or one of the
  // block's points does with nothing of the level between them (checked 1
  // above the ground). `middleThreshold` is accepted and not used.
  bool IsClose(AIUtil& util, const SearchPoint& point, float threshold, float middleThreshold = 0.0f) const;
};

// Blocks given back for reuse, bound to one point list.
class SearchBlockCache {
 public:
  explicit SearchBlockCache(SearchPointData& data) : data_(&data) {}
  // The block given last, cleared; a new empty block when none is kept.
  SearchBlock Take();
  void Give(const SearchBlock& block);
  int KeptCount() const { return static_cast<int>(kept_.size()); }

 private:
  SearchPointData* data_;
  std::vector<SearchBlock> kept_;
};

}  // namespace Flintmarch::AI
