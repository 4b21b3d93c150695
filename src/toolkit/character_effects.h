#pragma once
// The effects a character spawns, from the world's effect pools: a footstep
// every StepDistance metres it walks on the ground, and its death where it
// falls (it hears of the death as one of its object's death listeners).
#include "ai/spatial/base_effects.h"
#include "ai/spatial/character_roles.h"
#include "engine/math/vector.h"
#include "engine/scene/game_object.h"

namespace Flintmarch {

class CharacterEffects : public AI::BaseEffects, public AI::ICharacterDeathListener {
  HOLDOUT_CLASS(CharacterEffects, AI::BaseEffects)
 public:
  Holdout::Ref<Holdout::GameObject> Footstep;
  Holdout::Ref<Holdout::GameObject> Death;
  // [m] walked between two footsteps.
  float StepDistance = 1.2f;

  void Start() override;
  void Update() override;
  void OnDead() override;
  void OnResurrect() override {}

 private:
  Holdout::Vector3 last_;
  float walked_ = 0.0f;
  bool dead_ = false;
};

}  // namespace Flintmarch
