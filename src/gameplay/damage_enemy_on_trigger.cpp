/*
 * Passes damageAmount to an enemy's health when its collider enters this trigger.
 */
#include "gameplay/damage_enemy_on_trigger.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "gameplay/enemy_health_custom.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(DamageEnemyOnTrigger, "DamageEnemyOnTrigger",
                       [](auto& c) { c.Field("damageAmount", &DamageEnemyOnTrigger::damageAmount); })

void DamageEnemyOnTrigger::OnTriggerEnter(Holdout::Collider& other) {
  // The health component must be on the collider's own object; parents are not searched, and other
  // colliders are ignored.
  if (EnemyHealthCustom* enemy = other.gameObject().GetComponent<EnemyHealthCustom>())
    enemy->TakeDamage(static_cast<float>(damageAmount));
}

}  // namespace Kestrivane
