/*
 * Keeps one clip's playback state and reports to the world's AudioSystem, which drives the clock.
 * Play registers the source there, and the system then calls Advance until playback ends.
 * One-shots bypass that clock and are only recorded.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/app/log.h"
#include "engine/audio/audio_system.h"
#include "engine/math/mathf.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(AudioSource, "AudioSource", [](auto& c) {
  c.Field("clip", &AudioSource::clip_);
  c.Field("volume", &AudioSource::volume_);
  c.Field("mute", &AudioSource::mute_);
  c.Field("loop", &AudioSource::loop_);
  c.Field("playOnAwake", &AudioSource::playOnAwake_);
  c.Method("Play", &AudioSource::Play);
  c.Method("Stop", &AudioSource::Stop);
  c.Method("PlayOneShot", &AudioSource::PlayOneShotClip);
})

void AudioSource::SetClip(AudioClip clip) {
  clip_ = std::move(clip);
  Stop();
}

void AudioSource::SetVolume(float v) {
  if (!std::isnan(v)) volume_ = Mathf::Clamp01(v);
}

void AudioSource::Play() {
  if (clip_.empty()) {
    Log::Warning("AudioSource on '" + GetName() + "' has no clip to play");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source ('" + GetName() + "')");
    return;
  }
  // Playing again while already playing restarts the clip from 0.
  playing_ = true;
  time_ = 0.0f;
  world().System<AudioSystem>().AddPlaying(*this);
}

void AudioSource::Stop() {
  playing_ = false;
  time_ = 0.0f;
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (clip.empty()) {
    Log::Warning("PlayOneShot on '" + GetName() + "' was called without a clip");
    return;
  }
  AudioSystem& audio = world().System<AudioSystem>();
  OneShotRecord record;
  record.source = this;
  record.clip = clip.name;
  // The scale has no upper limit: 3 at volume 0.5 records 1.5, while a negative or NaN scale
  // records 0.
  record.volume = (std::isnan(volumeScale) ? 0.0f : std::fmax(volumeScale, 0.0f)) * volume_;
  // An inaudible call is still recorded, with this flag false.
  record.audible = isActiveAndEnabled() && !mute_ && !audio.paused();
  record.time = world().time().unscaledTime;
  audio.RecordOneShot(std::move(record));
}

void AudioSource::OnEnable() {
  // A scene file writes the volume as it stands.
  volume_ = Mathf::Clamp01(volume_);
  // Runs on every enable, so a source switched off and on again starts over.
  if (playOnAwake_ && !clip_.empty()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Advance(float dt) {
  if (!playing_) return;
  time_ += dt;
  // Unknown length never ends by itself, and returning here also keeps 0 out of the fmod divisor.
  if (clip_.length <= 0.0f) return;
  // Looping keeps the overshoot: length 2, time 1.9 and dt 0.3 give 2.2, which wraps to 0.2.
  if (loop_)
    time_ = std::fmod(time_, clip_.length);
  else if (time_ >= clip_.length)
    Stop();
}

}  // namespace Holdout
