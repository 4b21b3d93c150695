#pragma once
// Receives the soldier's animation clip events on the animated model (a
// child of the soldier's root): footsteps, roll, reload and death sounds, and
// the ends of a roll and of a reload. Each operation is called by name from
// a clip.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"

namespace Kestrivane {

class SoldierController;

class AnimationEventHandler : public Holdout::Behaviour {
  HOLDOUT_CLASS(AnimationEventHandler, Holdout::Behaviour)
 public:
  // The audio source on the model object, resolved at start.
  Holdout::Ref<Holdout::AudioSource> audioSource;
  Holdout::AudioClip stepWalk;
  Holdout::AudioClip stepRun;
  Holdout::AudioClip reload;
  Holdout::AudioClip roll;
  Holdout::AudioClip death;
  // The SoldierController on the model's parent object, resolved at start.
  Holdout::Ref<SoldierController> controller;

  void Start() override;

  void StepRun();
  void StepWalk();
  void Roll();
  void StopRolling();
  void StartReloading();
  void FinishReloading();
  // Death1 plays the walking step, not the death clip; Death2 plays the death clip.
  void Death1();
  void Death2();

 private:
  void PlayOnce(const Holdout::AudioClip& clip);
};

}  // namespace Kestrivane
