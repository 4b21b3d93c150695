#pragma once
// The player soldier: a third-person character steered relative to the
// gameplay camera. Each frame it reads the movement input, feeds the
// animation state machine, starts rolls and reloads, moves the capsule mover
// and keeps the soldier facing the camera while it moves or fires. The end
// of a roll or a reload comes from the animation clips (AnimationEventHandler).
//
// While the gun's shooting pose is on, the soldier also fires its BaseGun
// (when it carries one), in the late step, once this frame's pose is settled.
#include "engine/anim/animator.h"
#include "engine/math/vector.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "toolkit/base_gun.h"

namespace Kestrivane {

class GunController;

class SoldierController : public Holdout::Behaviour {
  HOLDOUT_CLASS(SoldierController, Holdout::Behaviour)
 public:
  // False: the soldier plays its death and ignores all input, for good.
  bool alive = true;
  // Resolved when the soldier starts.
  Holdout::Ref<Holdout::Animator> anim;
  Holdout::Ref<Holdout::CharacterController> characterController;
  // The gameplay camera: its pitch feeds the aim, its yaw orients movement and rolls.
  Holdout::Ref<Holdout::Transform> camera;
  // [units/s at scale 1] multiplied once by Scale() when the soldier starts.
  float speed = 300.0f;
  float vertical = 0.0f;
  float horizontal = 0.0f;
  // [units] downward displacement of every frame (not scaled by frame time).
  float gravity = 0.5f;
  bool rolling = false;
  bool reloading = false;
  // The weapon that deals the damage, found on the soldier or below it at start
  // (none: the soldier's fire is sound and animation only).
  Holdout::Ref<Flintmarch::BaseGun> gun;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // The root object's local scale along y.
  float Scale() const;
  // −|input| while A or Left is held; else +|input| while D or Right is held;
  // else input. A/Left wins.
  float DirectionX(float input);
  // +|input| while W or Up is held; else −|input| while S or Down is held;
  // else input. W/Up wins.
  float DirectionZ(float input);

  void AdjustAim();
  void Roll();
  void Reload();
  void AdjustRollDirection();
  void RotateCharacter(Holdout::Vector3 movement);
  Holdout::Vector3 CalculateMovement(Holdout::Vector3 movement, float x, float z);
  void Die();

 private:
  float CameraYaw() const;

  Holdout::Ref<GunController> gunController_;
};

}  // namespace Kestrivane
