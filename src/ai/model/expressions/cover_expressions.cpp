/*
 * Judges one spot at one cover for the agent, as boolean expressions. Both evaluations first
 * resolve the Cover parameter to an AI::Cover and answer false when there is none, so the other
 * parameters are read only for a real cover. The occupancy test is shared: both hand the spot, a
 * distance and the agent's own actor to AICoverUtil::IsCoverPositionFree, one with a fixed
 * distance and the other with its Threshold parameter.
 */
#include "ai/model/expressions/cover_expressions.h"

#include "ai/model/expressions/expression_support.h"
#include "ai/model/expressions/expression_text.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_cover_util.h"
#include "ai/spatial/cover_search.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// [m] how far from the asked position another user makes it taken.
constexpr float kTakenThreshold = 1.0f;
// [m] tolerance past MaxDistance.
constexpr float kMaxDistanceTolerance = 0.5f;

// The cover on the object the parameter names, or null.
const AI::Cover* CoverOf(State& state, AI::Value& cover) {
  return CoverSearch::GetCover(SceneObjectOf(state.Dereference(cover)));
}

template <class T>
void DescribeCoverPosition(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Cover"});
  c.Param("Cover", &T::Cover, ValueTypeAttribute{ValueType::SceneObject});
  // The spot may be given as a scene object or as a vector, which is why the evaluations read it
  // through GetPosition.
  c.Param("PositionInCover", &T::PositionInCover, ValueTypeAttribute{ValueType::SceneObject},
          ValueTypeAttribute{ValueType::Vector3});
}

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(IsCoverValidAgainst, [](auto& c) {
  DescribeCoverPosition(c);
  c.Param("Enemy", &IsCoverValidAgainst::Enemy);
  c.Param("MinDistance", &IsCoverValidAgainst::MinDistance, ValueTypeAttribute{ValueType::Float});
  c.Param("MaxDistance", &IsCoverValidAgainst::MaxDistance, ValueTypeAttribute{ValueType::Float});
})

AI::Value IsCoverValidAgainst::Evaluate(int, State& state) {
  const AI::Cover* cover = CoverOf(state, Cover);
  if (!cover) return AI::Value(false);
  const Vector3 p = state.GetPosition(PositionInCover);
  const Vector3 e = state.Dereference(Enemy).Vector;
  const float d = Vector3::Distance(p, e);
  // The negated form makes a NaN distance or bound end in false. With the defaults of 4 and 30, a
  // distance of 3.9 fails, 30.4 passes and 30.6 fails, because only the upper bound gets the
  // tolerance.
  if (!(d >= state.Dereference(MinDistance).Float())) return AI::Value(false);
  if (!(d <= state.Dereference(MaxDistance).Float() + kMaxDistanceTolerance)) return AI::Value(false);
  if (!AICoverUtil::IsCoverPositionFree(*cover, p, kTakenThreshold, state.Actor())) return AI::Value(false);
  // Reached only for a free spot in range, so this check alone decides the rest.
  return AI::Value(AICoverUtil::IsValidCoverAgainst(*cover, p, e));
}

std::string IsCoverValidAgainst::GetText(const Brain& brain) const {
  return FunctionCaption("IsCoverValidAgainst", brain, {&Cover, &Enemy});
}

FLINTMARCH_REGISTER_ATTACHMENT(IsCoverFree, [](auto& c) {
  DescribeCoverPosition(c);
  c.Param("Threshold", &IsCoverFree::Threshold, ValueTypeAttribute{ValueType::Float});
})

AI::Value IsCoverFree::Evaluate(int, State& state) {
  const AI::Cover* cover = CoverOf(state, Cover);
  if (!cover) return AI::Value(false);
  const Vector3 p = state.GetPosition(PositionInCover);
  const float threshold = state.Dereference(Threshold).Float();
  return AI::Value(AICoverUtil::IsCoverPositionFree(*cover, p, threshold, state.Actor()));
}

std::string IsCoverFree::GetText(const Brain& brain) const { return FunctionCaption("IsCoverFree", brain, {&Cover}); }

}  // namespace Flintmarch::AI
