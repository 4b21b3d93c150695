#include "ai/spatial/actors.h"

#include <algorithm>

#include "ai/spatial/base_actor.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

void Actors::Register(BaseActor& actor) {
  if (std::find(_list.begin(), _list.end(), &actor) == _list.end()) _list.push_back(&actor);
  _map[actor.gameObject().GetInstanceID()] = &actor;
}

void Actors::Unregister(BaseActor& actor) {
  if (auto it = std::find(_list.begin(), _list.end(), &actor); it != _list.end()) _list.erase(it);
  _map.erase(actor.gameObject().GetInstanceID());
}

BaseActor* Actors::Get(const Holdout::GameObject* object) const {
  if (!object) return nullptr;
  const auto it = _map.find(object->GetInstanceID());
  return it == _map.end() ? nullptr : it->second;
}

BaseActor* Actors::Get(int index) const {
  return index >= 0 && index < Count() ? _list[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace Flintmarch::AI
