/*
 * Builds a sphere shape from two stored fields; each setter stores first and calls ShapeChanged()
 * second, so a shape() call made from there already sees the new value.
 */
#include "engine/physics/sphere_collider.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(SphereCollider, "SphereCollider", [](auto& c) {
  c.Field("center", &SphereCollider::center_);
  c.Field("radius", &SphereCollider::radius_);
})

void SphereCollider::SetCenter(Vector3 c) {
  center_ = c;
  ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center_;
  s.radius = radius_;
  return s;
}

}  // namespace Holdout
