/*
 * Registers the capsule's scene fields and packs them into a ColliderShape; each setter stores its
 * value before calling ShapeChanged.
 */
#include "engine/physics/capsule_collider.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(CapsuleCollider, "CapsuleCollider", [](auto& c) {
  c.Field("center", &CapsuleCollider::center_);
  c.Field("radius", &CapsuleCollider::radius_);
  c.Field("height", &CapsuleCollider::height_);
  c.Field("direction", &CapsuleCollider::direction_);
})

void CapsuleCollider::SetCenter(Vector3 c) {
  center_ = c;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  direction_ = axis;
  ShapeChanged();
}

// Copies the fields as they are: height still includes both caps, so the default capsule (radius
// 0.5, height 2) has a straight part 1 long.
ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center_;
  s.radius = radius_;
  s.height = height_;
  s.direction = direction_;
  return s;
}

}  // namespace Holdout
