#pragma once
// The stored sound setting. The key's name suggests the opposite of what it
// holds, and stored data relies on it: 0 (or absent) means sound on, 1 means
// muted. Muting is the world's global audio pause.
#include "engine/scene/world.h"

namespace Kestrivane::SoundSettings {

inline constexpr const char* kAudioTurnedOnKey = "AudioTurnedOn";

// The stored value, 0 when absent.
int Stored(Holdout::World& world);
// Stores the value and saves the store, so the setting survives a crash.
void Store(Holdout::World& world, int value);

}  // namespace Kestrivane::SoundSettings
