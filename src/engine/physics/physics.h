/*
 * Declares stateless queries and controls that name their World on each call, so several worlds
 * can be used side by side. Casts leave out layer 2 unless given another mask, while sphere
 * overlaps and checks start from every layer. A zero mask, a non-finite position or a negative
 * radius finds nothing and raises no error: the result is false or 0.
 */
#pragma once
// Engine-style entry points to a world's collision world.
//
//   RaycastHit hit;
//   if (Physics::Raycast(world, eye, forward, hit, 50.0f, geometryMask, QueryTriggerInteraction::Ignore)) ...
//   std::array<Collider*, 512> buffer;
//   const int n = Physics::OverlapSphere(world, p, 3.0f, buffer, characterMask);
#include <cstdint>
#include <limits>
#include <span>

#include "engine/physics/physics_types.h"

namespace Holdout {

class World;
class Collider;

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 2;
  // As a signed 32-bit value, -1 has every bit set, one for each layer 0 to 31.
  static constexpr std::int32_t AllLayers = -1;
  // Every layer but IgnoreRaycastLayer.
  static constexpr std::int32_t DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
  // Works as a distance because the ray is clipped to the level's bounds before hit fractions are
  // scaled.
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // `hit` is written only when the result is true.
  static bool Raycast(World& world, Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                      std::int32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(World& world, Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                      std::int32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Returns one hit per collider, nearest first. A full span gives up its farthest hit for a
  // nearer one: with two slots, hits found at 5, 9 and 3 come back as 3 and 5.
  static int RaycastAll(World& world, Vector3 origin, Vector3 direction, std::span<RaycastHit> hits,
                        float maxDistance = Infinity, std::int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // A ray from start to end.
  static bool Linecast(World& world, Vector3 start, Vector3 end, RaycastHit& hit,
                       std::int32_t layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(World& world, Vector3 start, Vector3 end, std::int32_t layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(World& world, Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance = Infinity, std::int32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The points are the centres of the end caps, so the capsule reaches `radius` beyond each.
  static bool CapsuleCast(World& world, Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                          RaycastHit& hit, float maxDistance = Infinity,
                          std::int32_t layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Results follow tree order, not distance, and the search stops when the span is full.
  static int OverlapSphere(World& world, Vector3 center, float radius, std::span<Collider*> results,
                           std::int32_t layerMask = AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The same colliders in the same order, handed to `visit` until it returns false.
  static int OverlapSphere(World& world, Vector3 center, float radius, ColliderVisitor visit,
                           std::int32_t layerMask = AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(World& world, Vector3 center, float radius, std::int32_t layerMask = AllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Matters when autoSyncTransforms is off: a query then syncs only if the world's stamp has moved
  // on, so a transform changed after that sync stays unseen without this call.
  static void SyncTransforms(World& world);
  // Works both ways round and also governs what a character's Move runs into; queries go by their
  // own layer mask.
  static void IgnoreLayerCollision(World& world, int layer1, int layer2, bool ignore = true);
};

}  // namespace Holdout
