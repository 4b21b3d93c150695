/*
 * Resolves a melee swing as one overlap query in front of the bearer. Strike goes through the
 * colliders found, in the order the query gave them, and stops at the first other object that can
 * take damage, whether it is hurt or blocks.
 */
#include "toolkit/melee_weapon.h"

#include <array>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "toolkit/character_hit.h"
#include "toolkit/character_motor.h"
#include "toolkit/damageable.h"

namespace Flintmarch {

HOLDOUT_REGISTER_CLASS(MeleeWeapon, "MeleeWeapon", [](auto& c) {
  c.Field("Damage", &MeleeWeapon::Damage);
  c.Field("Reach", &MeleeWeapon::Reach);
  c.Field("Radius", &MeleeWeapon::Radius);
  c.Field("Type", &MeleeWeapon::Type);
  c.Field("Layers", &MeleeWeapon::Layers);
})

bool MeleeWeapon::Strike(Holdout::GameObject& bearer, Holdout::Vector3 forward) {
  // Height is dropped before normalizing; a direction that was purely vertical leaves nothing to
  // aim along, and the strike misses.
  forward.y = 0.0f;
  if (forward.sqrMagnitude() < 1e-8f) return false;
  forward = forward.normalized();
  const Holdout::Vector3 from = bearer.transform().position();
  std::array<Holdout::Collider*, 32> found;
  // With the default Reach 1.2 and Radius 0.6 the sphere covers 0.6 to 1.8 m ahead, centred one
  // metre above the bearer's position.
  const int n = Holdout::Physics::OverlapSphere(world(), from + forward * Reach + Holdout::Vector3(0, 1, 0), Radius,
                                                found, Layers, Holdout::QueryTriggerInteraction::Ignore);
  for (int i = 0; i < n; ++i) {
    Holdout::GameObject& victim = found[i]->gameObject();
    if (&victim == &bearer) continue;
    IDamageable* target = FindDamageable(victim);
    if (!target) continue;
    // A block ends the whole strike; colliders later in the list are not tried.
    if (const CharacterMotor* motor = victim.GetComponent<CharacterMotor>(); motor && motor->Blocks(from)) return false;
    const Holdout::Vector3 at = victim.transform().position() + Holdout::Vector3(0, 1, 0);
    TellHit(victim, {at, (from - victim.transform().position()).normalized(), &bearer, Damage});
    target->TakeDamage(Damage);
    return true;
  }
  return false;
}

}  // namespace Flintmarch
