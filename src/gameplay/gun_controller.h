#pragma once
// The soldier's weapon as the player sees and hears it: while the fire
// button is held (and the soldier is free to shoot) it takes the shooting
// pose, plays the shot at its fire rate and runs the muzzle flash. It makes
// no hit test; the damage comes from the soldier's BaseGun.
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/effects/particle_system.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace Kestrivane {

class SoldierController;

class GunController : public Holdout::Behaviour {
  HOLDOUT_CLASS(GunController, Holdout::Behaviour)
 public:
  Holdout::Ref<Holdout::ParticleSystem> muzzle;
  Holdout::Ref<Holdout::AudioSource> audioSource;
  Holdout::AudioClip sfx;
  // The soldier's root object.
  Holdout::Ref<Holdout::GameObject> character;
  float fireRate = 0.05f;  // [s] between shots
  float timerToNextShoot = 0.0f;
  // Resolved when the gun starts.
  Holdout::Ref<Holdout::Animator> anim;
  bool shooting = false;
  Holdout::Ref<SoldierController> controller;

  void Start() override;
  void Update() override;

  // One firing step: a shot when the timer has run out, else the timer runs.
  void Fire();
};

}  // namespace Kestrivane
