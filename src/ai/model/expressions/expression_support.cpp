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

ValueArray ScratchArray(State& state, int id, int reserved) {
  // A non-owning handle: the element storage is the state's.
  return ValueArray(ValueArray(), &state.GetArray(id, reserved));
}

void KeepScratchArray(State& state, int id, ValueArray& array) {
  ValueList& kept = state.GetArray(id, 0);
  if (array.get() != &kept) kept = *array;
  array = ValueArray(ValueArray(), &kept);
}

}  // namespace Flintmarch::AI
