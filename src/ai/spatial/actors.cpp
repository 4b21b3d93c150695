/*
 * Keeps each registration in two places: a list for walking in order and a table indexed by
 * scene-object slot for direct look-ups. A look-up by object trusts a slot only when the stored
 * generation equals the object's, so an entry from an earlier holder of that slot reads as no
 * actor.
 */
#include "ai/spatial/actors.h"

#include <algorithm>

#include "ai/spatial/base_actor.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

void Actors::Register(BaseActor& actor) {
  if (std::find(_list.begin(), _list.end(), &actor) == _list.end()) _list.push_back(&actor);
  const Holdout::GameObject& object = actor.gameObject();
  if (object.slot() >= _map.size()) _map.resize(object.slot() + 1);
  // Written even if the actor was already listed, so registering again refreshes its generation
  // and alive flag.
  _map[object.slot()] = {object.generation(), actor.IsAlive(), &actor};
}

void Actors::Unregister(BaseActor& actor) {
  if (auto it = std::find(_list.begin(), _list.end(), &actor); it != _list.end()) _list.erase(it);
  const Holdout::GameObject& object = actor.gameObject();
  // A newer object may hold the slot by now; its entry has another generation and must stay.
  if (object.slot() < _map.size() && _map[object.slot()].generation == object.generation())
    _map[object.slot()] = {};
}

BaseActor* Actors::Get(const Holdout::GameObject* object) const {
  if (!object || object->slot() >= _map.size()) return nullptr;
  const Entry& entry = _map[object->slot()];
  return entry.generation == object->generation() ? entry.actor : nullptr;
}

Actors::Found Actors::Find(const Holdout::GameObject& object) const {
  if (object.slot() >= _map.size()) return {};
  const Entry& entry = _map[object.slot()];
  return entry.generation == object.generation() ? Found{entry.actor, entry.isAlive} : Found{};
}

void Actors::SetAlive(const BaseActor& actor, bool isAlive) {
  const Holdout::GameObject& object = actor.gameObject();
  if (object.slot() < _map.size() && _map[object.slot()].actor == &actor) _map[object.slot()].isAlive = isAlive;
}

BaseActor* Actors::Get(int index) const {
  return index >= 0 && index < Count() ? _list[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace Flintmarch::AI
