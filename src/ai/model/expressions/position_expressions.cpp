/*
 * Computes distances, directions and positions for the agent. The agent's side comes from
 * AgentPosition, which is the origin without a body. The other side comes from GetPosition where a
 * parameter may be a vector or a scene object, and from SceneObjectOf where it has to be an
 * object. None of the evaluations uses its node id or stores a result in the expression, so each
 * call computes afresh from the State.
 */
#include "ai/model/expressions/position_expressions.h"

#include "ai/model/expressions/expression_support.h"
#include "ai/model/expressions/expression_text.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// Accepts a position given as a vector or as a scene object.
template <class T, class Owner>
void PositionParam(AttachmentBuilder<T>& c, const char* name, AI::Value Owner::*member, bool unnamed) {
  // Both branches accept the same two types; the unnamed one only adds NoFieldNameAttribute.
  if (unnamed)
    c.Param(name, member, ValueTypeAttribute{ValueType::Vector3}, ValueTypeAttribute{ValueType::SceneObject},
            NoFieldNameAttribute{});
  else
    c.Param(name, member, ValueTypeAttribute{ValueType::Vector3}, ValueTypeAttribute{ValueType::SceneObject});
}

template <class T>
void DescribeTarget(AttachmentBuilder<T>& c, const char* folder) {
  c.Class(FolderAttribute{folder});
  PositionParam(c, "Target", &T::Target, true);
}

template <class T>
void DescribeObject(AttachmentBuilder<T>& c, const char* folder) {
  c.Class(FolderAttribute{folder});
  c.Param("Object", &T::Object, ValueTypeAttribute{ValueType::SceneObject}, NoFieldNameAttribute{});
}

// The top of `object`'s actor by `top`, the object's position when it is no
// actor, the origin for none.
template <class Top>
Vector3 TopOf(State& state, AI::Value& object, Top top) {
  // The object is tested before the actor lookup, so its transform is read only when there is one.
  // The top callback runs only with a registered actor and can take it by reference.
  const Holdout::GameObject* o = SceneObjectOf(state.Dereference(object));
  if (!o) return Vector3();
  if (const BaseActor* actor = ActorOf(state, o)) return top(*actor);
  return o->transform().position();
}

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(Distance, [](auto& c) {
  c.Class(FolderAttribute{"Distance"});
  c.Param("A", &Distance::A);
  c.Param("B", &Distance::B);
})

AI::Value Distance::Evaluate(int, State& state) {
  // Both sides are read as plain vectors, with no GetPosition call to turn a scene object into its
  // position. The first is copied out before the second is dereferenced.
  const Vector3 a = state.Dereference(A).Vector;
  return AI::Value(Vector3::Distance(a, state.Dereference(B).Vector));
}

std::string Distance::GetText(const Brain& brain) const { return FunctionCaption("Distance", brain, {&A, &B}); }

FLINTMARCH_REGISTER_ATTACHMENT(DistanceTo, [](auto& c) { DescribeTarget(c, "Distance"); })

AI::Value DistanceTo::Evaluate(int, State& state) {
  // For an agent without a body this measures from the origin.
  return AI::Value(Vector3::Distance(AgentPosition(state), state.GetPosition(Target)));
}

std::string DistanceTo::GetText(const Brain& brain) const { return FunctionCaption("DistanceTo", brain, {&Target}); }

FLINTMARCH_REGISTER_ATTACHMENT(IsWithinRange, [](auto& c) {
  c.Class(FolderAttribute{"Distance"});
  PositionParam(c, "Position", &IsWithinRange::Position, false);
  c.Param("Min", &IsWithinRange::Min, ValueTypeAttribute{ValueType::Float});
  c.Param("Max", &IsWithinRange::Max, ValueTypeAttribute{ValueType::Float});
})

AI::Value IsWithinRange::Evaluate(int, State& state) {
  const float d = Vector3::Distance(AgentPosition(state), state.GetPosition(Position));
  const float min = state.Dereference(Min).Float();
  const float max = state.Dereference(Max).Float();
  // Both ends count as inside: with the defaults of 0 and 10, a distance of exactly 10 is true and
  // 10.1 is false.
  return AI::Value(min <= d && d <= max);
}

std::string IsWithinRange::GetText(const Brain& brain) const {
  return FunctionCaption("IsWithinRange", brain, {&Position});
}

FLINTMARCH_REGISTER_ATTACHMENT(DirectionTo, [](auto& c) { DescribeTarget(c, "Direction"); })

AI::Value DirectionTo::Evaluate(int, State& state) {
  // Target minus agent points away from the agent. An agent at (1, 0, 1) and a target at (1, 0, 4)
  // differ by (0, 0, 3), which normalises to (0, 0, 1).
  return AI::Value((state.GetPosition(Target) - AgentPosition(state)).normalized(), ValueType::Vector3);
}

std::string DirectionTo::GetText(const Brain& brain) const {
  return FunctionCaption("DirectionTo", brain, {&Target});
}

