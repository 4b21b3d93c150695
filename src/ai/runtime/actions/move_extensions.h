#pragma once
// The movement extensions: each frame the node runs they steer the body.
#include "ai/model/base_extension.h"

namespace Flintmarch::AI {

// Keeps the body within a distance band of a position: charges from far,
// follows from middle distance, backs away when too close, rests inside.
class MaintainDistanceExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(MaintainDistanceExtension, BaseExtension)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value MinDistance{1.0f};
  AI::Value MaxDistance{2.5f};
  AI::Value ChargeDistance{6.0f};
  AI::Value AvoidSpeed{CharacterSpeed::Walk};
  AI::Value FollowSpeed{CharacterSpeed::Run};
  AI::Value ChargeSpeed{CharacterSpeed::Sprint};
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Steers in a direction (relative to the body or absolute).
class MoveExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(MoveExtension, BaseExtension)
 public:
  AI::Value Direction{AI::Direction::Forward};
  AI::Value Speed{CharacterSpeed::Walk};
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Walks a path to a position.
class MoveToExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(MoveToExtension, BaseExtension)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Speed{CharacterSpeed::Walk};
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Steers straight away from a position.
class MoveFromExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(MoveFromExtension, BaseExtension)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Speed{CharacterSpeed::Walk};
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Steers straight toward a point.
class MoveTowardsExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(MoveTowardsExtension, BaseExtension)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Speed{CharacterSpeed::Walk};
  void Update(State& state, int layer, ExtensionState& values) override;
};

}  // namespace Flintmarch::AI
