/*
 * Runs the sight checks behind the three detection actions and registers their parameters and
 * results. Each update reads its settings from the State, takes candidates from a world-wide list
 * or query, and passes those that meet the filters to a FoundObjects, which builds the result. The
 * two actor actions share one collecting template and differ in whether they return the whole set
 * or the closest. Without an actor on the State, an update fails before anything is read.
 */
#include "ai/spatial/actions/detect_actions.h"

#include "ai/runtime/actions/param_types.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actions/action_util.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/grenade_list.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// The actors of `team` within the agent's view distance that it sees, in
// query order.
template <class A>
void CollectVisibleActors(State& state, const A& action, FoundObjects& found) {
  // Dereferenced without a test, so callers must have checked that the State has an actor.
  Actor& agent = *state.Actor();
  const ActorTeam team = state.Dereference(action.Team).Team();
  const float ignoreDistance = state.Dereference(action.ObstacleIgnoreDistance).Float();
  // The same distance serves as the radius of the query and as the limit of the sight test, so
  // both follow the alerted setting.
  const float viewDistance = agent.GetViewDistance(state.ViewDistance, state.Dereference(action.IsAlerted).Bool());
  const bool includeDead = state.Dereference(action.IncludeDead).Bool();
  AIUtil& util = AIUtil::Of(state.World());
  const Vector3 at = agent.transform().position();
  // Both queries leave their finds in util.Actors, where just the first `count` entries belong to
  // this call. The agent is passed along with its own position as the centre.
  const int count = includeDead ? util.FindActorsIncludingDead(at, viewDistance, &agent)
                                : util.FindActors(at, viewDistance, &agent);
  for (int i = 0; i < count; ++i) {
    BaseActor* actor = util.Actors[static_cast<std::size_t>(i)];
    // The team is compared first, so actors of other teams cost no sight test. Sight is judged to
    // the actor's top position, while FoundObjects measures closeness to its transform position.
    if (AIUtil::CompareTeams(&agent, actor, team) &&
        AIUtil::IsInSight(agent, actor->TopPosition(), viewDistance, state.FieldOfView, ignoreDistance))
      found.Add(actor->gameObject());
  }
}

template <class C>
void DescribeDetector(C& c) {
  c.Class(FolderAttribute{"Detect"}, SuccessAttribute{"Found"}, FailureAttribute{"None"}, AllowMoveAttribute{true},
          AllowAimAndFireAttribute{true}, AllowCrouchAttribute{true});
}

// A is named by the caller and C deduced. The member pointers are taken from A because the actor
// actions declare these fields separately, with no shared base that holds them.
template <class A, class C>
void DescribeActorDetector(C& c) {
  DescribeDetector(c);
  c.Param("Team", &A::Team, ParamTypes::Team);
  c.Param("IsAlerted", &A::IsAlerted, ParamTypes::Boolean);
  c.Param("IncludeDead", &A::IncludeDead, ParamTypes::Boolean);
  c.Param("ObstacleIgnoreDistance", &A::ObstacleIgnoreDistance, ParamTypes::Float);
}

// These are declared in the order in which FoundObjects::All returns its values: array, closest,
// average. The two orders must stay the same.
const SuccessParameterAttribute kAll{"All", ValueType::SceneObject, true};
const SuccessParameterAttribute kClosest{"Closest", ValueType::SceneObject};
const SuccessParameterAttribute kAverage{"Average Position", ValueType::Vector3};

}  // namespace

AIResult DetectActors::Update(State& state, int layer, ActionState&) {
  if (!state.Actor()) return AIResult::Failure();
  FoundObjects found(state, layer, state.Actor()->transform().position());
  CollectVisibleActors(state, *this, found);
  return found.All();
}

// Every visible actor is still collected, since the closest is known only after the whole query
// has been walked.
AIResult DetectSingleActor::Update(State& state, int layer, ActionState&) {
  if (!state.Actor()) return AIResult::Failure();
  FoundObjects found(state, layer, state.Actor()->transform().position());
  CollectVisibleActors(state, *this, found);
  return found.Closest();
}

AIResult DetectGrenades::Update(State& state, int layer, ActionState&) {
  Actor* agent = state.Actor();
  if (!agent) return AIResult::Failure();
  const float ignoreDistance = state.Dereference(ObstacleIgnoreDistance).Float();
  const float viewDistance = agent->GetViewDistance(state.ViewDistance, state.Dereference(IsAlerted).Bool());
  const bool onlyThreatening = state.Dereference(OnlyThreatening).Bool();
  const float timeThreshold = state.Dereference(TimeThreshold).Float();
  const Vector3 at = agent->transform().position();
  FoundObjects found(state, layer, at);
  for (IGrenade* grenade : GrenadeList::Of(state.World()).All()) {
    // A grenade with exactly the threshold left is kept: at 2.0 seconds, one with 2.0 left passes
    // and one with 2.1 is skipped.
    if (!grenade->IsActivated() || grenade->TimeLeft() > timeThreshold) continue;
    Holdout::GameObject& object = grenade->GetGrenadeObject();
    const Vector3 position = object.transform().position();
    // A grenade whose radius just reaches the agent counts as threatening: with radius 5, distance
    // 5 passes and 5.1 doesn't.
    if (onlyThreatening && Vector3::Distance(position, at) > grenade->GetExplosionRadius()) continue;
    // Sight comes last, so it is tested only for grenades that passed the time and blast filters.
    if (AIUtil::IsInSight(*agent, position, viewDistance, state.FieldOfView, ignoreDistance)) found.Add(object);
  }
  return found.All();
}

// The result attributes are given here rather than in the shared description, because
// DetectSingleActor declares one "Object" instead of these three.
FLINTMARCH_REGISTER_ATTACHMENT(DetectActors, [](auto& c) {
  c.Class(kAll, kClosest, kAverage);
  DescribeActorDetector<DetectActors>(c);
})

FLINTMARCH_REGISTER_ATTACHMENT(DetectSingleActor, [](auto& c) {
  c.Class(SuccessParameterAttribute{"Object", ValueType::SceneObject});
  DescribeActorDetector<DetectSingleActor>(c);
})

FLINTMARCH_REGISTER_ATTACHMENT(DetectGrenades, [](auto& c) {
  c.Class(kAll, kClosest, kAverage);
  DescribeDetector(c);
  // Grenades have no team or dead state to filter by, so this action describes its own parameters
  // instead of using DescribeActorDetector.
  c.Param("OnlyThreatening", &DetectGrenades::OnlyThreatening, ParamTypes::Boolean);
  c.Param("TimeThreshold", &DetectGrenades::TimeThreshold, ParamTypes::Float);
  c.Param("IsAlerted", &DetectGrenades::IsAlerted, ParamTypes::Boolean);
  c.Param("ObstacleIgnoreDistance", &DetectGrenades::ObstacleIgnoreDistance, ParamTypes::Float);
})

}  // namespace Flintmarch::AI
