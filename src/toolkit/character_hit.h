#pragma once
// Where and by whom a character was hit. Weapons tell every component of the
// struck object that implements ICharacterHitListener (the agent's controller
// turns it into a GetHit event), besides hurting it through IDamageable.
#include "engine/math/vector.h"

namespace Holdout {
class GameObject;
}

namespace Flintmarch {

struct CharacterHit {
  Holdout::Vector3 Position;  // where the blow landed
  Holdout::Vector3 Normal;    // of the struck surface, pointing back at the attacker
  Holdout::GameObject* Attacker = nullptr;  // the character behind the blow, or null
  float Damage = 0.0f;
};

class ICharacterHitListener {
 public:
  virtual void OnHit(const CharacterHit& hit) = 0;

 protected:
  ~ICharacterHitListener() = default;
};

// Tells the hit listeners on `victim`.
void TellHit(Holdout::GameObject& victim, const CharacterHit& hit);

}  // namespace Flintmarch
