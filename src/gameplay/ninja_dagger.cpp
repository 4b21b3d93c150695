/*
 * Returns the dagger to its pool on touching an object that carries EnemyHealthCustom, and ends
 * its tweens whenever it is disabled.
 */
#include "gameplay/ninja_dagger.h"

#include "core/generic_pool_manager.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tween.h"
#include "gameplay/enemy_health_custom.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(NinjaDagger, "NinjaDagger", nullptr)

void NinjaDagger::OnTriggerEnter(Holdout::Collider& other) {
  if (other.gameObject().GetComponent<EnemyHealthCustom>()) GenericPoolManager<NinjaDagger>::Despawn(this, kPoolName);
}

void NinjaDagger::OnDisable() {
  // Without a tween system there is nothing to end.
  if (Holdout::Tween* tweens = world().FindSystem<Holdout::Tween>()) tweens->Kill(transform());
}

}  // namespace Kestrivane
