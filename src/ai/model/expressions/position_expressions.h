/*
 * Declares expressions that measure between positions or derive new ones. Each class holds its
 * inputs as public AI::Value members, computes in Evaluate, builds its caption in GetText and
 * states its result type in GetReturnType. The registrations in the .cpp bind the members by
 * address, so renaming one means changing it there too. GetReturnType has to agree with the value
 * Evaluate wraps, since nothing here ties the two together.
 */
#pragma once
// Distances, directions and positions relative to the agent and the scene.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

// The distance between two vectors, taken as they are.
class Distance : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Distance, BaseExpression)
 public:
  // Starts as the origin; the second argument marks the value as a Vector3.
  AI::Value A{Holdout::Vector3(), ValueType::Vector3};
  AI::Value B{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// The agent's distance to Target, which may be a vector or a scene object whose position is used.
class DistanceTo : public BaseExpression {
  FLINTMARCH_ATTACHMENT(DistanceTo, BaseExpression)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// The agent's distance to Position lies in [Min, Max].
class IsWithinRange : public BaseExpression {
  FLINTMARCH_ATTACHMENT(IsWithinRange, BaseExpression)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  // Both bounds are dereferenced at each evaluation and nothing puts them in order: a Min above
  // Max makes the range empty, so the answer is false at every distance.
  AI::Value Min{0.0f};
  AI::Value Max{10.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// The direction from the agent towards Target, without the distance.
class DirectionTo : public BaseExpression {
  FLINTMARCH_ATTACHMENT(DirectionTo, BaseExpression)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

// The direction from Target towards the agent, the reverse of DirectionTo.
class DirectionFrom : public BaseExpression {
  FLINTMARCH_ATTACHMENT(DirectionFrom, BaseExpression)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

// One of eight directions around the way the agent's body looks.
class RelativeDirection : public BaseExpression {
  FLINTMARCH_ATTACHMENT(RelativeDirection, BaseExpression)
 public:
  // Within the class this member hides the enum of the same name, so the enum is written with its
  // namespace here and in Evaluate.
  AI::Value Direction{AI::Direction::Forward};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

// The position of a scene object, or the origin when Object is empty.
class GetPosition : public BaseExpression {
  FLINTMARCH_ATTACHMENT(GetPosition, BaseExpression)
 public:
  // The cast gives the null a type, so the value starts as an empty scene object.
  AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

// The position moved onto the navigation mesh, unchanged when none is near.
class GroundPositionAt : public BaseExpression {
  FLINTMARCH_ATTACHMENT(GroundPositionAt, BaseExpression)
 public:
  // Read through GetPosition, so a scene object works as well as a vector.
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

// The top of an actor (its current height); a plain object's position.
class GetTopPosition : public BaseExpression {
  FLINTMARCH_ATTACHMENT(GetTopPosition, BaseExpression)
 public:
  // DescribeObject in the .cpp takes the address of T::Object, so the member has to keep this
  // name.
  AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

// The top of an actor standing upright; a plain object's position.
class GetStandingTopPosition : public BaseExpression {
  FLINTMARCH_ATTACHMENT(GetStandingTopPosition, BaseExpression)
 public:
  // Goes through the same TopOf lookup as GetTopPosition, so an empty object gives the origin here
  // too.
  AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

}  // namespace Flintmarch::AI
