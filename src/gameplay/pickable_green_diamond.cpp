#include "gameplay/pickable_green_diamond.h"

#include "core/generic_pool_manager.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "toolkit/character_health.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(PickableGreenDiamond, "PickableGreenDiamond", nullptr)

void PickableGreenDiamond::OnTriggerEnter(Holdout::Collider& other) {
  // Events of the same physics step still arrive once the diamond has gone
  // back to its pool; it is collected once.
  if (!gameObject().activeInHierarchy()) return;
  if (other.gameObject().GetComponent<Flintmarch::CharacterHealth>()) OnPick();
}

void PickableGreenDiamond::OnPick() {
  Pickables::OnPick();
  GenericPoolManager<PickableGreenDiamond>::Despawn(this, kPoolName);
}

}  // namespace Kestrivane
