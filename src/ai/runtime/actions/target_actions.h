#pragma once
// Actions over the agent's target record and view settings.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

class SetTarget : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetTarget, BaseAction)
 public:
  AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetTargetAt : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetTargetAt, BaseAction)
 public:
  AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Moves the last known target position without an event or visibility test.
class SetTargetPosition : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetTargetPosition, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class UnsetTarget : public BaseAction {
  FLINTMARCH_ATTACHMENT(UnsetTarget, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Shares the target with the friends of the last scan. Distance and Team do
// not narrow who is told.
class SpreadTargetToFriends : public BaseAction {
  FLINTMARCH_ATTACHMENT(SpreadTargetToFriends, BaseAction)
 public:
  AI::Value Distance{20.0f};
  AI::Value Team{ActorTeam::Friendly};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Sets the view cone; the controller overwrites it before the next frame.
class SetFieldOfView : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetFieldOfView, BaseAction)
 public:
  AI::Value Value{90.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Sets the sight range; the controller overwrites it before the next frame.
class SetViewDistance : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetViewDistance, BaseAction)
 public:
  AI::Value Value{90.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
