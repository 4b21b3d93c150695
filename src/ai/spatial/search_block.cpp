/*
 * Groups point indices into blocks and recycles the blocks' index lists. Add keeps a running sum,
 * so the centre follows without a rescan, and IsClose tries that centre before the single points.
 * The cache stores blocks whose lists are shared with their copies, so a block must be out of use
 * everywhere before it is given back.
 */
#include "ai/spatial/search_block.h"

#include "ai/spatial/ai_util.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

SearchBlock::SearchBlock(SearchPointData& data)
    : Data(&data), Indices(std::make_shared<std::vector<int>>()),
      InvestigatedIndices(std::make_shared<std::vector<int>>()) {}

void SearchBlock::Investigate(int i) {
  const auto at = Indices->begin() + i;
  // The index is copied out before the erase, which moves later entries down by one.
  InvestigatedIndices->push_back(*at);
  Indices->erase(at);
}

void SearchBlock::Add(int index) {
  Indices->push_back(index);
  Sum += (*Data)[index].Position;
  Center = Sum / static_cast<float>(Indices->size());
}

void SearchBlock::Clear() {
  if (Indices) Indices->clear();
  if (InvestigatedIndices) InvestigatedIndices->clear();
  Center = Vector3();
  Sum = Vector3();
}

void SearchBlock::WriteTo(SearchBlock& other) const {
  other.Index = Index;
  other.Sum = Sum;
  other.Center = Center;
  other.Indices->insert(other.Indices->end(), Indices->begin(), Indices->end());
  other.InvestigatedIndices->insert(other.InvestigatedIndices->end(), InvestigatedIndices->begin(),
                                    InvestigatedIndices->end());
}

bool SearchBlock::IsClose(AIUtil& util, const SearchPoint& point, float threshold, float) const {
  if (Vector3::Distance(Center, point.Position) < threshold) return true;
  const Vector3 up = Vector3::up();
  for (int index : *Indices) {
    const Vector3 p = (*Data)[index].Position;
    // Distance is tested first, so the obstruction query runs only for points near enough.
    if (Vector3::Distance(p, point.Position) < threshold && !util.IsObstructed(p + up, point.Position + up, 0.05f))
      return true;
  }
  return false;
}

SearchBlock SearchBlockCache::Take() {
  if (kept_.empty()) return SearchBlock(*data_);
  SearchBlock block = kept_.back();
  kept_.pop_back();
  block.Data = data_;
  block.Clear();
  block.Index = 0;
  return block;
}

void SearchBlockCache::Give(const SearchBlock& block) { kept_.push_back(block); }

}  // namespace Flintmarch::AI
