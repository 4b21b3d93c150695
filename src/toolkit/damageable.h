#pragma once
// What guns and grenades hurt. The toolkit cannot see the game's own health
// components, so anything that takes damage from a weapon implements this on
// a component of the object its collider sits on: the weapon finds it with
// Flintmarch::FindDamageable on the hit object and calls TakeDamage once per
// bullet (or once per collider inside a blast).
//
// Implementers: a component deriving from Holdout::Behaviour and IDamageable,
// e.g. `class EnemyHealthCustom : public Holdout::Behaviour, public Flintmarch::IDamageable`,
// with `void TakeDamage(float damage) override`.
namespace Holdout {
class GameObject;
}

namespace Flintmarch {

class IDamageable {
 public:
  virtual void TakeDamage(float damage) = 0;

 protected:
  ~IDamageable() = default;
};

// The first live component of `object` that takes damage, or null.
IDamageable* FindDamageable(const Holdout::GameObject& object);

}  // namespace Flintmarch
