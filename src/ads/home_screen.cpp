/*
 * Runs AppLovin MAX ads and the buttons that trigger them. One instance survives scene changes;
 * its Start wires the buttons and initialises the SDK, whose completion event subscribes the
 * handlers of each format and begins loading. The full-screen formats then keep themselves
 * supplied: a failed load is repeated after a growing delay, and a dismissed or undisplayable ad
 * is replaced at once. When an interstitial or rewarded ad is not ready, or a banner fails to
 * load, the request passes to AdMob through AdsManager and is counted as a fallback.
 */
#include "ads/home_screen.h"

#include <algorithm>
#include <cmath>

#include "ads/ad_instances.h"
#include "ads/ads_manager.h"
#include "ads/ads_stats.h"
#include "ads/app_lovin_and_admob_manager.h"
#include "ads/reward_handler.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"
#include "engine/ui/text.h"

namespace Kestrivane {

using namespace Holdout::Services;
using Holdout::Log::Info;

HOLDOUT_REGISTER_CLASS(HomeScreen, "HomeScreen", [](auto& c) {
  c.Field("InterstitialAdUnitId", &HomeScreen::InterstitialAdUnitId);
  c.Field("RewardedAdUnitId", &HomeScreen::RewardedAdUnitId);
  c.Field("BannerAdUnitId", &HomeScreen::BannerAdUnitId);
  c.Field("settings", &HomeScreen::settings);
  c.Field("showInterstitialButton", &HomeScreen::showInterstitialButton);
  c.Field("showRewardedButton", &HomeScreen::showRewardedButton);
  c.Field("showRewardedInterstitialButton", &HomeScreen::showRewardedInterstitialButton);
  c.Field("showBannerButton", &HomeScreen::showBannerButton);
  c.Field("showMRecButton", &HomeScreen::showMRecButton);
  c.Field("mediationDebuggerButton", &HomeScreen::mediationDebuggerButton);
  c.Method("ShowInterstitial", &HomeScreen::ShowInterstitial);
  c.Method("ShowRewardedAd", &HomeScreen::ShowRewardedAd);
  c.Method("ShowRewardedInterstitialAd", &HomeScreen::ShowRewardedInterstitialAd);
  c.Method("ToggleBannerVisibility", &HomeScreen::ToggleBannerVisibility);
  c.Method("ToggleMRecVisibility", &HomeScreen::ToggleMRecVisibility);
})

HomeScreen* HomeScreen::instance(const Holdout::World& world) { return AdInstances::Get<HomeScreen>(world); }

// The delay in seconds doubles with each failure in a row: 2 after the first, 4 after the second,
// 8 after the third, until the exponent reaches its cap. A negative count is treated as 0 and
// gives 1 second.
double HomeScreen::RetryDelay(std::int32_t attempts) {
  return std::pow(2.0, std::min(kMaxBackOffExponent, std::max<std::int32_t>(attempts, 0)));
}

MaxSdk& HomeScreen::sdk() { return world().System<PhoneServices>().applovin(); }

void HomeScreen::Awake() {
  // The first instance to claim the slot stays. A later one destroys its whole game object and
  // must return here, or the duplicate would also be marked to survive scene loads.
  if (!AdInstances::Claim(*this)) {
    world().Destroy(&gameObject());
    return;
  }
  // The SDK handlers added later capture this object, so it has to outlive the scene it was
  // created in.
  world().DontDestroyOnLoad(gameObject());
}

// Order matters in the second half: the completion handler and the key must both be in place
// before InitializeSdk. The ad formats are not touched here, since they wait for the completion
// event.
void HomeScreen::Start() {
  if (AppLovinAndAdmobManager* router = AppLovinAndAdmobManager::instance(world())) router->AppLovinStateCheck(true);
  WireButton(showInterstitialButton, &HomeScreen::ShowInterstitial);
  WireButton(showRewardedButton, &HomeScreen::ShowRewardedAd);
  WireButton(showRewardedInterstitialButton, &HomeScreen::ShowRewardedInterstitialAd);
  WireButton(showBannerButton, &HomeScreen::ToggleBannerVisibility);
  WireButton(showMRecButton, &HomeScreen::ToggleMRecVisibility);
  WireButton(mediationDebuggerButton, &HomeScreen::ShowMediationDebugger);

  MaxSdk& max = sdk();
  // Subscribed before initialisation starts, so that the event cannot fire with nobody listening.
  max.callbacks.OnSdkInitializedEvent.Add([this](const MaxSdkBase::SdkConfiguration&) { OnSdkInitialized(); }, this);
  max.SetSdkKey(settings ? settings->appLovinSdkKey : std::string());
  max.InitializeSdk();
}

// Takes the action as a member function pointer, so one helper serves all six buttons. A button
// left unassigned is skipped.
void HomeScreen::WireButton(const Holdout::Ref<Holdout::Button>& button, void (HomeScreen::*action)()) {
  if (Holdout::Button* b = button.Get()) {
    // The listener keeps a reference object and looks it up at each click, so a button that
    // outlives this component does nothing instead of calling through a stale pointer.
    const Holdout::Ref<HomeScreen> self(this);
    b->onClick.AddListener([self, action] {
      if (HomeScreen* h = self.Get()) (h->*action)();
    });
  }
}

// Meant to run once per SDK start. Each of these calls adds its handlers again, so a second run
// would, for example, schedule two reloads for one failed load.
void HomeScreen::OnSdkInitialized() {
  Info("MAX SDK Initialized");
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeRewardedInterstitialAds();
  InitializeBannerAds();
  InitializeMRecAds();
}

// --- interstitial ----------------------------------------------------------------

void HomeScreen::InitializeInterstitialAds() {
  auto& events = sdk().callbacks.Interstitial;
  events.OnAdLoadedEvent.Add(
      [this](const std::string&, const MaxSdkBase::AdInfo&) {
        Info("Interstitial loaded");
        // A success ends the run of failures, so the next failure starts again from the shortest
        // delay.
        interstitialRetryAttempt = 0;
      },
      this);
  events.OnAdLoadFailedEvent.Add(
      [this](const std::string&, const MaxSdkBase::ErrorInfo& error) {
        // Counted before the delay is worked out, so the first failure waits 2 seconds and not 1.
        ++interstitialRetryAttempt;
        Info(std::string("Interstitial failed to load with error code: ") + ToString(error.Code));
        Invoke([this] { LoadInterstitial(); }, static_cast<float>(RetryDelay(interstitialRetryAttempt)));
      },
      this);
  // A display failure says nothing about the network, so the replacement is loaded without delay
  // and the retry counter is left alone.
  events.OnAdDisplayFailedEvent.Add(
      [this](const std::string&, const MaxSdkBase::ErrorInfo& error, const MaxSdkBase::AdInfo&) {
        Info(std::string("Interstitial failed to display with error code: ") + ToString(error.Code));
        LoadInterstitial();
      },
      this);
  // A shown interstitial is used up, so closing it is the moment to fetch the next one.
  events.OnAdHiddenEvent.Add(
      [this](const std::string&, const MaxSdkBase::AdInfo&) {
        Info("Interstitial dismissed");
        LoadInterstitial();
      },
      this);
  events.OnAdRevenuePaidEvent.Add(
      [](const std::string&, const MaxSdkBase::AdInfo&) { Info("Interstitial revenue paid"); }, this);
  // The first load comes after all the handlers are attached, so that its outcome is seen and a
  // failure enters the retry cycle.
  LoadInterstitial();
}

void HomeScreen::LoadInterstitial() { sdk().LoadInterstitial(InterstitialAdUnitId); }

// No load is started when the ad is missing, because the handlers above already keep one on the
// way. The fallback is recorded only when a facade exists to take it.
void HomeScreen::ShowInterstitial() {
  if (sdk().IsInterstitialReady(InterstitialAdUnitId)) {
    sdk().ShowInterstitial(InterstitialAdUnitId);
  } else if (AdsManager* facade = AdsManager::instance(world())) {
    AdsStats::RecordFallback(world(), AdNetwork::AppLovin, AdFormat::Interstitial);
    facade->Show_AdMob_Interstitial();
  }
}

// --- rewarded ------------------------------------------------------------------

void HomeScreen::InitializeRewardedAds() {
  auto& events = sdk().callbacks.Rewarded;
  events.OnAdLoadedEvent.Add(
      [this](const std::string&, const MaxSdkBase::AdInfo&) {
        Info("Rewarded ad loaded");
        rewardedRetryAttempt = 0;
      },
      this);
  events.OnAdLoadFailedEvent.Add(
      [this](const std::string&, const MaxSdkBase::ErrorInfo& error) {
        ++rewardedRetryAttempt;
        Info(std::string("Rewarded ad failed to load with error code: ") + ToString(error.Code));
        Invoke([this] { LoadRewardedAd(); }, static_cast<float>(RetryDelay(rewardedRetryAttempt)));
      },
      this);
  events.OnAdDisplayFailedEvent.Add(
      [this](const std::string&, const MaxSdkBase::ErrorInfo& error, const MaxSdkBase::AdInfo&) {
        Info(std::string("Rewarded ad failed to display with error code: ") + ToString(error.Code));
        LoadRewardedAd();
      },
      this);
  events.OnAdDisplayedEvent.Add([](const std::string&, const MaxSdkBase::AdInfo&) { Info("Rewarded ad displayed"); },
                                this);
  events.OnAdClickedEvent.Add([](const std::string&, const MaxSdkBase::AdInfo&) { Info("Rewarded ad clicked"); },
                              this);
  // Closing the ad just brings the next load. It grants nothing, since a viewer may close the ad
  // before earning the reward.
  events.OnAdHiddenEvent.Add(
      [this](const std::string&, const MaxSdkBase::AdInfo&) {
        Info("Rewarded ad dismissed");
        LoadRewardedAd();
      },
      this);
  // This event alone grants the reward for a MAX rewarded ad. The statistics entry names AppLovin,
  // which keeps it apart from rewards earned through the AdMob fallback.
  events.OnAdReceivedRewardEvent.Add(
      [this](const std::string&, const MaxSdkBase::Reward&, const MaxSdkBase::AdInfo&) {
        AdsStats::RecordReward(world(), AdNetwork::AppLovin, AdFormat::Rewarded);
        RewardHandler::GiveReward(world());
        Info("Rewarded ad received reward");
      },
      this);
  events.OnAdRevenuePaidEvent.Add(
      [](const std::string&, const MaxSdkBase::AdInfo&) { Info("Rewarded ad revenue paid"); }, this);
  LoadRewardedAd();
}

void HomeScreen::LoadRewardedAd() { sdk().LoadRewardedAd(RewardedAdUnitId); }

// The fallback hands the whole turn to AdMob, including the reward, which is then given by that
// network's own callback.
void HomeScreen::ShowRewardedAd() {
  if (sdk().IsRewardedAdReady(RewardedAdUnitId)) {
    sdk().ShowRewardedAd(RewardedAdUnitId);
  } else if (AdsManager* facade = AdsManager::instance(world())) {
    AdsStats::RecordFallback(world(), AdNetwork::AppLovin, AdFormat::Rewarded);
    facade->Show_AdMob_Rewarded();
  }
}

// Reports on MAX alone. False does not mean that ShowRewardedAd has nothing to offer, since it can
// still turn to AdMob.
bool HomeScreen::RewardCheckMAX() { return sdk().IsRewardedAdReady(RewardedAdUnitId); }

// --- rewarded interstitial ---------------------------------------------------------

void HomeScreen::InitializeRewardedInterstitialAds() {
  auto& events = sdk().callbacks.RewardedInterstitial;
  events.OnAdLoadedEvent.Add(
      [this](const std::string&, const MaxSdkBase::AdInfo&) {
        Info("Rewarded interstitial loaded");
        rewardedInterstitialRetryAttempt = 0;
      },
      this);
  events.OnAdLoadFailedEvent.Add(
      [this](const std::string&, const MaxSdkBase::ErrorInfo& error) {
        ++rewardedInterstitialRetryAttempt;
        Info(std::string("Rewarded interstitial failed to load with error code: ") + ToString(error.Code));
        // The counter has just been raised, so two failures in a row lead to waits of 2 and then 4
        // seconds, as far as the cap allows.
        Invoke([this] { LoadRewardedInterstitialAd(); },
               static_cast<float>(RetryDelay(rewardedInterstitialRetryAttempt)));
      },
      this);
  events.OnAdDisplayFailedEvent.Add(
      [this](const std::string&, const MaxSdkBase::ErrorInfo& error, const MaxSdkBase::AdInfo&) {
        Info(std::string("Rewarded interstitial failed to display with error code: ") + ToString(error.Code));
        LoadRewardedInterstitialAd();
      },
      this);
  events.OnAdDisplayedEvent.Add(
      [](const std::string&, const MaxSdkBase::AdInfo&) { Info("Rewarded interstitial displayed"); }, this);
  events.OnAdClickedEvent.Add(
      [](const std::string&, const MaxSdkBase::AdInfo&) { Info("Rewarded interstitial clicked"); }, this);
  events.OnAdHiddenEvent.Add(
      [this](const std::string&, const MaxSdkBase::AdInfo&) {
        Info("Rewarded interstitial dismissed");
        LoadRewardedInterstitialAd();
      },
      this);
  events.OnAdReceivedRewardEvent.Add(
      [](const std::string&, const MaxSdkBase::Reward&, const MaxSdkBase::AdInfo&) {
        Info("Rewarded interstitial received reward");
      },
      this);
  events.OnAdRevenuePaidEvent.Add(
      [](const std::string&, const MaxSdkBase::AdInfo&) { Info("Rewarded interstitial revenue paid"); }, this);
  LoadRewardedInterstitialAd();
}

void HomeScreen::LoadRewardedInterstitialAd() { sdk().LoadRewardedInterstitialAd(RewardedInterstitialAdUnitId); }

// This format has no fallback network, so a press while no ad is ready does nothing.
void HomeScreen::ShowRewardedInterstitialAd() {
  if (sdk().IsRewardedInterstitialAdReady(RewardedInterstitialAdUnitId))
    sdk().ShowRewardedInterstitialAd(RewardedInterstitialAdUnitId);
}

// --- banner and MREC ---------------------------------------------------------------

void HomeScreen::InitializeBannerAds() {
  auto& events = sdk().callbacks.Banner;
  events.OnAdLoadedEvent.Add([](const std::string&, const MaxSdkBase::AdInfo&) { Info("Banner ad loaded"); }, this);
  // There is no back-off here. The handler passes the slot to AdMob instead, and without a facade
  // the failure is just logged.
  events.OnAdLoadFailedEvent.Add(
      [this](const std::string&, const MaxSdkBase::ErrorInfo& error) {
        Info(std::string("Banner ad failed to load with error code: ") + ToString(error.Code));
        // AdMob takes over the slot.
        if (AdsManager* facade = AdsManager::instance(world())) {
          AdsStats::RecordFallback(world(), AdNetwork::AppLovin, AdFormat::Banner);
          facade->Show_AdMob_Banner();
        }
      },
      this);
  events.OnAdClickedEvent.Add([](const std::string&, const MaxSdkBase::AdInfo&) { Info("Banner ad clicked"); }, this);
  events.OnAdRevenuePaidEvent.Add(
      [](const std::string&, const MaxSdkBase::AdInfo&) { Info("Banner ad revenue paid"); }, this);
  // Creating the banner also starts its loading in MAX, which is why no load call follows and why
  // the handlers are attached first. It stays out of sight until ShowBanner.
  sdk().CreateBanner(BannerAdUnitId, MaxSdkBase::BannerPosition::BottomCenter);
  // The colour is set by unit identifier, so it has to follow the creation of that banner.
  sdk().SetBannerBackgroundColor(BannerAdUnitId, MaxSdkBase::Color::clear());
}

void HomeScreen::InitializeMRecAds() {
  auto& events = sdk().callbacks.MRec;
  events.OnAdLoadedEvent.Add([](const std::string&, const MaxSdkBase::AdInfo&) { Info("MRec ad loaded"); }, this);
  // A failed MREC is logged and left there: no other network is asked, and no retry is scheduled
  // from this code.
  events.OnAdLoadFailedEvent.Add(
      [](const std::string&, const MaxSdkBase::ErrorInfo& error) {
        Info(std::string("MRec ad failed to load with error code: ") + ToString(error.Code));
      },
      this);
  events.OnAdClickedEvent.Add([](const std::string&, const MaxSdkBase::AdInfo&) { Info("MRec ad clicked"); }, this);
  events.OnAdRevenuePaidEvent.Add(
      [](const std::string&, const MaxSdkBase::AdInfo&) { Info("MRec ad revenue paid"); }, this);
  sdk().CreateMRec(MRecAdUnitId, MaxSdkBase::AdViewPosition::BottomCenter);
}

void HomeScreen::ShowBanner() {
  sdk().ShowBanner(BannerAdUnitId);
  // The flag records the last show or hide request, not whether an ad has actually loaded.
  // ToggleBannerVisibility relies on it, so code that shows or hides the banner should go through
  // this pair.
  isBannerShowing = true;
}

void HomeScreen::HideBannerMax() {
  sdk().HideBanner(BannerAdUnitId);
  isBannerShowing = false;
}

// The caption names what the next press will do, so it changes to "Hide Banner" just after the
// banner is shown. Calling ShowBanner or HideBannerMax directly moves the flag but leaves the
// caption as it was.
void HomeScreen::ToggleBannerVisibility() {
  if (isBannerShowing) {
    HideBannerMax();
    SetCaption(showBannerButton, "Show Banner");
  } else {
    ShowBanner();
    SetCaption(showBannerButton, "Hide Banner");
  }
}

void HomeScreen::ToggleMRecVisibility() {
  if (isMRecShowing) {
    sdk().HideMRec(MRecAdUnitId);
    SetCaption(showMRecButton, "Show MREC");
  } else {
    sdk().ShowMRec(MRecAdUnitId);
    SetCaption(showMRecButton, "Hide MREC");
  }
  // Flipped last, since the branch above must see the state from before the press. Starting from
  // hidden, the first press shows the MREC and sets this to true.
  isMRecShowing = !isMRecShowing;
}

void HomeScreen::ShowMediationDebugger() { sdk().ShowMediationDebugger(); }

// A missing button, or one without a text component beneath it, is passed over, so the toggles
// still work without a caption.
void HomeScreen::SetCaption(const Holdout::Ref<Holdout::Button>& button, const std::string& caption) {
  if (Holdout::Button* b = button.Get())
    if (Holdout::Text* text = b->GetComponentInChildren<Holdout::Text>(true)) text->SetText(caption);
}

}  // namespace Kestrivane
