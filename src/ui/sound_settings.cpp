/*
 * Reads and writes one integer in the world's preferences, through which AudioOff and SoundToggle
 * share the setting.
 */
#include "ui/sound_settings.h"

namespace Kestrivane::SoundSettings {

int Stored(Holdout::World& world) { return world.prefs().GetInt(kAudioTurnedOnKey, 0); }

void Store(Holdout::World& world, int value) {
  world.prefs().SetInt(kAudioTurnedOnKey, value);
  world.prefs().Save();
}

}  // namespace Kestrivane::SoundSettings
