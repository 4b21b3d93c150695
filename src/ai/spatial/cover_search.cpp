/*
 * Answers which cover an object carries from a map keyed by instance ID, so the component lookup
 * runs once per object for as long as its entry stays.
 */
#include "ai/spatial/cover_search.h"

#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

Cover* CoverSearch::GetCover(const Holdout::GameObject* object) {
  return object ? Of(object->world()).Find(*object) : nullptr;
}

Cover* CoverSearch::Find(const Holdout::GameObject& object) {
  const auto [it, added] = cache_.try_emplace(object.GetInstanceID());
  if (added) it->second = object.GetComponent<Cover>();
  return it->second.Get();
}

void CoverSearch::OnObjectDestroyed(Holdout::GameObject& object) { cache_.erase(object.GetInstanceID()); }

}  // namespace Flintmarch::AI
