#include "toolkit/character_hit.h"

#include <vector>

#include "engine/scene/game_object.h"

namespace Flintmarch {

void TellHit(Holdout::GameObject& victim, const CharacterHit& hit) {
  // A listener may destroy components of the victim: walk handles.
  std::vector<Holdout::ObjectRef> listeners;
  for (const auto& c : victim.components())
    if (c->IsAlive() && dynamic_cast<ICharacterHitListener*>(c.get())) listeners.emplace_back(c.get());
  for (const Holdout::ObjectRef& ref : listeners)
    if (Holdout::Object* o = ref.Get(); o && o->IsAlive()) dynamic_cast<ICharacterHitListener*>(o)->OnHit(hit);
}

}  // namespace Flintmarch
