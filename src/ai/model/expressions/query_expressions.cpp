/*
 * Searches around a position for actors, covers and grenades. The Find expressions return their
 * matches as an array of scene objects, while the Any expressions stop at the first match and
 * return a bool. Actor and cover searches leave their results in buffers of the world's AIUtil and
 * Util, which have to be read before another search fills them. The returned arrays live in the
 * state's scratch storage for the node, so the next evaluation of that node overwrites them.
 */
#include "ai/model/expressions/query_expressions.h"

#include "ai/model/expressions/expression_support.h"
#include "ai/model/expressions/expression_text.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/cover_search.h"
#include "ai/spatial/grenade_list.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "engine/physics/physics.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

template <class T>
void DescribePosition(AttachmentBuilder<T>& c) {
  c.Param("Position", &T::Position, ValueTypeAttribute{ValueType::Vector3}, ValueTypeAttribute{ValueType::SceneObject});
}

// Serves the two cover expressions; T must have members called Position and Radius.
template <class T>
void DescribeCoverAt(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Any At"});
  DescribePosition(c);
  c.Param("Radius", &T::Radius, ValueTypeAttribute{ValueType::Float});
}

// Calls `accept` with each cover whose volume the sphere touches, in query
// order, until it returns true.
template <class Accept>
bool AnyCover(State& state, Vector3 position, float radius, Accept accept) {
  // The Colliders buffer is shared, so accept must not start another query that fills it while the
  // loop is still reading.
  Util& util = Util::Of(state.World());
  const int n = Holdout::Physics::OverlapSphere(state.World(), position, radius, util.Colliders, Layers::Cover,
                                                Holdout::QueryTriggerInteraction::Collide);
  // Colliders whose object yields no cover are skipped without reaching accept. The first cover
  // accepted ends the loop, and the remaining colliders are not looked at.
  for (int i = 0; i < n; ++i)
    if (const Cover* cover = CoverSearch::GetCover(&util.Colliders[static_cast<std::size_t>(i)]->gameObject());
        cover && accept(*cover))
      return true;
  return false;
}

Vector3 GrenadePosition(const IGrenade& grenade) { return grenade.GetGrenadeObject().transform().position(); }

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(FindActors, [](auto& c) {
  c.Class(FolderAttribute{"Find"});
  DescribePosition(c);
  c.Param("Radius", &FindActors::Radius, ValueTypeAttribute{ValueType::Float});
  c.Param("Team", &FindActors::Team, ValueTypeAttribute{ValueType::Team});
  c.Param("IncludeDead", &FindActors::IncludeDead, ValueTypeAttribute{ValueType::Boolean});
  c.Param("IncludeSelf", &FindActors::IncludeSelf, ValueTypeAttribute{ValueType::Boolean});
})

FindActors::FindActors() : Position(AI::Value::Builtin(BuiltinValue::SelfPosition)) {}

AI::Value FindActors::Evaluate(int id, State& state) {
  // All parameters are resolved before the search runs. One that is itself an actor search could
  // otherwise refill util.Actors while it is being read.
  const Vector3 p = state.GetPosition(Position);
  const float radius = state.Dereference(Radius).Float();
  const BaseActor* self = state.Actor();
  // This is the actor the search leaves out, and null leaves nobody out. The agent's own actor is
  // kept apart in self, because the team comparison needs it either way.
  const BaseActor* ignored = state.Dereference(IncludeSelf).Bool() ? nullptr : self;
  const ActorTeam team = state.Dereference(Team).Team();
  AIUtil& util = AIUtil::Of(state.World());
  const int n = state.Dereference(IncludeDead).Bool() ? util.FindActorsIncludingDead(p, radius, ignored)
                                                      : util.FindActors(p, radius, ignored);
  // For All the count stays n without a check, which relies on CompareTeams accepting each actor
  // for All in the writing loop. A rejection there would leave old entries of the reused array
  // among the first m.
  int m = n;
  if (team != ActorTeam::All) {
    m = 0;
    // Counting first lets the array be reserved at its final size. Each comparison adds 1 or 0, so
    // five actors found with two of the wanted team give m = 2.
    for (int i = 0; i < n; ++i) m += AIUtil::CompareTeams(self, util.Actors[static_cast<std::size_t>(i)], team);
  }
  ValueArray array = ScratchArray(state, id, m);
  std::size_t written = 0;
  for (int i = 0; i < n; ++i) {
    BaseActor* found = util.Actors[static_cast<std::size_t>(i)];
    // This has to stay the same test as in the counting loop, or written and m would disagree.
    if (AIUtil::CompareTeams(self, found, team)) (*array)[written++] = AI::Value(&found->gameObject());
  }
  // The storage may hold more than m elements from an earlier evaluation, so the length is passed
  // along with it.
  return AI::Value(array, m, ValueType::SceneObject);
}

std::string FindActors::GetText(const Brain& brain) const {
  return FunctionCaption("FindActors", brain, {&Position});
}

FLINTMARCH_REGISTER_ATTACHMENT(FindGrenades, [](auto& c) {
  c.Class(FolderAttribute{"Find"});
  DescribePosition(c);
  c.Param("Radius", &FindGrenades::Radius, ValueTypeAttribute{ValueType::Float});
})

