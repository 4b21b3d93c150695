/*
 * Keeps the toggle, the two pictures, the stored value and the global pause in step. Awake sets
 * them all from the stored value, using OnSwitch for most of the work, and OnSwitch then handles
 * later changes.
 */
#include "ui/sound_toggle.h"

#include "engine/audio/audio_listener.h"
#include "engine/ui/image.h"
#include "ui/sound_settings.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(SoundToggle, "SoundToggle", [](auto& c) {
  c.Field("onImg", &SoundToggle::onImg);
  c.Field("offImg", &SoundToggle::offImg);
  c.Field("AudioTurnedOn", &SoundToggle::AudioTurnedOn);
  c.Field("AudioListners", &SoundToggle::AudioListners);
  c.Method("OnSwitch", &SoundToggle::OnSwitch);
})

namespace {
void ShowImage(const Holdout::Ref<Holdout::GameObject>& holder, bool on) {
  // A missing holder or one without an Image is skipped. Only the Image is switched; its object
  // stays active.
  if (const Holdout::GameObject* go = holder.Get())
    if (Holdout::Image* image = go->GetComponent<Holdout::Image>()) image->SetEnabled(on);
}
}  // namespace

void SoundToggle::Awake() {
  toggle = GetComponent<Holdout::Toggle>();
  AudioTurnedOn = SoundSettings::Stored(world());
  const bool on = AudioTurnedOn == 0;
  // The control shows the stored setting without firing its wiring, so the
  // first tap really switches.
  if (Holdout::Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(on);
  // Also writes the setting back: an absent key is stored as 0, and a nonzero value such as 2
  // becomes 1.
  OnSwitch(on);
  Holdout::AudioListener::SetPause(world(), AudioTurnedOn != 0);
}

void SoundToggle::OnSwitch(bool on) {
  AudioTurnedOn = on ? 0 : 1;
  SoundSettings::Store(world(), AudioTurnedOn);
  ShowImage(onImg, on);
  ShowImage(offImg, !on);
  Holdout::AudioListener::SetPause(world(), !on);
}

}  // namespace Kestrivane
