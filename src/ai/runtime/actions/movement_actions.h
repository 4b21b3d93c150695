#pragma once
// The simple movement actions: steering along a direction, toward or away
// from a point, walking a path to a point, backing off a distance and
// keeping a distance band. Each optionally faces a direction meanwhile.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Steers along Direction until Distance has been made good along it.
class Move : public BaseAction {
  FLINTMARCH_ATTACHMENT(Move, BaseAction)
 public:
  AI::Value Direction{AI::Direction::Forward};
  AI::Value Speed{CharacterSpeed::Walk};
  // [m]
  AI::Value Distance{1.0f};
  AI::Value Facing{CharacterFacing::None};
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Steers straight toward Position until Distance has been made good.
class MoveTowards : public BaseAction {
  FLINTMARCH_ATTACHMENT(MoveTowards, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Speed{CharacterSpeed::Walk};
  AI::Value Distance{1.0f};
  AI::Value Facing{CharacterFacing::None};
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Steers straight away from Position; never ends by itself.
class MoveFrom : public BaseAction {
  FLINTMARCH_ATTACHMENT(MoveFrom, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Speed{CharacterSpeed::Walk};
  AI::Value Facing{CharacterFacing::None};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Walks a path to Position and finishes on arrival.
class MoveTo : public BaseAction {
  FLINTMARCH_ATTACHMENT(MoveTo, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Speed{CharacterSpeed::Walk};
  AI::Value Facing{CharacterFacing::None};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Backs away from Position until Distance has been made good away from it.
class MoveDistanceFrom : public BaseAction {
  FLINTMARCH_ATTACHMENT(MoveDistanceFrom, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Speed{CharacterSpeed::Walk};
  AI::Value Distance{1.0f};
  AI::Value Facing{CharacterFacing::None};
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Keeps within a distance band of Position: charges from beyond
// ChargeDistance, follows from beyond MaxDistance, backs away inside
// MinDistance and leaves the body alone in between. Never ends by itself.
class MaintainDistance : public BaseAction {
  FLINTMARCH_ATTACHMENT(MaintainDistance, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value MinDistance{1.0f};
  AI::Value MaxDistance{2.5f};
  AI::Value ChargeDistance{6.0f};
  AI::Value AvoidSpeed{CharacterSpeed::Walk};
  AI::Value FollowSpeed{CharacterSpeed::Run};
  AI::Value ChargeSpeed{CharacterSpeed::Sprint};
  AI::Value Facing{CharacterFacing::None};
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
