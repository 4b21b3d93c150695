#pragma once
// A soldier as the game builds it, in a world of its own: root with the mover
// and SoldierController, an animated model child with the animator, audio
// source and clip-event handler, a weapon child with GunController and its
// muzzle flash, and the main camera the soldier steers by. Input comes from
// the scripted source; frames are a fixed 1/64 s.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera.h"
#include "engine/effects/particle_system.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/world.h"
#include "gameplay/animation_event_handler.h"
#include "gameplay/gun_controller.h"
#include "gameplay/soldier_controller.h"

namespace Kestrivane::testing_rig {

inline constexpr float kFrame = 1.0f / 64.0f;

inline std::shared_ptr<const Holdout::AnimatorController> SoldierAnimatorController() {
  std::string error;
  static const auto controller =
      Holdout::LoadAnimatorControllerFile(std::string(HOLDOUT_SOURCE_DIR) + "/data/anim/soldier.anim.json", error);
  return controller;
}

struct SoldierRig {
  explicit SoldierRig(float cameraYaw = 30.0f, float speedAtScale1 = 6.4f) {
    input = &world.System<Holdout::Input>().UseScriptedSource();

    Holdout::GameObject& cam = world.CreateGameObject("camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 5, -10});
    cam.transform().SetRotation(Holdout::Quaternion::Euler(10, cameraYaw, 0));
    camera = &cam.AddComponent<Holdout::Camera>();

    root = &world.CreateGameObject("Player");
    root->SetActive(false);
    root->transform().SetPosition({0, 50, 0});  // nothing below: free fall keeps the motion exact
    mover = &root->AddComponent<Holdout::CharacterController>();
    soldier = &root->AddComponent<SoldierController>();
    soldier->camera = &cam.transform();
    soldier->speed = speedAtScale1;

    model = &world.CreateGameObject("model");
    model->transform().SetParent(&root->transform(), false);
    animator = &model->AddComponent<Holdout::Animator>();
    animator->SetController(SoldierAnimatorController());
    modelAudio = &model->AddComponent<Holdout::AudioSource>();
    modelAudio->SetPlayOnAwake(false);
    events = &model->AddComponent<AnimationEventHandler>();
    events->stepWalk = {"step_walk", 0.3f};
    events->stepRun = {"step_run", 0.3f};
    events->reload = {"reload", 1.5f};
    events->roll = {"roll", 0.6f};
    events->death = {"death", 1.2f};

    weapon = &world.CreateGameObject("weapon");
    weapon->transform().SetParent(&root->transform(), false);
    weapon->transform().SetLocalPosition({0.2f, 1.4f, 0.4f});
    gun = &weapon->AddComponent<GunController>();
    gun->character = root;
    gunAudio = &weapon->AddComponent<Holdout::AudioSource>();
    gunAudio->SetPlayOnAwake(false);
    gun->audioSource = gunAudio;
    gun->sfx = {"shot", 0.2f};
    Holdout::GameObject& flash = world.CreateGameObject("muzzle");
    flash.transform().SetParent(&weapon->transform(), false);
    muzzle = &flash.AddComponent<Holdout::ParticleSystem>();
    muzzle->playOnAwake = false;
    muzzle->loop = true;
    gun->muzzle = muzzle;
  }

  // Activates the soldier and runs its first frame with nothing pressed.
  void Begin() {
    root->SetActive(true);
    Frame();
  }
  void Frame() { world.Step(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  Holdout::Vector3 position() const { return root->transform().position(); }
  float yaw() const { return root->transform().eulerAngles().y; }

  // Clip names of the one-shots played by one source since the last clear.
  std::vector<std::string> OneShots(const Holdout::AudioSource* source) {
    std::vector<std::string> out;
    for (const auto& r : world.System<Holdout::AudioSystem>().oneShots())
      if (r.source.Get() == source) out.push_back(r.clip);
    return out;
  }
  void ClearOneShots() { world.System<Holdout::AudioSystem>().ClearOneShots(); }

  Holdout::World world;
  Holdout::ScriptedInputSource* input = nullptr;
  Holdout::Camera* camera = nullptr;
  Holdout::GameObject* root = nullptr;
  Holdout::CharacterController* mover = nullptr;
  SoldierController* soldier = nullptr;
  Holdout::GameObject* model = nullptr;
  Holdout::Animator* animator = nullptr;
  Holdout::AudioSource* modelAudio = nullptr;
  AnimationEventHandler* events = nullptr;
  Holdout::GameObject* weapon = nullptr;
  GunController* gun = nullptr;
  Holdout::AudioSource* gunAudio = nullptr;
  Holdout::ParticleSystem* muzzle = nullptr;
};

}  // namespace Kestrivane::testing_rig
