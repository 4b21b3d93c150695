#pragma once
// A sound emitter: one clip played (and looped) with Play, plus any number of
// overlapping one-shots. Disabling the source stops it.
#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace Holdout {

class AudioSource : public Behaviour {
  HOLDOUT_CLASS(AudioSource, Behaviour)
 public:
  const AudioClip& clip() const { return clip_; }
  void SetClip(AudioClip clip);
  // 0 to 1; writes are clamped, NaN is ignored.
  float volume() const { return volume_; }
  void SetVolume(float v);
  bool mute() const { return mute_; }
  void SetMute(bool on) { mute_ = on; }
  bool loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  // Starts the clip from the beginning; a warning and nothing else when the
  // source has no clip or is disabled.
  void Play();
  void Stop();
  // True from Play until Stop, the end of a non-looping clip of known
  // length, or the source being disabled. The global pause holds the clip
  // where it is without ending it.
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  float time() const { return time_; }

  // Plays `clip` once on top of whatever this source plays, at volume() ×
  // volumeScale. The call is recorded in the world's AudioSystem.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  // The wiring form: a scene's button plays its click sound at full scale.
  void PlayOneShotClip(AudioClip clip) { PlayOneShot(clip, 1.0f); }

  void OnEnable() override;
  void OnDisable() override;

  // Used by AudioSystem: advances the playback clock.
  void Advance(float dt);

 private:
  AudioClip clip_;
  float volume_ = 1.0f;
  bool mute_ = false;
  bool loop_ = false;
  bool playOnAwake_ = true;
  bool playing_ = false;
  float time_ = 0.0f;
};

}  // namespace Holdout
