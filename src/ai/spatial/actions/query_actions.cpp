/*
 * Gathers what lies in a sphere around the agent and turns it into a node result within a single
 * update. Both queries follow the same path: take the agent's position, collect candidates from a
 * search helper, filter them, and pass the surviving game objects to a FoundObjects, whose All
 * gives the result. Without an agent they fail before searching.
 */
#include "ai/spatial/actions/query_actions.h"

#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actions/action_util.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/cover_search.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

template <class C>
void DescribeQuery(C& c) {
  // Both queries end through FoundObjects, so the outcomes and outputs are declared once for the
  // two.
  c.Class(FolderAttribute{"Query"}, SuccessAttribute{"Found"}, FailureAttribute{"None"},
          SuccessParameterAttribute{"Array", ValueType::SceneObject, true},
          SuccessParameterAttribute{"Closest", ValueType::SceneObject},
          SuccessParameterAttribute{"Average Position", ValueType::Vector3}, AllowMoveAttribute{true},
          AllowAimAndFireAttribute{true}, AllowCrouchAttribute{true});
}

}  // namespace

AIResult QueryActors::Update(State& state, int layer, ActionState&) {
  Actor* agent = state.Actor();
  if (!agent) return AIResult::Failure();
  const float distance = state.Dereference(Distance).Float();
  const ActorTeam team = state.Dereference(Team).Team();
  const Vector3 at = agent->transform().position();
  AIUtil& util = AIUtil::Of(state.World());
  // The search leaves its hits in util.Actors and returns how many there are. Entries from that
  // count on do not belong to this search, and another search through the same util inside the
  // loop could replace the hits being read.
  const int count = state.Dereference(IncludeDead).Bool() ? util.FindActorsIncludingDead(at, distance, agent)
                                                         : util.FindActors(at, distance, agent);
  FoundObjects found(state, layer, at);
  for (int i = 0; i < count; ++i) {
    BaseActor* actor = util.Actors[static_cast<std::size_t>(i)];
    // Team is judged relative to the agent, after the distance search.
    if (AIUtil::CompareTeams(agent, actor, team)) found.Add(actor->gameObject());
  }
  return found.All();
}

AIResult QueryCovers::Update(State& state, int layer, ActionState&) {
  Actor* agent = state.Actor();
  if (!agent) return AIResult::Failure();
  const Vector3 at = agent->transform().position();
  FoundObjects found(state, layer, at);
  // A hit whose object yields no cover is skipped.
  for (Holdout::Collider* hit : CoverHits(state.World(), at, state.Dereference(Distance).Float()))
    if (Cover* cover = CoverSearch::GetCover(&hit->gameObject())) found.Add(cover->gameObject());
  return found.All();
}

FLINTMARCH_REGISTER_ATTACHMENT(QueryActors, [](auto& c) {
  DescribeQuery(c);
  c.Param("Team", &QueryActors::Team, ParamTypes::Team);
  c.Param("Distance", &QueryActors::Distance, ParamTypes::Float);
  c.Param("IncludeDead", &QueryActors::IncludeDead, ParamTypes::Boolean);
})

FLINTMARCH_REGISTER_ATTACHMENT(QueryCovers, [](auto& c) {
  DescribeQuery(c);
  c.Param("Distance", &QueryCovers::Distance, ParamTypes::Float);
})

}  // namespace Flintmarch::AI