FLINTMARCH_REGISTER_ATTACHMENT(DirectionFrom, [](auto& c) { DescribeTarget(c, "Direction"); })

AI::Value DirectionFrom::Evaluate(int, State& state) {
  // The operands are swapped against DirectionTo, so the same agent and target give (0, 0, -1).
  return AI::Value((AgentPosition(state) - state.GetPosition(Target)).normalized(), ValueType::Vector3);
}

std::string DirectionFrom::GetText(const Brain& brain) const {
  return FunctionCaption("DirectionFrom", brain, {&Target});
}

FLINTMARCH_REGISTER_ATTACHMENT(RelativeDirection, [](auto& c) {
  c.Class(FolderAttribute{"Direction"});
  c.Param("Direction", &RelativeDirection::Direction, ValueTypeAttribute{ValueType::RelativeDirection},
          NoFieldNameAttribute{});
})

AI::Value RelativeDirection::Evaluate(int, State& state) {
  // The +Z axis stands in as forward for an agent without a body.
  Vector3 f(0, 0, 1);
  if (const Actor* body = state.Actor()) f = (body->BodyLookTarget() - AgentPosition(state)).normalized();
  // Turns f a quarter around the vertical axis and flattens it: (0, 0, 1) gives (1, 0, 0), and (1,
  // 0, 0) gives (0, 0, -1). Any height in f stays out of r.
  const Vector3 r(f.z, 0, -f.x);
  Vector3 result = f;
  switch (state.Dereference(Direction).Direction()) {
    case AI::Direction::ForwardRight:
      // A diagonal is the sum of its two neighbours brought back to length one: (0, 0, 1) plus (1,
      // 0, 0) is (1, 0, 1), which becomes about (0.71, 0, 0.71).
      result = (f + r).normalized();
      break;
    case AI::Direction::Right:
      result = r;
      break;
    case AI::Direction::BackwardRight:
      result = (r - f).normalized();
      break;
    case AI::Direction::Backward:
      result = -f;
      break;
    case AI::Direction::BackwardLeft:
      result = (-f - r).normalized();
      break;
    case AI::Direction::Left:
      result = -r;
      break;
    case AI::Direction::ForwardLeft:
      result = (f - r).normalized();
      break;
    // Forward has no case of its own and ends here, as does any unlisted value, keeping the f that
    // result started with.
    default:
      break;
  }
  return AI::Value(result, ValueType::Vector3);
}

// Gives the same form as FunctionCaption does for a single parameter.
std::string RelativeDirection::GetText(const Brain& brain) const {
  return "RelativeDirection(" + Direction.GetText(brain) + ")";
}

FLINTMARCH_REGISTER_ATTACHMENT(GetPosition, [](auto& c) { DescribeObject(c, "Position"); })

AI::Value GetPosition::Evaluate(int, State& state) {
  const Holdout::GameObject* o = SceneObjectOf(state.Dereference(Object));
  // An empty object gives the origin, which a reader of the result cannot tell from an object that
  // really stands there.
  return AI::Value(o ? o->transform().position() : Vector3(), ValueType::Vector3);
}

std::string GetPosition::GetText(const Brain& brain) const { return FunctionCaption("GetPosition", brain, {&Object}); }

FLINTMARCH_REGISTER_ATTACHMENT(GroundPositionAt, [](auto& c) {
  c.Class(FolderAttribute{"Position"});
  PositionParam(c, "Position", &GroundPositionAt::Position, true);
})

AI::Value GroundPositionAt::Evaluate(int, State& state) {
  Vector3 p = state.GetPosition(Position);
  // The call moves p in place, so p has to be a local copy that may change.
  AIUtil::Of(state.World()).GetClosestStandablePosition(p);
  return AI::Value(p, ValueType::Vector3);
}

std::string GroundPositionAt::GetText(const Brain& brain) const {
  return FunctionCaption("GroundPositionAt", brain, {&Position});
}

FLINTMARCH_REGISTER_ATTACHMENT(GetTopPosition, [](auto& c) { DescribeObject(c, "BaseActor"); })

AI::Value GetTopPosition::Evaluate(int, State& state) {
  // The callback is the only difference from GetStandingTopPosition; TopOf does the lookups and
  // handles an empty object or one that is no actor.
  return AI::Value(TopOf(state, Object, [](const BaseActor& a) { return a.TopPosition(); }), ValueType::Vector3);
}

std::string GetTopPosition::GetText(const Brain& brain) const {
  return FunctionCaption("GetTopPosition", brain, {&Object});
}

FLINTMARCH_REGISTER_ATTACHMENT(GetStandingTopPosition, [](auto& c) { DescribeObject(c, "BaseActor"); })

AI::Value GetStandingTopPosition::Evaluate(int, State& state) {
  return AI::Value(TopOf(state, Object, [](const BaseActor& a) { return a.StandingTopPosition(); }),
                   ValueType::Vector3);
}

std::string GetStandingTopPosition::GetText(const Brain& brain) const {
  return FunctionCaption("GetStandingTopPosition", brain, {&Object});
}

}  // namespace Flintmarch::AI
