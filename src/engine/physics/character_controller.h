#pragma once
// The capsule character mover. Move sweeps an upright capsule through the
// solid colliders (triggers are passed through): it climbs steps up to
// stepOffset, slides along walls and along slopes steeper than slopeLimit,
// and keeps skinWidth of clearance from what it touches. The controller is a
// collider itself (rays and overlaps see it) and counts as a moving body, so
// it raises contacts and trigger events.
#include <cstdint>

#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"

namespace Holdout {

class CharacterController : public Collider {
  HOLDOUT_CLASS(CharacterController, Collider)
 public:
  Vector3 center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  float slopeLimit() const { return slopeLimit_; }
  float stepOffset() const { return stepOffset_; }
  float skinWidth() const { return skinWidth_; }
  float minMoveDistance() const { return minMoveDistance_; }
  void SetCenter(Vector3 c);
  void SetRadius(float r);
  void SetHeight(float h);
  void SetSlopeLimit(float degrees);
  void SetStepOffset(float metres);
  void SetSkinWidth(float metres);
  void SetMinMoveDistance(float metres);

  // Moves by `motion` (world units, this frame) as far as the level allows.
  CollisionFlags Move(Vector3 motion);
  // The last Move ended on a walkable surface.
  bool isGrounded() const { return (collisionFlags_ & CollisionBelow) != 0; }
  CollisionFlags collisionFlags() const { return collisionFlags_; }
  // Displacement of the last Move over the frame time.
  Vector3 velocity() const { return velocity_; }

  ColliderShape shape() const override;

 private:
  friend class PhysicsWorld;
  Vector3 center_ = {0.0f, 1.0f, 0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float slopeLimit_ = 45.0f;     // [degrees]
  float stepOffset_ = 0.3f;      // [m]
  float skinWidth_ = 0.08f;      // [m]
  float minMoveDistance_ = 0.001f;  // [m]
  CollisionFlags collisionFlags_ = CollisionNone;
  Vector3 velocity_;
};

}  // namespace Holdout
