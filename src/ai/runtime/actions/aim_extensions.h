#pragma once
// The aiming extensions: each frame the node runs they turn or aim the body.
#include "ai/model/base_extension.h"

namespace Flintmarch::AI {

// Aims at a position or object.
class AimExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(AimExtension, BaseExtension)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Looks in a direction.
class TurnExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(TurnExtension, BaseExtension)
 public:
  AI::Value Direction{AI::Direction::Forward};
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Looks toward a position.
class TurnTowardsExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(TurnTowardsExtension, BaseExtension)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Looks away from a position.
class TurnFromExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(TurnFromExtension, BaseExtension)
 public:
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  void Update(State& state, int layer, ExtensionState& values) override;
};

}  // namespace Flintmarch::AI
