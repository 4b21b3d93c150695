#pragma once
// The upgrade bar of a level. Every pickup fills it by a tenth of its current
// capacity; a full bar empties, grows by maxFillMultiplier and opens the
// upgrade panel. The bar registers itself as Singleton_Controller.ProgressBar
// when it wakes, which is how pickups reach it.
#include "engine/scene/component.h"
#include "engine/ui/slider.h"

namespace Kestrivane {

class ProgressBar : public Holdout::Behaviour {
  HOLDOUT_CLASS(ProgressBar, Holdout::Behaviour)
 public:
  // The slider shown on screen; the slider on the bar's own object when unset.
  Holdout::Ref<Holdout::Slider> progressbar;
  // What one pickup adds: a tenth of the slider's maximum.
  float fillAmount = 0.0f;
  float startingMaxFill = 0.0f;    // slider maximum at start
  float maxFillMultiplier = 0.0f;  // factor applied to the maximum at every full bar

  void Awake() override;
  void OnEnable() override;

  // One pickup's worth; at a full bar, the bar restarts larger and the
  // upgrade panel opens.
  void AddFill();

 private:
  // Takes the slider of the bar's own object when none is set.
  void ResolveSlider();
};

}  // namespace Kestrivane
