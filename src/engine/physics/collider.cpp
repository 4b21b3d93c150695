/*
 * Ties a collider's enabled state to a slot in PhysicsWorld: enabling adds it, and proxy_, set by
 * that world, gates shape updates, bounds and removal.
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Collider, "Collider", [](auto& c) { c.Field("isTrigger", &Collider::isTrigger_); })

void Collider::SetIsTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  // The broadphase mask and Bullet flags depend on isTrigger_, so the collider must be placed
  // again.
  ShapeChanged();
}

void Collider::ShapeChanged() {
  // Without a slot nothing needs rebuilding; Add reads the current fields.
  if (proxy_ >= 0) world().System<PhysicsWorld>().ShapeChanged(*this);
}

Bounds Collider::bounds() const {
  if (proxy_ < 0) return Bounds(transform().position(), Vector3::zero());
  return world().System<PhysicsWorld>().BoundsOf(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* body = GetComponent<Rigidbody>();
  return body && body->isActiveAndEnabled() ? body : nullptr;
}

void Collider::OnEnable() { world().System<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
  if (proxy_ >= 0) world().System<PhysicsWorld>().Remove(*this);
}

}  // namespace Holdout
