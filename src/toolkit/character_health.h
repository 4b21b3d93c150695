#pragma once
// A character's health. Damage comes through Deal (contact damage of the
// enemies, the AI's weapons) or TakeDamage (the toolkit's guns and
// grenades); either only lands while IsTakingDamage is on.
//
// Listeners are the components on the character's own object that implement
// ICharacterHealthListener (told every change of health) or
// ICharacterDeathListener (told of death and resurrection; the role is the
// AI's, so that an actor hears it without seeing the toolkit). They are roles,
// not behaviours: a disabled listener component is told as well, so that
// bookkeeping (an actor's alive flag) never falls out of step.
#include "ai/spatial/character_roles.h"
#include "engine/scene/component.h"
#include "toolkit/damageable.h"

namespace Flintmarch {

class CharacterHealth;

class ICharacterHealthListener {
 public:
  virtual void OnHealthChanged(CharacterHealth& health) = 0;

 protected:
  ~ICharacterHealthListener() = default;
};

using ICharacterDeathListener = AI::ICharacterDeathListener;

class CharacterHealth : public Holdout::Behaviour, public IDamageable, public AI::ICharacterHealth {
  HOLDOUT_CLASS(CharacterHealth, Holdout::Behaviour)
 public:
  float Health = 100.0f;
  float MaxHealth = 100.0f;
  // Scales every amount dealt; 0 makes the character invulnerable.
  float DamageMultiplier = 1.0f;
  // Off: every damage source is ignored.
  bool IsTakingDamage = true;

  // While alive and taking damage: Health ← Health − amount × DamageMultiplier,
  // kept within [0, MaxHealth]; the health listeners hear of it, and reaching
  // 0 kills the character. A negative amount heals. A non-finite amount is
  // ignored.
  void Deal(float amount);
  // Weapons' entry point; the same as Deal.
  void TakeDamage(float damage) override { Deal(damage); }
  // Brings a dead character back at full health; nothing for a living one.
  void Resurrect();

  bool IsDead() const { return isDead_; }

  float GetHealth() const override { return Health; }
  float GetMaxHealth() const override { return MaxHealth; }

 private:
  void Die();
  template <class Listener, class Call>
  void Notify(Call call);

  bool isDead_ = false;
};

}  // namespace Flintmarch
