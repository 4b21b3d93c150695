/*
 * A collider that keeps a sphere's local centre and radius and reports changes made through its
 * setters.
 */
#pragma once
#include "engine/physics/collider.h"

namespace Holdout {

class SphereCollider : public Collider {
  HOLDOUT_CLASS(SphereCollider, Collider)
 public:
  Vector3 center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(Vector3 c);
  void SetRadius(float r);

  ColliderShape shape() const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

}  // namespace Holdout
