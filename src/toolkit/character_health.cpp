#include "toolkit/character_health.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/game_object.h"

namespace Flintmarch {

HOLDOUT_REGISTER_CLASS(CharacterHealth, "CharacterHealth", [](auto& c) {
  c.Field("Health", &CharacterHealth::Health);
  c.Field("MaxHealth", &CharacterHealth::MaxHealth);
  c.Field("DamageMultiplier", &CharacterHealth::DamageMultiplier);
  c.Field("IsTakingDamage", &CharacterHealth::IsTakingDamage);
  c.Method("Deal", &CharacterHealth::Deal);
  c.Method("Resurrect", &CharacterHealth::Resurrect);
})

void CharacterHealth::Deal(float amount) {
  if (!(Health > 0.0f) || !IsTakingDamage || !std::isfinite(amount)) return;
  const float next = Health - amount * DamageMultiplier;
  // A zero multiplier times an infinite amount is NaN; treat it as no change.
  if (std::isnan(next)) return;
  Health = std::clamp(next, 0.0f, std::max(MaxHealth, 0.0f));
  Notify<ICharacterHealthListener>([this](ICharacterHealthListener& l) { l.OnHealthChanged(*this); });
  if (Health <= 0.0f && !isDead_) Die();
}

void CharacterHealth::Resurrect() {
  if (!isDead_) return;
  isDead_ = false;
  Health = std::max(MaxHealth, 0.0f);
  Notify<ICharacterHealthListener>([this](ICharacterHealthListener& l) { l.OnHealthChanged(*this); });
  Notify<ICharacterDeathListener>([](ICharacterDeathListener& l) { l.OnResurrect(); });
}

void CharacterHealth::Die() {
  isDead_ = true;
  Notify<ICharacterDeathListener>([](ICharacterDeathListener& l) { l.OnDead(); });
}

template <class Listener, class Call>
void CharacterHealth::Notify(Call call) {
  // A listener may add or destroy components; walk a snapshot of handles and
  // skip the ones that died on the way.
  std::vector<Holdout::ObjectRef> listeners;
  for (const auto& c : gameObject().components())
    if (c->IsAlive() && dynamic_cast<Listener*>(c.get())) listeners.emplace_back(c.get());
  for (const Holdout::ObjectRef& ref : listeners) {
    Holdout::Object* o = ref.Get();
    if (!o || !o->IsAlive()) continue;
    call(*dynamic_cast<Listener*>(o));
  }
}

}  // namespace Flintmarch
