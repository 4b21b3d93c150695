/*
 * Adds up the distance walked on the ground to place footsteps, and places the death effect once
 * the character dies, after which no more steps appear.
 */
#include "toolkit/character_effects.h"

#include <cmath>

#include "engine/scene/transform.h"

namespace Flintmarch {

HOLDOUT_REGISTER_CLASS(CharacterEffects, "CharacterEffects", [](auto& c) {
  c.Field("Footstep", &CharacterEffects::Footstep);
  c.Field("Death", &CharacterEffects::Death);
  c.Field("StepDistance", &CharacterEffects::StepDistance);
})

void CharacterEffects::Start() { last_ = transform().position(); }

// Only the ground distance counts: a fall or a jump makes no steps.
void CharacterEffects::Update() {
  const Holdout::Vector3 now = transform().position();
  walked_ += std::hypot(now.x - last_.x, now.z - last_.z);
  last_ = now;
  if (dead_ || StepDistance <= 0.0f || walked_ < StepDistance) return;
  // Keeps the remainder so the spacing does not drift. With a StepDistance of 1.2, 1.3 m walked
  // leaves 0.1; 3.0 m covered in one frame gives a single footstep and leaves 0.6.
  walked_ = std::fmod(walked_, StepDistance);
  Instantiate(Footstep.Get(), now);
}

void CharacterEffects::OnDead() {
  dead_ = true;
  Instantiate(Death.Get(), transform().position());
}

}  // namespace Flintmarch
