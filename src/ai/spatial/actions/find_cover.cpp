#include "ai/spatial/actions/find_cover.h"

#include <algorithm>

#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actions/action_util.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_cover_util.h"
#include "ai/spatial/cover_search.h"
#include "ai/spatial/util.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// The nearest ground position on the covers around the agent that passes
// `cheap` and then `costly` (each given the cover and the ground position);
// among equals the one found first in the query wins. Candidates that pass
// the cheap tests are ordered by distance first, so the costly tests (a ray,
// a path) run nearest first and stop at the first success: the same choice
// as judging every candidate, with far fewer rays and paths.
template <class Cheap, class Costly>
AIResult FindNearestCover(State& state, float maxDistance, float takenThreshold, Cheap&& cheap, Costly&& costly) {
  Actor* agent = state.Actor();
  if (!agent) return AIResult::Failure();
  const Vector3 a = agent->transform().position();
  struct Candidate {
    float distance;
    int order;
    Cover* cover;
    Vector3 ground;
  };
  std::array<Candidate, Util::MaxColliders> candidates;
  int count = 0;
  CoverSearch& covers = CoverSearch::Of(state.World());
  for (Holdout::Collider* hit : CoverHits(state.World(), a, maxDistance)) {
    Cover* cover = covers.Find(hit->gameObject());
    if (!cover) continue;
    Vector3 ground;
    if (!AICoverUtil::Consider(*cover, ground, a, maxDistance, takenThreshold, agent)) continue;
    if (!cheap(*cover, ground)) continue;
    candidates[static_cast<std::size_t>(count)] = {Vector3::Distance(a, ground), count, cover, ground};
    ++count;
  }
  const auto end = candidates.begin() + count;
  std::sort(candidates.begin(), end, [](const Candidate& x, const Candidate& y) {
    return x.distance < y.distance || (x.distance == y.distance && x.order < y.order);
  });
  for (auto c = candidates.begin(); c != end; ++c)
    if (costly(*c->cover, c->ground))
      return AIResult::Success({Value(&c->cover->gameObject()), Value(c->ground, ValueType::Vector3)});
  return AIResult::Failure();
}

struct ThreatLimits {
  Vector3 Enemy;
  float MinDistance, MaxDistance, MinEnemyDistance, MaxEnemyDistance, AvoidDistance, TakenThreshold;
};

// The search of FindCoverAgainst and FindCoverFrom: distance limits from the
// agent and the threat, then the cover judgement and a walk that keeps away
// from the threat.
template <class IsValidCover>
AIResult FindThreatCover(State& state, const ThreatLimits& l, ThreatAvoidingWalk& walk, IsValidCover&& isValid) {
  if (!state.Actor()) return AIResult::Failure();
  const Vector3 a = state.Actor()->transform().position();
  // Within AvoidDistance − 0.5 of the threat the agent is too close for a detour to matter.
  const bool keepAway = l.AvoidDistance < Vector3::Distance(a, l.Enemy) + 0.5f;
  return FindNearestCover(
      state, l.MaxDistance, l.TakenThreshold,
      [&](const Cover&, Vector3 ground) {
        const float g = Vector3::Distance(a, ground);
        const float h = Vector3::Distance(l.Enemy, ground);
        return g >= l.MinDistance && g <= l.MaxDistance && h >= l.MinEnemyDistance && h <= l.MaxEnemyDistance;
      },
      [&](const Cover& cover, Vector3 ground) {
        return isValid(cover, ground, l.Enemy) &&
               walk.IsSafe(state.World(), a, ground, l.Enemy, l.AvoidDistance, keepAway);
      });
}

template <class A>
ThreatLimits ReadLimits(State& state, const A& action) {
  return {state.GetPosition(action.EnemyPosition),
          state.Dereference(action.MinDistance).Float(),
          state.Dereference(action.MaxDistance).Float(),
          state.Dereference(action.MinEnemyDistance).Float(),
          state.Dereference(action.MaxEnemyDistance).Float(),
          state.Dereference(action.AvoidDistance).Float(),
          state.Dereference(action.TakenThreshold).Float()};
}

template <class C>
void DescribeFinder(C& c) {
  c.Class(FolderAttribute{"Find"}, ImmediateAttribute{true}, SuccessAttribute{"Found"}, FailureAttribute{"Failed"},
          SuccessParameterAttribute{"Object", ValueType::SceneObject}, SuccessParameterAttribute{"Position", ValueType::Vector3});
}

template <class A, class C>
void DescribeThreatFinder(C& c) {
  DescribeFinder(c);
  c.Param("EnemyPosition", &A::EnemyPosition, ParamTypes::Vector3, ParamTypes::SceneObject);
  c.Param("MinDistance", &A::MinDistance, ParamTypes::Float);
  c.Param("MaxDistance", &A::MaxDistance, ParamTypes::Float);
  c.Param("MinEnemyDistance", &A::MinEnemyDistance, ParamTypes::Float);
  c.Param("MaxEnemyDistance", &A::MaxEnemyDistance, ParamTypes::Float);
  c.Param("AvoidDistance", &A::AvoidDistance, ParamTypes::Float);
  c.Param("TakenThreshold", &A::TakenThreshold, ParamTypes::Float);
}

}  // namespace

bool ThreatAvoidingWalk::IsSafe(Holdout::World& world, Vector3 from, Vector3 to, Vector3 threat, float avoidDistance,
                                bool keepAway) {
  if (!_path) _path = std::make_unique<Holdout::NavMeshPath>();
  // Over the walkable area only, with neither end snapped.
  constexpr std::int32_t kWalkableMask = 1 << Holdout::NavMesh::WalkableArea;
  Holdout::NavMesh::CalculatePath(world, from, to, kWalkableMask, *_path);
  if (_path->status() != Holdout::NavMeshPathStatus::PathComplete) return false;
  if (!keepAway) return true;
  const int count = _path->GetCornersNonAlloc(_corners);
  Vector3 legStart = from;
  for (int i = 0; i < count; ++i) {
    const Vector3 legEnd = _corners[static_cast<std::size_t>(i)];
    if (Vector3::Distance(Util::FindClosestToPath(legStart, legEnd, threat), threat) < avoidDistance) return false;
    legStart = legEnd;
  }
  return true;
}

AIResult FindClosestCover::Update(State& state, int, ActionState&) {
  const auto any = [](const Cover&, Vector3) { return true; };
  return FindNearestCover(state, state.Dereference(MaxDistance).Float(), state.Dereference(TakenThreshold).Float(),
                          any, any);
}

AIResult FindCoverAgainst::Update(State& state, int, ActionState&) {
  return FindThreatCover(state, ReadLimits(state, *this), _walk, AICoverUtil::IsValidCoverAgainst);
}

AIResult FindCoverFrom::Update(State& state, int, ActionState&) {
  return FindThreatCover(state, ReadLimits(state, *this), _walk, AICoverUtil::IsValidCoverFrom);
}

FLINTMARCH_REGISTER_ATTACHMENT(FindClosestCover, [](auto& c) {
  DescribeFinder(c);
  c.Param("MaxDistance", &FindClosestCover::MaxDistance, ParamTypes::Float);
  c.Param("TakenThreshold", &FindClosestCover::TakenThreshold, ParamTypes::Float);
})

FLINTMARCH_REGISTER_ATTACHMENT(FindCoverAgainst, [](auto& c) { DescribeThreatFinder<FindCoverAgainst>(c); })

FLINTMARCH_REGISTER_ATTACHMENT(FindCoverFrom, [](auto& c) { DescribeThreatFinder<FindCoverFrom>(c); })

}  // namespace Flintmarch::AI
