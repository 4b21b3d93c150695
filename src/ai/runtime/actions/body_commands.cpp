/*
 * Small helpers that turn directions, facings and values into what the body's input calls and the
 * actions need. A facing request is resolved by State into a direction, which LookAlong then
 * converts to a point in the world.
 */
#include "ai/runtime/actions/body_commands.h"

#include <cmath>

#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {
// [m] how far ahead a look direction becomes a look point.
constexpr float kLookDistance = 100.0f;
constexpr float kArrivalHeight = 1.0f;
constexpr float kArrivalDistance = 0.3f;
}  // namespace

Vector3 Normalised(Vector3 v) {
  // The threshold keeps a near-zero vector from being divided by its tiny length.
  const float m = v.magnitude();
  return m > 0.00001f ? v / m : Vector3::zero();
}

Vector3 BodyPosition(const Actor& body) { return body.transform().position(); }

void ApplyFacing(State& state, Actor& body, const AI::Value& facing, Vector3 forward) {
  Vector3 direction;
  // The direction is used only when GetFacing reports one; otherwise the body's look is left
  // untouched.
  if (state.GetFacing(facing, forward, direction)) LookAlong(body, direction);
}

bool HasArrived(Vector3 body, Vector3 destination) {
  if (std::abs(body.y - destination.y) > kArrivalHeight) return false;
  const float dx = body.x - destination.x, dz = body.z - destination.z;
  // Compares squares to spare the root: offsets of 0.2 and 0.2 give 0.08, below 0.09, so the body
  // has arrived.
  return dx * dx + dz * dz < kArrivalDistance * kArrivalDistance;
}

}  // namespace Flintmarch::AI

namespace Flintmarch::AI {

void LookAlong(Actor& body, Holdout::Vector3 direction) {
  body.InputLook(BodyPosition(body) + direction * kLookDistance);
}

}  // namespace Flintmarch::AI

namespace Flintmarch::AI {

Holdout::GameObject* SceneObjectOf(const AI::Value& value) {
  return static_cast<Holdout::GameObject*>(value.SceneObject().Get());
}

}  // namespace Flintmarch::AI
