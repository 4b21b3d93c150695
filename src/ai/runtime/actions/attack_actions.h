#pragma once
// Attacking: bursts of fire, steady fire, reloading, grenades, melee
// strikes and blocks.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Alternates pauses of Wait seconds and bursts of Duration seconds at
// Target, reloading during pauses; finishes after Count + 1 bursts.
class BurstFire : public BaseAction {
  FLINTMARCH_ATTACHMENT(BurstFire, BaseAction)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Count{3.0f};
  // [s]
  AI::Value Wait{0.25f};
  AI::Value Duration{1.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Fires at Target (reloading an empty magazine when AutoReload); never ends by itself.
class Fire : public BaseAction {
  FLINTMARCH_ATTACHMENT(Fire, BaseAction)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AI::Value AutoReload{true};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Reloads an empty magazine; succeeds once the magazine holds a bullet.
class Reload : public BaseAction {
  FLINTMARCH_ATTACHMENT(Reload, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Throws one grenade at Target per entry; succeeds once the throw is over.
class ThrowGrenade : public BaseAction {
  FLINTMARCH_ATTACHMENT(ThrowGrenade, BaseAction)
 public:
  AI::Value Target{Holdout::Vector3(), ValueType::Vector3};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Strikes with the melee weapon every frame; never ends by itself.
class Hit : public BaseAction {
  FLINTMARCH_ATTACHMENT(Hit, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Blocks with the melee weapon every frame; never ends by itself.
class Block : public BaseAction {
  FLINTMARCH_ATTACHMENT(Block, BaseAction)
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
