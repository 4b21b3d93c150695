/*
 * Update reads the axes, lets held keys decide their signs, and passes the result to the animator
 * and to the choice between running and walking. Roll and Reload come before the movement step
 * because rolling changes how that step moves the soldier and whether RotateCharacter may turn it.
 * Both flags stay set after the key press, and nothing in these methods clears them.
 */
#include "gameplay/soldier_controller.h"

#include <cmath>

#include "engine/app/log.h"
#include "engine/camera/camera.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/scene/world.h"
#include "gameplay/gun_controller.h"

namespace Kestrivane {

using Holdout::KeyCode;
using Holdout::Quaternion;
using Holdout::Vector3;

HOLDOUT_REGISTER_CLASS(SoldierController, "SoldierController", [](auto& c) {
  c.Field("alive", &SoldierController::alive);
  c.Field("camera", &SoldierController::camera);
  c.Field("speed", &SoldierController::speed);
  c.Field("vertical", &SoldierController::vertical);
  c.Field("horizontal", &SoldierController::horizontal);
  c.Field("gravity", &SoldierController::gravity);
  c.Field("rolling", &SoldierController::rolling);
  c.Field("reloading", &SoldierController::reloading);
  c.Field("gun", &SoldierController::gun);
  c.Method("Die", &SoldierController::Die);
  c.Method("AdjustAim", &SoldierController::AdjustAim);
  c.Method("Roll", &SoldierController::Roll);
  c.Method("Reload", &SoldierController::Reload);
  c.Method("AdjustRollDirection", &SoldierController::AdjustRollDirection);
})

namespace {

Holdout::Input& InputOf(Holdout::World& world) { return world.System<Holdout::Input>(); }

bool LeftHeld(Holdout::Input& in) { return in.GetKey(KeyCode::A) || in.GetKey(KeyCode::LeftArrow); }
bool RightHeld(Holdout::Input& in) { return in.GetKey(KeyCode::D) || in.GetKey(KeyCode::RightArrow); }
bool ForwardHeld(Holdout::Input& in) { return in.GetKey(KeyCode::W) || in.GetKey(KeyCode::UpArrow); }
bool BackHeld(Holdout::Input& in) { return in.GetKey(KeyCode::S) || in.GetKey(KeyCode::DownArrow); }

}  // namespace

void SoldierController::Start() {
  anim = gameObject().GetComponentInChildren<Holdout::Animator>();
  characterController = GetComponent<Holdout::CharacterController>();
  speed *= Scale();

  if (!gun) gun = gameObject().GetComponentInChildren<Flintmarch::BaseGun>();
  // Takes the first gun controller that names this object as its character. If none does, the
  // reference stays null and LateUpdate does not fire.
  for (GunController* g : world().FindObjectsOfType<GunController>())
    if (g->character.Get() == &gameObject()) {
      gunController_ = g;
      break;
    }

  if (!anim || !characterController) {
    // Every step below drives both; a soldier without them cannot play.
    Holdout::Log::Error("SoldierController on '" + GetName() + "' needs an Animator and a CharacterController");
    SetEnabled(false);
    return;
  }
  if (!camera)
    Holdout::Log::Warning("SoldierController on '" + GetName() + "' has no camera; it moves along world axes");
}

float SoldierController::Scale() const { return transform().localScale().y; }

float SoldierController::CameraYaw() const {
  const Holdout::Transform* cam = camera.Get();
  return cam ? cam->eulerAngles().y : 0.0f;
}

float SoldierController::DirectionX(float input) {
  Holdout::Input& in = InputOf(world());
  // A held key sets the sign even while the smoothed axis is still on the other side: 0.4 with A
  // held gives -0.4.
  if (LeftHeld(in)) return -std::fabs(input);
  if (RightHeld(in)) return std::fabs(input);
  return input;
}

float SoldierController::DirectionZ(float input) {
  Holdout::Input& in = InputOf(world());
  if (ForwardHeld(in)) return std::fabs(input);
  if (BackHeld(in)) return -std::fabs(input);
  return input;
}

void SoldierController::Update() {
  Holdout::Animator* animator = anim.Get();
  Holdout::CharacterController* mover = characterController.Get();
  // Both were there at start; one destroyed since leaves nothing to drive.
  if (!animator || !mover) return;
  if (!alive) {
    // Reload plays its states on layer 1, so death has to be played on both layers. The return
    // also skips the mover, so a dead soldier gets no displacement, gravity included.
    animator->Play("death", 0);
    animator->Play("death", 1);
    return;
  }
  Holdout::Input& in = InputOf(world());
  vertical = in.GetAxis("Vertical");
  horizontal = in.GetAxis("Horizontal");
  const float x = DirectionX(horizontal);
  const float z = DirectionZ(vertical);
  animator->SetFloat("z", z);
  animator->SetFloat("x", x);
  AdjustAim();
  Roll();
  Reload();
  // The movement vector keeps the axes as read; x and z only decide between running and walking.
  const Vector3 motion = CalculateMovement(Vector3(horizontal, 0.0f, vertical), x, z);
  mover->Move(motion);
  RotateCharacter(motion);
}

void SoldierController::LateUpdate() {
  if (!alive || !gun) return;
  const GunController* pose = gunController_.Get();
  if (pose && pose->shooting) gun->Fire();
}

void SoldierController::AdjustAim() {
  if (!anim) return;
  const Holdout::Transform* cam = camera.Get();
  // Euler angles run from 0 to 360, so looking up by 10 degrees arrives as 350 and leaves as -10,
  // while 30 downward stays 30. Without a camera the angle is 0.
  float p = cam ? cam->eulerAngles().x : 0.0f;
  // Looking up reads as negative; 280 itself stays 280.
  if (p > 280.0f) p -= 360.0f;
  anim->SetFloat("angle", p);
}

void SoldierController::Roll() {
  if (InputOf(world()).GetButtonDown("Jump")) {
    rolling = true;
    // The heading is set only on the press. Later frames of the roll follow the soldier's own
    // forward, whatever the camera does.
    AdjustRollDirection();
  }
  if (anim) anim->Play(rolling ? "roll" : "movement");
}

void SoldierController::AdjustRollDirection() {
  Holdout::Input& in = InputOf(world());
  float offset = 0.0f;
  if (LeftHeld(in)) offset = -90.0f;
  else if (RightHeld(in)) offset = 90.0f;
  else if (BackHeld(in)) offset = 180.0f;
  // With the camera at yaw 30, left gives -60, right 120, back 210 and no key 30. Left and right
  // win over back, so there are no diagonal rolls.
  const Vector3 e = transform().eulerAngles();
  transform().SetRotation(Quaternion::Euler(e.x, CameraYaw() + offset, e.z));
}

void SoldierController::Reload() {
  if (InputOf(world()).GetKeyDown(KeyCode::R)) {
    reloading = true;
    if (gun) gun->Reload();
  }
  // Layer 1 is separate from the layer Roll uses, so a reload can play during a roll. It plays
  // without a gun too.
  if (anim) anim->Play(reloading ? "reload" : "movement", 1);
}

Vector3 SoldierController::CalculateMovement(Vector3 movement, float x, float z) {
  const float t = world().time().deltaTime;
  if (rolling) {
    // At speed 300 and a frame of 0.02 s, a roll covers 9 units, a run 6 and a straight walk 2.
    const float s = 1.5f * speed;
    const Vector3 f = transform().forward();
    return {s * f.x * t, s * f.y * t - gravity, s * f.z * t};
  }
  // Turns the input into the camera's frame: at yaw 90, forward (0, 0, 1) becomes (1, 0, 0).
  const Vector3 v = Quaternion::AngleAxis(CameraYaw(), Vector3::up()) * movement;
  // Only full straight-ahead input runs; everything else walks at a third.
  const float s = (z == 1.0f && x == 0.0f) ? speed : speed / 3.0f;
  return {v.x * t * s, v.y * t * s - gravity, v.z * t * s};
}

void SoldierController::RotateCharacter(Vector3 movement) {
  if (rolling) return;
  // The y part is left out of the test because gravity makes it nonzero even when the soldier
  // stands still. Holding the mouse button turns a standing soldier as well.
  if (movement.x == 0.0f && movement.z == 0.0f && !InputOf(world()).GetMouseButton(0)) return;
  const Holdout::Camera* main = Holdout::Camera::main(world());
  if (!main) return;
  transform().SetRotation(Quaternion::Euler(0.0f, main->transform().eulerAngles().y, 0.0f));
}

// Only sets the flag: the next Update plays the death, and LateUpdate no longer fires.
void SoldierController::Die() { alive = false; }

}  // namespace Kestrivane
