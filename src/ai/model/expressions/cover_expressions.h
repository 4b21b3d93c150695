#pragma once
// Judgements of one cover position for the agent.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

// Standing at PositionInCover, the cover lets the agent fight an enemy at
// Enemy: the enemy is between MinDistance and MaxDistance (+0.5) away, the
// spot is free and the cover protects against it.
class IsCoverValidAgainst : public BaseExpression {
  FLINTMARCH_ATTACHMENT(IsCoverValidAgainst, BaseExpression)
 public:
  AI::Value Cover{static_cast<Holdout::GameObject*>(nullptr)};
  AI::Value PositionInCover{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Enemy{Holdout::Vector3(), ValueType::Vector3};
  AI::Value MinDistance{4.0f};
  AI::Value MaxDistance{30.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// No other agent is registered within Threshold of PositionInCover on the
// cover or its neighbours.
class IsCoverFree : public BaseExpression {
  FLINTMARCH_ATTACHMENT(IsCoverFree, BaseExpression)
 public:
  AI::Value Cover{static_cast<Holdout::GameObject*>(nullptr)};
  AI::Value PositionInCover{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Threshold{2.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

}  // namespace Flintmarch::AI
