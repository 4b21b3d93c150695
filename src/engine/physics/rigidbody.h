#pragma once
// A body without simulation: it marks its object's colliders as moving, so
// that they raise contacts and trigger events with the level and with each
// other. Its object is moved by its transform (or a navigation agent), never
// by forces.
#include "engine/math/quaternion.h"
#include "engine/scene/component.h"

namespace Holdout {

class Rigidbody : public Behaviour {
  HOLDOUT_CLASS(Rigidbody, Behaviour)
 public:
  // Kept for scene files and game code that set it; every body is moved
  // kinematically here, so both values behave alike.
  bool isKinematic = false;

  Vector3 position() const;
  Quaternion rotation() const;
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Holdout
