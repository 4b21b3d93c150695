/*
 * Forwards the pause flag to the world's AudioSystem, so listeners hold no state.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(AudioListener, "AudioListener", nullptr)

bool AudioListener::pause(const World& world) {
  // A world without an AudioSystem counts as not paused.
  const auto* audio = world.FindSystem<AudioSystem>();
  return audio && audio->paused();
}

void AudioListener::SetPause(World& world, bool on) { world.System<AudioSystem>().SetPaused(on); }

}  // namespace Holdout
