#pragma once
// Actors, grenades and covers found around a position.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

// The actors around Position on the side Team, as an array of scene objects
// kept in the agent's scratch storage for this node.
class FindActors : public BaseExpression {
  FLINTMARCH_ATTACHMENT(FindActors, BaseExpression)
 public:
  FindActors();
  AI::Value Position;
  AI::Value Radius{30.0f};
  AI::Value Team{ActorTeam::All};
  AI::Value IncludeDead{false};
  AI::Value IncludeSelf{false};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Array; }
};

// The grenades of the world within Radius of Position, in list order.
class FindGrenades : public BaseExpression {
  FLINTMARCH_ATTACHMENT(FindGrenades, BaseExpression)
 public:
  FindGrenades();
  AI::Value Position;
  AI::Value Radius{3.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Array; }
};

// A living actor on the side Team is within Radius of Position.
class AnyActorsAt : public BaseExpression {
  FLINTMARCH_ATTACHMENT(AnyActorsAt, BaseExpression)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Radius{2.0f};
  AI::Value Team{ActorTeam::All};
  AI::Value IncludeSelf{false};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// A cover volume lies within Radius of Position.
class AnyCoverAt : public BaseExpression {
  FLINTMARCH_ATTACHMENT(AnyCoverAt, BaseExpression)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Radius{2.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Such a cover does not stand between the agent and its threat side.
class AnyInvisibleCoverAt : public BaseExpression {
  FLINTMARCH_ATTACHMENT(AnyInvisibleCoverAt, BaseExpression)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Radius{2.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Position lies strictly inside some grenade's explosion radius.
class AnyGrenadesAt : public BaseExpression {
  FLINTMARCH_ATTACHMENT(AnyGrenadesAt, BaseExpression)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

}  // namespace Flintmarch::AI
