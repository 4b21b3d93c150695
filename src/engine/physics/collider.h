#pragma once
// Base of every collision volume. A collider is in its world's collision
// world while it is enabled and its object is active; disabling or destroying
// it ends its contacts with exit events.
#include <cstdint>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/scene/component.h"

namespace Holdout {

class PhysicsWorld;
class Rigidbody;

// What a collider asks the collision world to build, in the object's local
// space (before the object's scale).
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vector3 center;
  Vector3 size;          // box: full edge lengths
  float radius = 0.0f;   // sphere, capsule
  float height = 0.0f;   // capsule: end to end, caps included
  int direction = 1;     // capsule axis: 0 x, 1 y, 2 z
  // The capsule stays upright whatever the object's rotation (character movers).
  bool upright = false;
  const std::vector<Vector3>* vertices = nullptr;  // mesh
  const std::vector<int>* triangles = nullptr;     // mesh: three indices per triangle
};

class Collider : public Behaviour {
  HOLDOUT_CLASS(Collider, Behaviour)
 public:
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on);

  // World-space box around the volume; an empty box at the object's position
  // while the collider is not in the collision world.
  Bounds bounds() const;
  // The enabled body on this collider's object, if any.
  Rigidbody* attachedRigidbody() const;
  // True while the collider takes part in queries and contacts.
  bool isInWorld() const { return proxy_ >= 0; }

  virtual ColliderShape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Derived classes call this after a change of their shape fields.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  std::int32_t proxy_ = -1;  // slot in the collision world, -1 when out of it
};

}  // namespace Holdout
