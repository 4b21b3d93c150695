/*
 * Holds a box collider's centre and size, private so that code outside must use the setters, which
 * report the change.
 */
#pragma once
#include "engine/physics/collider.h"

namespace Holdout {

class BoxCollider : public Collider {
  HOLDOUT_CLASS(BoxCollider, Collider)
 public:
  Vector3 center() const { return center_; }
  Vector3 size() const { return size_; }
  void SetCenter(Vector3 c);
  void SetSize(Vector3 s);

  ColliderShape shape() const override;

 private:
  Vector3 center_;
  Vector3 size_ = Vector3::one();
};

}  // namespace Holdout
