/*
 * Advances playing sources each update and keeps a bounded log of one-shots.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_source.h"

namespace Holdout {

void AudioSystem::OnUpdate(float) {
  // Runs before the pause check, so stopped or destroyed sources are dropped even while paused.
  std::erase_if(playing_, [](const Ref<AudioSource>& s) { return !s || !s->isPlaying(); });
  if (paused_) return;
  const float dt = world_.time().unscaledDeltaTime;
  const auto playing = playing_;
  for (const Ref<AudioSource>& s : playing)
    if (AudioSource* source = s.Get()) source->Advance(dt);
}

void AudioSystem::RecordOneShot(OneShotRecord record) {
  ++oneShotCount_;
  oneShots_.push_back(std::move(record));
  while (oneShots_.size() > kMaxRecorded) oneShots_.pop_front();
}

void AudioSystem::AddPlaying(AudioSource& source) {
  // A second entry for the same source would advance its clock twice per update.
  for (const Ref<AudioSource>& s : playing_)
    if (s.Get() == &source) return;
  playing_.emplace_back(&source);
}

}  // namespace Holdout
