#pragma once
// Values shared by the collision world, its queries and the character mover.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/vector.h"

namespace Holdout {

class Collider;

// Whether a query sees trigger volumes. UseGlobal follows the world's
// PhysicsSettings::queriesHitTriggers (on by default, as in mainstream engines).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

const std::vector<std::string>& EnumNames(QueryTriggerInteraction);

// One ray or sweep hit. `collider` stays valid until that collider is
// destroyed; copy what you need before the next frame.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
};

// What a CharacterController::Move touched, as bits.
enum CollisionFlags : std::uint32_t {
  CollisionNone = 0,
  CollisionSides = 1u << 0,
  CollisionAbove = 1u << 1,
  CollisionBelow = 1u << 2,
};

// A non-owning reference to a callable `bool(Collider&)` for the visiting
// queries: true asks for the next collider, false ends the query. It neither
// copies nor allocates, so the callable must outlive the call it is passed to.
class ColliderVisitor {
 public:
  template <class F>
    requires std::is_invocable_r_v<bool, F&, Collider&>
  ColliderVisitor(F& f)  // NOLINT: made implicitly from a lambda at the call
      : context_(&f), call_([](void* c, Collider& collider) { return (*static_cast<F*>(c))(collider); }) {}
  bool operator()(Collider& collider) const { return call_(context_, collider); }

 private:
  void* context_;
  bool (*call_)(void*, Collider&);
};

}  // namespace Holdout
