/*
 * Describes a character as an upright capsule and passes its moves to the PhysicsWorld. Setters
 * for values in shape() also call ShapeChanged, while the slope, step and minimum move settings
 * are only stored.
 */
#include "engine/physics/character_controller.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(CharacterController, "CharacterController", [](auto& c) {
  c.Field("center", &CharacterController::center_);
  c.Field("radius", &CharacterController::radius_);
  c.Field("height", &CharacterController::height_);
  c.Field("slopeLimit", &CharacterController::slopeLimit_);
  c.Field("stepOffset", &CharacterController::stepOffset_);
  c.Field("skinWidth", &CharacterController::skinWidth_);
  c.Field("minMoveDistance", &CharacterController::minMoveDistance_);
})

void CharacterController::SetCenter(Vector3 c) {
  center_ = c;
  ShapeChanged();
}

void CharacterController::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

void CharacterController::SetHeight(float h) {
  height_ = h;
  ShapeChanged();
}

// Not part of shape(), so there is no shape change to report.
void CharacterController::SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
void CharacterController::SetStepOffset(float metres) { stepOffset_ = metres; }

void CharacterController::SetSkinWidth(float metres) {
  skinWidth_ = metres;
  // Reported as a change although shape() doesn't carry the skin width.
  ShapeChanged();
}

void CharacterController::SetMinMoveDistance(float metres) { minMoveDistance_ = metres; }

CollisionFlags CharacterController::Move(Vector3 motion) {
  // The controller itself goes along, so its current settings are there for the move.
  return world().System<PhysicsWorld>().MoveCharacter(*this, motion);
}

ColliderShape CharacterController::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center_;
  s.radius = radius_;
  s.height = height_;
  // Fixed to the y axis, unlike a CapsuleCollider, whose axis can be chosen.
  s.direction = 1;
  s.upright = true;
  return s;
}

}  // namespace Holdout
