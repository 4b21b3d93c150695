#pragma once
// Drives the AdMob network: initialises the SDK, loads the standard banner,
// the second small banner, the medium rectangle, the interstitial, the
// rewarded ad and the rewarded interstitial, and shows or hides them. Each
// format loads from a list of up to three unit identifiers kept by the
// facade; a failure walks to the next identifier of that list (a
// waterfall). With no interstitial ready it falls back to Unity Ads.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/services/mobile_ads.h"
#include "engine/ui/persistent_call.h"
#include "engine/ui/text.h"

namespace Kestrivane {

class RemoteConfigManager;

class GoogleAdMobManager : public Holdout::Behaviour {
  HOLDOUT_CLASS(GoogleAdMobManager, Holdout::Behaviour)
 public:
  // The keyword every request carries.
  static constexpr const char* kRequestKeyword = "unity-admob-sample";

  Holdout::Ref<RemoteConfigManager> remoteConfigGetter;

  Holdout::Services::BannerView bannerView;
  Holdout::Services::BannerView rectBannerView;
  Holdout::Services::BannerView leftBannerView;
  Holdout::Services::InterstitialAd interstitialAd;
  Holdout::Services::RewardedAd rewardedAd;
  Holdout::Services::RewardedInterstitialAd rewardedInterstitialAd;

  // Wired in the editor; this component raises none of them.
  Holdout::UiEvent<> OnAdLoadedEvent;
  Holdout::UiEvent<> OnAdFailedToLoadEvent;
  Holdout::UiEvent<> OnAdOpeningEvent;
  Holdout::UiEvent<> OnAdFailedToShowEvent;
  Holdout::UiEvent<> OnUserEarnedRewardEvent;
  Holdout::UiEvent<> OnAdClosedEvent;

  // Waterfall positions in the facade's lists; they only grow.
  std::int32_t bannerAdIndex = 0;
  std::int32_t squareBannerAdIndex = 0;
  std::int32_t interstitialAdIndex = 0;
  std::int32_t rewardedAdIndex = 0;
  std::int32_t leftBannerADIndex = 0;

  Holdout::Ref<Holdout::Text> statusText;
  Holdout::Ref<Holdout::Text> RewardText;
  bool bannerShowRequest = false;
  bool bannerSquareRactRequest = false;

  void Start() override;

  void RequestBannerAd();
  void RequestRectangleAd();
  void RequestLeftBannerAd();
  void RequestAndLoadInterstitialAd();
  void RequestAndLoadRewardedAd();
  void RequestAndLoadRewardedInterstitialAd();

  void ShowBannerAdmob();
  void HideBannerAdmob();
  void DestroyBannerAdAdmob();
  void ShowLeftBanner();
  void HideLeftBanner();
  void ShowRectangleBannerAdmob();
  void HideRectangleAdmob();
  void HideBothSquareAndBanner();

  void ShowInterstitialAd();
  void DestroyInterstitialAd();
  void ShowRewardedAd();
  void ShowRewardedInterstitialAd();

  Holdout::Services::AdRequest CreateAdRequest() const;
  Holdout::Services::AdRequest CADR() const;
  void PrintStatus(const std::string& message);

  // The initialisation handler start-up attaches.
  void HandleInitComplete(const Holdout::Services::InitializationStatus& status);
  // An alternative handler that requests every format without consulting
  // the switches; nothing in the game attaches it.
  void HandleInitCompleteAction(const Holdout::Services::InitializationStatus& status);

 private:
  enum class BannerKind { Banner, Rectangle, Left };

  Holdout::Services::MobileAds& sdk();
  // The identifier at `index` of `list`; "" past its end, so the load fails
  // (and is logged) instead of reading out of bounds.
  static std::string IdAt(const std::vector<std::string>& list, std::int32_t index);
  std::int32_t& IndexOf(BannerKind kind);
  void RequestBanner(BannerKind kind);
  void AttachBannerHandlers(Holdout::Services::BannerView& view, BannerKind kind);
  // Whether a failure at `index` walks on to the next identifier.
  bool WaterfallContinues(std::int32_t index) const;
  Holdout::Routine RetryBanner(BannerKind kind);
  Holdout::Routine RetryInterstitial();
  Holdout::Routine RetryRewarded();
  Holdout::Routine WaitTwice();
};

}  // namespace Kestrivane