FindGrenades::FindGrenades() : Position(AI::Value::Builtin(BuiltinValue::SelfPosition)) {}

AI::Value FindGrenades::Evaluate(int id, State& state) {
  const Vector3 p = state.GetPosition(Position);
  const float radius = state.Dereference(Radius).Float();
  // Two elements are only a starting size; Add grows the array when more grenades match.
  ValueArray array = ScratchArray(state, id, 2);
  int count = 0;
  // A grenade exactly Radius away still counts here, unlike at the edge of the blast in
  // AnyGrenadesAt.
  for (const IGrenade* grenade : GrenadeList::Of(state.World()).All())
    if (Vector3::Distance(GrenadePosition(*grenade), p) <= radius)
      AI::Value::Add(array, count, AI::Value(&grenade->GetGrenadeObject()));
  // Add may have moved the elements to new storage. This has to run before the array is wrapped,
  // so that the result refers to the storage the state keeps for the node.
  KeepScratchArray(state, id, array);
  return AI::Value(array, count, ValueType::SceneObject);
}

// Captioned like FindActors, as the brains have always shown it.
std::string FindGrenades::GetText(const Brain& brain) const {
  return FunctionCaption("FindActors", brain, {&Position});
}

FLINTMARCH_REGISTER_ATTACHMENT(AnyActorsAt, [](auto& c) {
  c.Class(FolderAttribute{"Any At"});
  DescribePosition(c);
  c.Param("Radius", &AnyActorsAt::Radius, ValueTypeAttribute{ValueType::Float});
  c.Param("Team", &AnyActorsAt::Team, ValueTypeAttribute{ValueType::Team});
  c.Param("IncludeSelf", &AnyActorsAt::IncludeSelf, ValueTypeAttribute{ValueType::Boolean});
})

AI::Value AnyActorsAt::Evaluate(int, State& state) {
  const Vector3 p = state.GetPosition(Position);
  const float radius = state.Dereference(Radius).Float();
  const ActorTeam team = state.Dereference(Team).Team();
  const BaseActor* self = state.Actor();
  const BaseActor* ignored = state.Dereference(IncludeSelf).Bool() ? nullptr : self;
  AIUtil& util = AIUtil::Of(state.World());
  // Calls FindActors and not FindActorsIncludingDead, as this expression has no IncludeDead
  // parameter.
  const int n = util.FindActors(p, radius, ignored);
  // One matching actor settles the answer, so no scratch array is needed and the node id goes
  // unused.
  for (int i = 0; i < n; ++i)
    if (AIUtil::CompareTeams(self, util.Actors[static_cast<std::size_t>(i)], team)) return AI::Value(true);
  return AI::Value(false);
}

std::string AnyActorsAt::GetText(const Brain& brain) const {
  return FunctionCaption("AnyActorsAt", brain, {&Position});
}

FLINTMARCH_REGISTER_ATTACHMENT(AnyCoverAt, DescribeCoverAt<AnyCoverAt>)

AI::Value AnyCoverAt::Evaluate(int, State& state) {
  const Vector3 p = state.GetPosition(Position);
  const float radius = state.Dereference(Radius).Float();
  // Accepts whatever cover comes first, so the query order has no effect on the answer.
  return AI::Value(AnyCover(state, p, radius, [](const Cover&) { return true; }));
}

std::string AnyCoverAt::GetText(const Brain& brain) const { return FunctionCaption("AnyCoverAt", brain, {&Position}); }

FLINTMARCH_REGISTER_ATTACHMENT(AnyInvisibleCoverAt, DescribeCoverAt<AnyInvisibleCoverAt>)

AI::Value AnyInvisibleCoverAt::Evaluate(int, State& state) {
  const Vector3 p = state.GetPosition(Position);
  const float radius = state.Dereference(Radius).Float();
  const Vector3 agent = AgentPosition(state);
  // A cover counts when the agent's position is not in front of it. Covers that fail this are
  // passed over and the search goes on, so one match among several is enough.
  return AI::Value(AnyCover(state, p, radius, [&](const Cover& cover) { return !cover.IsInFront(agent, false); }));
}

std::string AnyInvisibleCoverAt::GetText(const Brain& brain) const {
  return FunctionCaption("AnyInvisibleCoverAt", brain, {&Position});
}

FLINTMARCH_REGISTER_ATTACHMENT(AnyGrenadesAt, [](auto& c) {
  c.Class(FolderAttribute{"Any At"});
  DescribePosition(c);
})

AI::Value AnyGrenadesAt::Evaluate(int, State& state) {
  const Vector3 p = state.GetPosition(Position);
  // Each grenade brings its own explosion radius, so there is no Radius parameter. The edge is
  // outside: with a radius of 5, a grenade 4.9 away gives true and one exactly 5 away does not.
  for (const IGrenade* grenade : GrenadeList::Of(state.World()).All())
    if (Vector3::Distance(GrenadePosition(*grenade), p) < grenade->GetExplosionRadius()) return AI::Value(true);
  return AI::Value(false);
}

std::string AnyGrenadesAt::GetText(const Brain& brain) const {
  return FunctionCaption("AnyGrenadesAt", brain, {&Position});
}

}  // namespace Flintmarch::AI
