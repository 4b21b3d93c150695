#pragma once
// The play state of a particle effect (no particles are simulated or drawn):
// what game code starts, stops and asks about, with the engine's timing —
// a non-looping effect stops by itself once it has run for its duration.
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace Holdout {

class ParticleSystem : public Behaviour {
  HOLDOUT_CLASS(ParticleSystem, Behaviour)
 public:
  float duration = 5.0f;    // seconds of game time per cycle
  bool loop = true;         // start a new cycle at the end of each one
  bool playOnAwake = true;  // play whenever the object becomes active

  // Starts from the beginning unless already playing (a playing effect runs
  // on); with children, also every particle system below this object.
  void Play(bool withChildren = true);
  // Stops emitting; the effect's time stays where it was.
  void Stop(bool withChildren = true);
  // Drops what the current cycle emitted: its time goes back to 0 (a playing
  // effect keeps playing from there).
  void Clear(bool withChildren = true);

  bool isPlaying() const { return playing_; }
  bool isStopped() const { return !playing_; }
  // Seconds into the current cycle.
  float time() const { return time_; }
  // The object's world scale: the effect's size relative to its authoring size.
  Vector3 effectScale() const;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  template <class Fn>
  void ForEach(bool withChildren, Fn fn);

  bool playing_ = false;
  float time_ = 0.0f;
};

}  // namespace Holdout
