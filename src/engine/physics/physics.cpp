/*
 * Forwards static calls to the PhysicsWorld system of the given World, where input checks,
 * transform syncing and the search take place. Shorter overloads reduce to fuller ones: Linecast
 * becomes a Raycast with a length limit, and CheckSphere an OverlapSphere with one slot. No query
 * state is kept here, so a result depends on that world's settings and its last sync.
 */
#include "engine/physics/physics.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace Holdout {

// A name's position is its enumerator's value (UseGlobal 0, Ignore 1, Collide 2), so the two must
// change together. The static keeps the returned reference valid after the call.
const std::vector<std::string>& EnumNames(QueryTriggerInteraction) {
  static const std::vector<std::string> names = {"UseGlobal", "Ignore", "Collide"};
  return names;
}

bool Physics::Raycast(World& world, Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      std::int32_t layerMask, QueryTriggerInteraction triggers) {
  return world.System<PhysicsWorld>().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(World& world, Vector3 origin, Vector3 direction, float maxDistance, std::int32_t layerMask,
                      QueryTriggerInteraction triggers) {
  // Takes the nearest hit and is dropped; the search costs as much as with a result.
  RaycastHit hit;
  return Raycast(world, origin, direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(World& world, Vector3 origin, Vector3 direction, std::span<RaycastHit> hits,
                        float maxDistance, std::int32_t layerMask, QueryTriggerInteraction triggers) {
  return world.System<PhysicsWorld>().RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(World& world, Vector3 start, Vector3 end, RaycastHit& hit, std::int32_t layerMask,
                       QueryTriggerInteraction triggers) {
  // The direction may stay unnormalised because PrepareRay divides it by its length. From (0,0,0)
  // to (3,0,4) the magnitude is 5, so the ray runs along (0.6,0,0.8) and stops at 5. Equal end
  // points give a distance of 0, which PrepareRay turns down, so the result is false.
  const Vector3 d = end - start;
  return Raycast(world, start, d, hit, d.magnitude(), layerMask, triggers);
}

bool Physics::Linecast(World& world, Vector3 start, Vector3 end, std::int32_t layerMask,
                       QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Linecast(world, start, end, hit, layerMask, triggers);
}

bool Physics::SphereCast(World& world, Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance, std::int32_t layerMask, QueryTriggerInteraction triggers) {
  return world.System<PhysicsWorld>().SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::CapsuleCast(World& world, Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                          RaycastHit& hit, float maxDistance, std::int32_t layerMask,
                          QueryTriggerInteraction triggers) {
  return world.System<PhysicsWorld>().CapsuleCast(point1, point2, radius, direction, hit, maxDistance, layerMask,
                                                  triggers);
}

int Physics::OverlapSphere(World& world, Vector3 center, float radius, std::span<Collider*> results,
                           std::int32_t layerMask, QueryTriggerInteraction triggers) {
  return world.System<PhysicsWorld>().OverlapSphere(center, radius, results, layerMask, triggers);
}

int Physics::OverlapSphere(World& world, Vector3 center, float radius, ColliderVisitor visit, std::int32_t layerMask,
                           QueryTriggerInteraction triggers) {
  return world.System<PhysicsWorld>().OverlapSphere(center, radius, visit, layerMask, triggers);
}

bool Physics::CheckSphere(World& world, Vector3 center, float radius, std::int32_t layerMask,
                          QueryTriggerInteraction triggers) {
  // A single slot ends the tree walk at the first collider touched. An array of pointers is not
  // callable, so this picks the span overload, not the visitor one.
  Collider* one[1];
  return OverlapSphere(world, center, radius, one, layerMask, triggers) > 0;
}

void Physics::SyncTransforms(World& world) { world.System<PhysicsWorld>().SyncTransforms(); }

void Physics::IgnoreLayerCollision(World& world, int layer1, int layer2, bool ignore) {
  world.System<PhysicsWorld>().IgnoreLayerCollision(layer1, layer2, ignore);
}

}  // namespace Holdout
