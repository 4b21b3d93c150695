#pragma once
// Rays through the level's geometry and the agent's line of sight.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

// The nearest geometry hit between Origin and Target that lies farther than
// MinDistance from Origin; Target when there is none.
class Raycast : public BaseExpression {
  FLINTMARCH_ATTACHMENT(Raycast, BaseExpression)
 public:
  AI::Value Origin{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AI::Value MinDistance{0.5f};
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

#define FLINTMARCH_RAY_TEST(T)                                                      \
  class T : public BaseExpression {                                                 \
    FLINTMARCH_ATTACHMENT(T, BaseExpression)                                        \
   public:                                                                          \
    AI::Value Origin{Holdout::Vector3(), ValueType::Vector3};                       \
    AI::Value Target{Holdout::Vector3(), ValueType::Vector3};                       \
    AI::Value Evaluate(int id, State& state) override;                              \
    std::string GetText(const Brain& brain) const override;                         \
    ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; } \
  };

FLINTMARCH_RAY_TEST(IsRaycastObstructed)
FLINTMARCH_RAY_TEST(IsRaycastNotObstructed)

#undef FLINTMARCH_RAY_TEST

#define FLINTMARCH_SIGHT_TEST(T, Default)                                           \
  class T : public BaseExpression {                                                 \
    FLINTMARCH_ATTACHMENT(T, BaseExpression)                                        \
   public:                                                                          \
    AI::Value Target = Default;                                                     \
    AI::Value Evaluate(int id, State& state) override;                              \
    std::string GetText(const Brain& brain) const override;                         \
    ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; } \
  };

// The agent sees the position (its view distance + 0.5, its field of view).
FLINTMARCH_SIGHT_TEST(IsPositionVisible, AI::Value(Holdout::Vector3(), ValueType::Vector3))
FLINTMARCH_SIGHT_TEST(IsPositionObstructed, AI::Value(Holdout::Vector3(), ValueType::Vector3))
// The agent sees the object (an actor's top); false for both without an object.
FLINTMARCH_SIGHT_TEST(IsObjectVisible, AI::Value(static_cast<Holdout::GameObject*>(nullptr)))
FLINTMARCH_SIGHT_TEST(IsObjectObstructed, AI::Value(static_cast<Holdout::GameObject*>(nullptr)))

#undef FLINTMARCH_SIGHT_TEST

}  // namespace Flintmarch::AI
