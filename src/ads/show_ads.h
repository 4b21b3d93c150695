#pragma once
// The three requests UI screens fire: a banner (also when the screen
// starts), the Play interstitial and a rewarded ad for coins.
#include "engine/scene/component.h"

namespace Kestrivane {

class ShowAds : public Holdout::Behaviour {
  HOLDOUT_CLASS(ShowAds, Holdout::Behaviour)
 public:
  void Start() override;
  void ShowBanner();
  void ShowIntertial();
  void ShowRewarded();
};

}  // namespace Kestrivane
