/*
 * Registers the box's scene fields and turns them into a ColliderShape; each setter stores its
 * value before calling ShapeChanged, so shape() then gives the new one.
 */
#include "engine/physics/box_collider.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(BoxCollider, "BoxCollider", [](auto& c) {
  c.Field("center", &BoxCollider::center_);
  c.Field("size", &BoxCollider::size_);
})

void BoxCollider::SetCenter(Vector3 c) {
  center_ = c;
  ShapeChanged();
}

void BoxCollider::SetSize(Vector3 s) {
  size_ = s;
  ShapeChanged();
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center_;
  s.size = size_;
  return s;
}

}  // namespace Holdout
