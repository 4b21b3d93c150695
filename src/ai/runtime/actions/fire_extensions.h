#pragma once
// The weapon extensions: firing, bursts, melee blocks and hits.
#include "ai/model/base_extension.h"

namespace Flintmarch::AI {

// Fires the gun at a target, equipping it first.
class FireExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(FireExtension, BaseExtension)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Alternates pauses of Wait seconds and bursts of Duration seconds at a target.
class BurstFireExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(BurstFireExtension, BaseExtension)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Wait{0.25f};
  AI::Value Duration{1.0f};
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Blocks with the melee weapon.
class BlockExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(BlockExtension, BaseExtension)
 public:
  void Update(State& state, int layer, ExtensionState& values) override;
};

// Strikes with the melee weapon.
class HitExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(HitExtension, BaseExtension)
 public:
  void Update(State& state, int layer, ExtensionState& values) override;
};

}  // namespace Flintmarch::AI
