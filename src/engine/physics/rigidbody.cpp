/*
 * Keeps the physics world informed of which objects carry an enabled body, while position and
 * rotation pass straight through to the transform; a move therefore reaches the collision world at
 * its next sync.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Rigidbody, "Rigidbody", [](auto& c) { c.Field("isKinematic", &Rigidbody::isKinematic); })

Vector3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::MovePosition(Vector3 position) { transform().SetPosition(position); }
void Rigidbody::MoveRotation(Quaternion rotation) { transform().SetRotation(rotation); }

void Rigidbody::OnEnable() { world().System<PhysicsWorld>().BodyChanged(gameObject()); }

void Rigidbody::OnDisable() {
  // A null result leaves nothing to notify, so the call is skipped.
  if (PhysicsWorld* physics = world().FindSystem<PhysicsWorld>()) physics->BodyChanged(gameObject());
}

}  // namespace Holdout
