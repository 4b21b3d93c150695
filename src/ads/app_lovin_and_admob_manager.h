#pragma once
// The placement router: game code asks it for a placement's ad, it checks the
// remote switches and hands the request to the network that is running
// (AppLovin first, then AdMob). It is the interface flow's ad router too.
#include "core/ad_hooks.h"
#include "engine/scene/component.h"

namespace Kestrivane {

class AppLovinAndAdmobManager : public Holdout::Behaviour, public IUiAdRouter {
  HOLDOUT_CLASS(AppLovinAndAdmobManager, Holdout::Behaviour)
 public:
  enum class InterstitialAdPlacement {
    Play = 0, CharacterSelection = 1, ModeSelection = 2, LevelSelection = 3, Pause = 4,
    Complete = 5, Failed = 6, Setting = 7, InGameInventory = 8,
  };
  enum class RewardedAdPlacement { ReviveAds = 0, GetCoins = 1, GetPowerup = 2, GetFuelStamina = 3, CharacterCarPurchaseRV = 4 };

  bool applovinCheck = false;  // the AppLovin adapter is running
  bool admobCheck = false;     // the facade is running
  bool rewards = false;

  static AppLovinAndAdmobManager* instance(const Holdout::World& world);

  void Awake() override;

  void AppLovinStateCheck(bool on) { applovinCheck = on; }
  void AdmobStateCheck(bool on) { admobCheck = on; }

  void ShowBanner() override;
  void ShowPlayInterstitial() override { ShowInterstitial(InterstitialAdPlacement::Play); }
  void ShowInterstitial(InterstitialAdPlacement placement);
  bool RewardChecks(RewardedAdPlacement placement);
  void ShowRewardAd();
  void ShowSquare();
  void HideSquare();

 private:
  // The main banner slot: AppLovin when running, else AdMob.
  void ShowMainBanner();
  Holdout::Routine ShowLeftBannerAfterDelay();
};

}  // namespace Kestrivane
