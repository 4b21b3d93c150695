/*
 * Finds the agent's position and registered actors, and manages the per-node array storage that
 * list results live in.
 */
#include "ai/model/expressions/expression_support.h"

#include "ai/spatial/actor.h"
#include "ai/spatial/actors.h"

namespace Flintmarch::AI {

Holdout::Vector3 AgentPosition(const State& state) {
  const Holdout::GameObject* self = state.Object();
  return self ? self->transform().position() : Holdout::Vector3();
}

BaseActor* ActorOf(const State& state, const Holdout::GameObject* object) {
  return object ? Actors::Of(state.World()).Get(object) : nullptr;
}

ValueArray ScratchArray(State& state, int id, int reserved) { return state.GetSharedArray(id, reserved); }

void KeepScratchArray(State& state, int id, ValueArray& array) {
  // Reserving 0 fetches the storage the state holds for this node. Elements are copied only when
  // Add left the array in other storage.
  ValueArray kept = state.GetSharedArray(id, 0);
  if (array != kept) *kept = *array;
  array = std::move(kept);
}

}  // namespace Flintmarch::AI
