/*
 * Answers questions about lines through the level and about what the agent can see. The ray
 * expressions turn Origin and Target into points and test the segment between them, whatever way
 * the agent faces. The sight expressions turn Target into a point and pass it to Sees, which adds
 * the agent's body, view distance and field of view. Raycast works in the Hits buffer of the
 * world's Util and copies out the one point it needs before returning.
 */
#include "ai/model/expressions/raycasting_expressions.h"

#include <algorithm>

#include "ai/model/expressions/expression_support.h"
#include "ai/model/expressions/expression_text.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// T must have Origin and Target fields. Either end may be a vector or a scene object, since
// GetPosition later turns both into a point.
template <class T>
void DescribeRay(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Raycasting"});
  c.Param("Origin", &T::Origin, ValueTypeAttribute{ValueType::Vector3}, ValueTypeAttribute{ValueType::SceneObject});
  c.Param("Target", &T::Target, ValueTypeAttribute{ValueType::Vector3}, ValueTypeAttribute{ValueType::SceneObject});
}

template <class T>
void DescribePositionSight(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Raycasting"});
  c.Param("Target", &T::Target, ValueTypeAttribute{ValueType::SceneObject}, ValueTypeAttribute{ValueType::Vector3},
          NoFieldNameAttribute{});
}

// Takes scene objects only, unlike the position form, because ObjectPoint needs an object to look
// up an actor's top.
template <class T>
void DescribeObjectSight(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Raycasting"});
  c.Param("Target", &T::Target, ValueTypeAttribute{ValueType::SceneObject}, NoFieldNameAttribute{});
}

// Both obstruction tests go through here, so for the same ends one is the exact negation of the
// other.
bool IsObstructedBetween(State& state, AI::Value& origin, AI::Value& target) {
  const Vector3 o = state.GetPosition(origin);
  const Vector3 t = state.GetPosition(target);
  return AIUtil::Of(state.World()).IsObstructed(o, t, 0.4f);
}

// The agent's sight test toward `point`; no body sees nothing.
bool Sees(const State& state, Vector3 point) {
  const Actor* body = state.Actor();
  return body && AIUtil::IsInSight(*body, point, state.ViewDistance + 0.5f, state.FieldOfView, 1.0f);
}

// The point the agent looks at for an object: an actor's top, else the
// object's position; false without an object.
bool ObjectPoint(State& state, AI::Value& target, Vector3& point) {
  // On failure `point` is left as it was, so callers must check the result before using it.
  const Holdout::GameObject* o = SceneObjectOf(state.Dereference(target));
  if (!o) return false;
  const BaseActor* actor = ActorOf(state, o);
  point = actor ? actor->TopPosition() : o->transform().position();
  return true;
}

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(Raycast, [](auto& c) {
  DescribeRay(c);
  c.Param("MinDistance", &Raycast::MinDistance, ValueTypeAttribute{ValueType::Float});
})

AI::Value Raycast::Evaluate(int, State& state) {
  const Vector3 o = state.GetPosition(Origin);
  const Vector3 t = state.GetPosition(Target);
  const float minDistance = state.Dereference(MinDistance).Float();
  const float length = Vector3::Distance(o, t);
  Util& util = Util::Of(state.World());
  const int n = Holdout::Physics::RaycastAll(state.World(), o, (t - o).normalized(), util.Hits, length,
                                             Layers::Geometry, Holdout::QueryTriggerInteraction::Ignore);
  // May be null for an agent without an object; the comparison below then matches no collider.
  const Holdout::GameObject* self = state.Object();
  // Starting at the full length means that only hits short of Target count. When Origin and Target
  // coincide this is 0, no hit can be nearer, and Target is returned.
  float nearest = length;
  Vector3 result = t;
  // The count is capped at MaxHits, so the buffer is not indexed past that limit even if n is
  // larger.
  for (int i = 0; i < std::min(n, Util::MaxHits); ++i) {
    const Holdout::RaycastHit& hit = util.Hits[static_cast<std::size_t>(i)];
    if (!hit.collider || hit.collider->isTrigger() || &hit.collider->gameObject() == self) continue;
    // The hits may come in any order, so the loop keeps the smallest distance. With a length of
    // 10, a MinDistance of 0.5 and hits at 0.3, 6 and 4, the first is too close, 6 is taken, and 4
    // then replaces it.
    if (hit.distance <= minDistance || hit.distance >= nearest) continue;
    nearest = hit.distance;
    result = hit.point;
  }
  return AI::Value(result, ValueType::Vector3);
}

FLINTMARCH_REGISTER_ATTACHMENT(IsRaycastObstructed, DescribeRay<IsRaycastObstructed>)
FLINTMARCH_REGISTER_ATTACHMENT(IsRaycastNotObstructed, DescribeRay<IsRaycastNotObstructed>)

AI::Value IsRaycastObstructed::Evaluate(int, State& state) {
  return AI::Value(IsObstructedBetween(state, Origin, Target));
}
AI::Value IsRaycastNotObstructed::Evaluate(int, State& state) {
  return AI::Value(!IsObstructedBetween(state, Origin, Target));
}
std::string IsRaycastObstructed::GetText(const Brain& brain) const {
  return FunctionCaption("IsRaycastObstructed", brain, {&Origin, &Target});
}
std::string IsRaycastNotObstructed::GetText(const Brain& brain) const {
  return FunctionCaption("IsRaycastNotObstructed", brain, {&Origin, &Target});
}

FLINTMARCH_REGISTER_ATTACHMENT(IsPositionVisible, DescribePositionSight<IsPositionVisible>)
FLINTMARCH_REGISTER_ATTACHMENT(IsPositionObstructed, DescribePositionSight<IsPositionObstructed>)
FLINTMARCH_REGISTER_ATTACHMENT(IsObjectVisible, DescribeObjectSight<IsObjectVisible>)
FLINTMARCH_REGISTER_ATTACHMENT(IsObjectObstructed, DescribeObjectSight<IsObjectObstructed>)

AI::Value IsPositionVisible::Evaluate(int, State& state) { return AI::Value(Sees(state, state.GetPosition(Target))); }
// The negation of the whole sight test, not just of a blocked line: a point beyond the view
// distance or outside the field of view also counts, and so does any point when the agent has no
// body.
AI::Value IsPositionObstructed::Evaluate(int, State& state) {
  return AI::Value(!Sees(state, state.GetPosition(Target)));
}
AI::Value IsObjectVisible::Evaluate(int, State& state) {
  Vector3 point;
  // The && keeps Sees from running on a point that was never set.
  return AI::Value(ObjectPoint(state, Target, point) && Sees(state, point));
}
AI::Value IsObjectObstructed::Evaluate(int, State& state) {
  Vector3 point;
  // The object check stays outside the negation; negating the whole expression would report a
  // missing object as obstructed.
  return AI::Value(ObjectPoint(state, Target, point) && !Sees(state, point));
}
std::string IsPositionVisible::GetText(const Brain& brain) const {
  return FunctionCaption("IsPositionVisible", brain, {&Target});
}
std::string IsPositionObstructed::GetText(const Brain& brain) const {
  return FunctionCaption("IsPositionObstructed", brain, {&Target});
}
std::string IsObjectVisible::GetText(const Brain& brain) const {
  return FunctionCaption("IsObjectVisible", brain, {&Target});
}
std::string IsObjectObstructed::GetText(const Brain& brain) const {
  return FunctionCaption("IsObjectObstructed", brain, {&Target});
}

}  // namespace Flintmarch::AI
