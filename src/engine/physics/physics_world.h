#pragma once
// The collision world of one World (Bullet's collision module, no dynamics).
//
// Transforms: a collider's placement is read from its object's transform when
// the collision world syncs. It syncs before every fixed step, and before the
// first query after each phase of the frame; a query that must see a transform
// moved earlier in the same phase calls SyncTransforms() first (or turn on
// autoSyncTransforms to sync before every query, at a cost that grows with the
// number of colliders). The character mover and the navigation agents update
// their own colliders at once.
//
// Contacts and triggers: a pair of colliders is watched only when at least one
// of them is moving: its object carries an enabled Rigidbody or is a
// CharacterController. Two level colliders never raise events. A pair touches
// when the volumes overlap or are closer than contactOffset (plus the skin
// width of a character controller). After each fixed step every behaviour on
// both objects hears OnTriggerEnter/Exit (when either collider is a trigger) or
// OnCollisionEnter/Stay/Exit, with the other collider; disabled behaviours
// hear them too, as the engine convention goes. Disabling or destroying a
// collider ends its pairs at once with exit events.
#include <cstdint>
#include <memory>
#include <span>

#include "engine/math/bounds.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/world.h"

namespace Holdout {

class Collider;
class CharacterController;

struct PhysicsSettings {
  bool queriesHitTriggers = true;   // what QueryTriggerInteraction::UseGlobal means
  bool autoSyncTransforms = false;  // sync every collider before every query
  float contactOffset = 0.01f;      // [m] gap still counted as touching
};

class PhysicsWorld final : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  PhysicsSettings& settings() { return settings_; }
  const PhysicsSettings& settings() const { return settings_; }

  // Layer collision matrix for contacts, triggers and the character mover
  // (queries use their own masks). Every pair of layers collides at first.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;

  // Reads every collider's placement from its transform; only moved ones
  // are updated in Bullet.
  void SyncTransforms();

  // Queries. Directions need not be unit length; a zero or non-finite input
  // finds nothing. An infinite maxDistance reaches the whole level. Buffers
  // are the caller's; results beyond their capacity are dropped.
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::int32_t layerMask,
               QueryTriggerInteraction triggers);
  // Every collider along the ray (one hit each), nearest first; when there
  // are more than the buffer holds, the nearest ones are kept.
  int RaycastAll(Vector3 origin, Vector3 direction, std::span<RaycastHit> hits, float maxDistance,
                 std::int32_t layerMask, QueryTriggerInteraction triggers);
  // Sweeps; colliders the shape already overlaps at its start are not hit.
  bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                  std::int32_t layerMask, QueryTriggerInteraction triggers);
  bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                   float maxDistance, std::int32_t layerMask, QueryTriggerInteraction triggers);
  // Colliders touching or inside the sphere, in the broadphase's order.
  int OverlapSphere(Vector3 center, float radius, std::span<Collider*> results, std::int32_t layerMask,
                    QueryTriggerInteraction triggers);
  // The same colliders in the same order, handed to `visit` one by one until
  // it returns false; returns how many it was handed. A caller that needs
  // only the first few matches stops the walk there.
  int OverlapSphere(Vector3 center, float radius, ColliderVisitor visit, std::int32_t layerMask,
                    QueryTriggerInteraction triggers);

  std::size_t colliderCount() const;
  // Pairs of colliders that touched at the last fixed step.
  std::size_t contactCount() const;

  // --- used by the colliders and the character mover ------------------------
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void ShapeChanged(Collider& collider);
  // A body on this object was enabled or disabled: its colliders change kind.
  void BodyChanged(GameObject& object);
  Bounds BoundsOf(const Collider& collider) const;
  CollisionFlags MoveCharacter(CharacterController& controller, Vector3 motion);

  void OnFixedStep(float dt) override;
  void OnUpdate(float dt) override;
  void OnAnimate(float dt) override;
  void OnLateUpdate(float dt) override;
  void OnEndOfFrame() override;

  struct Impl;

 private:
  PhysicsSettings settings_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Holdout
