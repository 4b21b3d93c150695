#pragma once
// The AppLovin MAX adapter: initialises the SDK, keeps an interstitial, a
// rewarded ad and a banner loaded (failed loads retry with exponential
// back-off up to 64 s), and hands requests it cannot serve to AdMob through
// the facade.
#include <cstdint>
#include <memory>
#include <string>

#include "ads/ad_settings.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/services/max_sdk.h"
#include "engine/ui/button.h"

namespace Kestrivane {

class HomeScreen : public Holdout::Behaviour {
  HOLDOUT_CLASS(HomeScreen, Holdout::Behaviour)
 public:
  // Placeholders: these two formats never load.
  static constexpr const char* RewardedInterstitialAdUnitId = "ENTER_ANDROID_REWARD_INTER_AD_UNIT_ID_HERE";
  static constexpr const char* MRecAdUnitId = "ENTER_ANDROID_MREC_AD_UNIT_ID_HERE";
  static constexpr int kMaxBackOffExponent = 6;  // waits of 2, 4 … 64 s

  std::string InterstitialAdUnitId;
  std::string RewardedAdUnitId;
  std::string BannerAdUnitId;

  // The network settings file (holds the SDK key).
  std::shared_ptr<AdSettings> settings;

  Holdout::Ref<Holdout::Button> showInterstitialButton;
  Holdout::Ref<Holdout::Button> showRewardedButton;
  Holdout::Ref<Holdout::Button> showRewardedInterstitialButton;
  Holdout::Ref<Holdout::Button> showBannerButton;
  Holdout::Ref<Holdout::Button> showMRecButton;
  Holdout::Ref<Holdout::Button> mediationDebuggerButton;
  bool isBannerShowing = false;
  bool isMRecShowing = false;

  std::int32_t interstitialRetryAttempt = 0;
  std::int32_t rewardedRetryAttempt = 0;
  std::int32_t rewardedInterstitialRetryAttempt = 0;

  static HomeScreen* instance(const Holdout::World& world);
  // The wait before the next load after `attempts` failures in a row: 2^min(6, attempts) s.
  static double RetryDelay(std::int32_t attempts);

  void Awake() override;
  void Start() override;

  void ShowInterstitial();
  void ShowRewardedAd();
  void ShowRewardedInterstitialAd();
  bool RewardCheckMAX();
  void ShowBanner();
  void HideBannerMax();
  void ToggleBannerVisibility();
  void ToggleMRecVisibility();
  void ShowMediationDebugger();

 private:
  Holdout::Services::MaxSdk& sdk();
  void OnSdkInitialized();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeRewardedInterstitialAds();
  void InitializeBannerAds();
  void InitializeMRecAds();
  void LoadInterstitial();
  void LoadRewardedAd();
  void LoadRewardedInterstitialAd();
  void WireButton(const Holdout::Ref<Holdout::Button>& button, void (HomeScreen::*action)());
  static void SetCaption(const Holdout::Ref<Holdout::Button>& button, const std::string& caption);
};

}  // namespace Kestrivane
