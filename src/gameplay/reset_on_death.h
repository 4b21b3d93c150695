#pragma once
// The player's death listener: plays the death effect, then after a delay
// shows the level-failed screen alone, with an interstitial request and no
// scene change.
#include "engine/effects/particle_system.h"
#include "engine/scene/component.h"
#include "toolkit/character_health.h"

namespace Kestrivane {

class ResetOnDeath : public Holdout::Behaviour, public Flintmarch::ICharacterDeathListener {
  HOLDOUT_CLASS(ResetOnDeath, Holdout::Behaviour)
 public:
  // Editor tooltip: "Time in seconds to reset the level after character's death".
  // A negative value counts as 0.
  float Delay = 3.0f;
  Holdout::Ref<Holdout::ParticleSystem> deathParticle;

  void OnDead() override;
  void OnResurrect() override {}

 private:
  void ShowLevelFailed();
};

}  // namespace Kestrivane
