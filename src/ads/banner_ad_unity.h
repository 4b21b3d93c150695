/*
 * Keeps the banner's screen anchor in a public field, bottom centre unless set, and gives a scene
 * component separate calls to load, show, hide and move it.
 */
#pragma once
// Loads and shows the Unity Ads banner.
#include "engine/scene/component.h"
#include "engine/services/advertisement.h"

namespace Kestrivane {

class BannerAdUnity : public Holdout::Behaviour {
  HOLDOUT_CLASS(BannerAdUnity, Holdout::Behaviour)
 public:
  Holdout::Services::BannerPosition _bannerPosition = Holdout::Services::BannerPosition::BOTTOM_CENTER;

  void Start() override;
  void LoadBanner();
  void ShowBannerAd();
  void HideBannerAd();
  void ChangePosition(Holdout::Services::BannerPosition anchor);
};

}  // namespace Kestrivane
