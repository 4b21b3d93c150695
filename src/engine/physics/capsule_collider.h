#pragma once
#include "engine/physics/collider.h"

namespace Holdout {

class CapsuleCollider : public Collider {
  HOLDOUT_CLASS(CapsuleCollider, Collider)
 public:
  Vector3 center() const { return center_; }
  float radius() const { return radius_; }
  // End to end, caps included.
  float height() const { return height_; }
  // Axis of the capsule in the object's space: 0 x, 1 y, 2 z.
  int direction() const { return direction_; }
  void SetCenter(Vector3 c);
  void SetRadius(float r);
  void SetHeight(float h);
  void SetDirection(int axis);

  ColliderShape shape() const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace Holdout
