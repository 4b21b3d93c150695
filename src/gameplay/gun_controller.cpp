/*
 * Turns the held fire button into timed shots with pose, sound and muzzle flash. Start resolves
 * the animator and SoldierController from the character, and Update depends on both. Each frame
 * Update either calls Fire or, on the first frame without firing, ends the pose and the flash. The
 * shooting flag links the two, so that the stop work runs once per burst.
 */
#include "gameplay/gun_controller.h"

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "gameplay/soldier_controller.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(GunController, "GunController", [](auto& c) {
  c.Field("muzzle", &GunController::muzzle);
  c.Field("audioSource", &GunController::audioSource);
  c.Field("sfx", &GunController::sfx);
  c.Field("character", &GunController::character);
  c.Field("fireRate", &GunController::fireRate);
  c.Field("timerToNextShoot", &GunController::timerToNextShoot);
  c.Field("shooting", &GunController::shooting);
  c.Method("Fire", &GunController::Fire);
})

void GunController::Start() {
  Holdout::GameObject* soldier = character.Get();
  if (soldier) {
    anim = soldier->GetComponentInChildren<Holdout::Animator>();
    controller = soldier->GetComponent<SoldierController>();
  }
  if (!anim || !controller) {
    // The gun reads the soldier's state every frame and poses its animator.
    Holdout::Log::Error("GunController on '" + GetName() +
                        "' needs a character with a SoldierController and an Animator");
    // Disabling the component keeps Update from running without the soldier it reads.
    SetEnabled(false);
    return;
  }
  if (Holdout::ParticleSystem* flash = muzzle.Get())
    flash->transform().SetLocalScale(flash->transform().localScale() * controller->Scale());
}

void GunController::Update() {
  const SoldierController* soldier = controller.Get();
  if (!soldier || !anim) return;
  if (world().System<Holdout::Input>().GetMouseButton(0) && !soldier->rolling && !soldier->reloading &&
      soldier->alive) {
    Fire();
    return;
  }
  if (shooting) {
    shooting = false;
    anim->SetFloat("shooting", 0.0f);
    if (Holdout::ParticleSystem* flash = muzzle.Get()) flash->Stop();
  }
}

void GunController::Fire() {
  // At a fireRate of 0.05 and frames of 0.02 s, a shot sets the timer to 0.05, the next three
  // frames take it to -0.01, and the following one shoots. Adding fireRate instead of assigning it
  // carries the overshoot on, giving 0.04. The timer runs down only in here, so it holds its value
  // while Update does not call Fire.
  if (timerToNextShoot <= 0.0f) {
    shooting = true;
    timerToNextShoot += fireRate;
    if (anim) anim->SetFloat("shooting", 1.0f);
    if (Holdout::AudioSource* source = audioSource.Get()) source->PlayOneShot(sfx);
    // A flash already playing is left to run instead of being started again by each shot.
    if (Holdout::ParticleSystem* flash = muzzle.Get(); flash && !flash->isPlaying()) flash->Play();
  } else {
    timerToNextShoot -= world().time().deltaTime;
  }
}

}  // namespace Kestrivane
