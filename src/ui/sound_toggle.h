#pragma once
// The sound switch of the settings screen: shows the on or off picture,
// stores the setting and pauses or resumes all audio.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/toggle.h"

namespace Kestrivane {

class SoundToggle : public Holdout::Behaviour {
  HOLDOUT_CLASS(SoundToggle, Holdout::Behaviour)
 public:
  Holdout::Ref<Holdout::GameObject> onImg;
  Holdout::Ref<Holdout::GameObject> offImg;
  Holdout::Ref<Holdout::Toggle> toggle;
  // Mirror of the stored "AudioTurnedOn": 0 sound on, 1 muted.
  int AudioTurnedOn = 0;
  // Kept for scene files that list them; the switch works on the global pause.
  std::vector<Holdout::Ref<Holdout::AudioSource>> AudioListners;

  void Awake() override;
  // Wired to the toggle's value change in the scene.
  void OnSwitch(bool on);
};

}  // namespace Kestrivane
