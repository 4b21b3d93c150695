#pragma once
// Keeps the stored sound setting in force in scenes without a sound switch.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"

namespace Kestrivane {

class AudioOff : public Holdout::Behaviour {
  HOLDOUT_CLASS(AudioOff, Holdout::Behaviour)
 public:
  // Kept for scene files that list them; the setting works on the global pause.
  std::vector<Holdout::Ref<Holdout::AudioSource>> AudioListners;
  // Mirror of the stored "AudioTurnedOn": 0 sound on, 1 muted.
  int AudioTurnedOn = 0;

  void Update() override;
};

}  // namespace Kestrivane
