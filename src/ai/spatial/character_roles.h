#pragma once
// Roles a character's components play towards one another, declared here so
// that the AI can read a body without knowing the toolkit that builds it.
// The toolkit's CharacterHealth implements ICharacterHealth and tells the
// ICharacterDeathListener components of its object; the motor reports heights
// to the ICharacterHeightListener components (the actor).

namespace Flintmarch::AI {

// What the AI reads of a character's health.
class ICharacterHealth {
 public:
  virtual float GetHealth() const = 0;
  virtual float GetMaxHealth() const = 0;

 protected:
  ~ICharacterHealth() = default;
};

class ICharacterDeathListener {
 public:
  virtual void OnDead() = 0;
  virtual void OnResurrect() = 0;

 protected:
  ~ICharacterDeathListener() = default;
};

class ICharacterHeightListener {
 public:
  // [m] the character's height when standing upright.
  virtual void OnStandingHeight(float value) = 0;
  // [m] the character's height now (crouched, in cover, standing).
  virtual void OnCurrentHeight(float value) = 0;

 protected:
  ~ICharacterHeightListener() = default;
};

}  // namespace Flintmarch::AI
