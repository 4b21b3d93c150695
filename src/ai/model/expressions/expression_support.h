#pragma once
// What the expressions read of an agent and of the scene, in one place.
#include "ai/model/value.h"
#include "ai/runtime/actions/body_commands.h"
#include "ai/runtime/state.h"
#include "engine/math/vector.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

class BaseActor;

// The agent's position: its body's position; the origin without a body.
Holdout::Vector3 AgentPosition(const State& state);
// The registered actor of `object` in the agent's world, or null.
BaseActor* ActorOf(const State& state, const Holdout::GameObject* object);

// The agent's scratch array for node `id` (at least `reserved` elements) as
// the element storage of an Array value. The state keeps the storage, so a
// later evaluation of the same node reuses and overwrites it.
ValueArray ScratchArray(State& state, int id, int reserved);
// Keeps `array` as node `id`'s scratch array after Value::Add grew it, and
// points `array` at the kept storage.
void KeepScratchArray(State& state, int id, ValueArray& array);

// The smallest positive float, the tolerance of the chance and index reads.
inline constexpr float kSmallestFloat = 1.401298464e-45f;

}  // namespace Flintmarch::AI
