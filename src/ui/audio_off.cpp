/*
 * Each frame reads the stored setting again and applies it to the global pause, so a change made
 * elsewhere takes effect at the next Update.
 */
#include "ui/audio_off.h"

#include "engine/audio/audio_listener.h"
#include "ui/sound_settings.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(AudioOff, "AudioOff", [](auto& c) {
  c.Field("AudioListners", &AudioOff::AudioListners);
  c.Field("AudioTurnedOn", &AudioOff::AudioTurnedOn);
})

void AudioOff::Update() {
  AudioTurnedOn = SoundSettings::Stored(world());
  Holdout::AudioListener::SetPause(world(), AudioTurnedOn != 0);
}

}  // namespace Kestrivane
