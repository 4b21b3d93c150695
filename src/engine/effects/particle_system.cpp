/*
 * Keeps a playing flag and a cycle clock for an effect. Play, Stop and Clear change them on this
 * system or across its children, and LateUpdate advances the clock while playing, then wraps it or
 * ends the effect.
 */
#include "engine/effects/particle_system.h"

#include <cmath>
#include <vector>

#include "engine/scene/world.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(ParticleSystem, "ParticleSystem", [](auto& c) {
  c.Field("duration", &ParticleSystem::duration);
  c.Field("loop", &ParticleSystem::loop);
  c.Field("playOnAwake", &ParticleSystem::playOnAwake);
})

template <class Fn>
void ParticleSystem::ForEach(bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) fn(*p);
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    // An effect can only run on an active object, as with any behaviour.
    if (p.playing_ || !p.isActiveAndEnabled()) return;
    p.playing_ = true;
    p.time_ = 0.0f;
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) { p.playing_ = false; });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) { p.time_ = 0.0f; });
}

Vector3 ParticleSystem::effectScale() const { return transform().lossyScale(); }

void ParticleSystem::OnEnable() {
  if (!playOnAwake) return;
  time_ = 0.0f;
  // Only this system is started here; a child system has its own OnEnable and playOnAwake.
  Play(false);
}

void ParticleSystem::OnDisable() {
  // Deactivation ends the effect and drops what it emitted.
  playing_ = false;
  time_ = 0.0f;
}

void ParticleSystem::LateUpdate() {
  if (!playing_) return;
  time_ += world().time().deltaTime;
  if (time_ < duration) return;
  // A looping effect with zero duration ends here too, since fmod by 0 would turn the time into
  // NaN.
  if (loop && duration > 0.0f) {
    // Keeps the overshoot: 5.02 s into a 5 s cycle becomes 0.02, even after a step spanning
    // several cycles.
    time_ = std::fmod(time_, duration);
  } else {
    time_ = duration;
    playing_ = false;
  }
}

}  // namespace Holdout
