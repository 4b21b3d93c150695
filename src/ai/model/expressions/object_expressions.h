#pragma once
// What the agent knows of scene objects, of its animation controller and of
// its weapons.
#include <string>

#include "ai/model/base_expression.h"

namespace Flintmarch::AI {

#define FLINTMARCH_OBJECT_TEST(T)                                                   \
  class T : public BaseExpression {                                                 \
    FLINTMARCH_ATTACHMENT(T, BaseExpression)                                        \
   public:                                                                          \
    AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};                   \
    AI::Value Evaluate(int id, State& state) override;                              \
    std::string GetText(const Brain& brain) const override;                         \
    ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; } \
  };

// The scene-object view is empty (a destroyed object counts as empty).
FLINTMARCH_OBJECT_TEST(IsNull)
FLINTMARCH_OBJECT_TEST(IsNotNull)
// The actor registry knows the object.
FLINTMARCH_OBJECT_TEST(IsActor)

#undef FLINTMARCH_OBJECT_TEST

// A bool parameter of the agent's animation controller; false without one.
class GetAnimatorBool : public BaseExpression {
  FLINTMARCH_ATTACHMENT(GetAnimatorBool, BaseExpression)
 public:
  AI::Value Name{std::string()};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// A float parameter of the agent's animation controller; 0 without one.
class GetAnimatorFloat : public BaseExpression {
  FLINTMARCH_ATTACHMENT(GetAnimatorFloat, BaseExpression)
 public:
  AI::Value Name{std::string()};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// The body holds, or carries in its inventory, a gun of type Weapon.
class CanEquip : public BaseExpression {
  FLINTMARCH_ATTACHMENT(CanEquip, BaseExpression)
 public:
  AI::Value Weapon{WeaponType::Rifle};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// A grenade the body would throw now lands within ExplosionRadius of Target.
class CanThrowAt : public BaseExpression {
  FLINTMARCH_ATTACHMENT(CanThrowAt, BaseExpression)
 public:
  static constexpr int MaxPathPoints = 128;
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AI::Value ExplosionRadius{2.0f};
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

}  // namespace Flintmarch::AI
