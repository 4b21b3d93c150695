/*
 * Runs AdMob ads from SDK start-up to display. Start configures and initialises the SDK, and the
 * completion handler then requests the formats that the remote switches allow. Most requests take
 * an identifier from an AdsManager list at the format's own index, and the outcome arrives in a
 * callback. A banner that fails to load, or an interstitial or rewarded ad that fails to open, can
 * start a delayed routine that raises the index and requests again. The show methods work on the
 * stored handles, so a request has to come first.
 */
#include "ads/google_ad_mob_manager.h"

#include <cstdio>

#include "ads/ads_manager.h"
#include "ads/ads_stats.h"
#include "ads/remote_config_manager.h"
#include "ads/reward_handler.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"

namespace Kestrivane {

using namespace Holdout::Services;
using Holdout::Log::Error;
using Holdout::Log::Info;

namespace {

// The number is printed as the SDK delivers it, with no scaling to whole currency units.
std::string Paid(const char* what, const AdValue& value) {
  return std::string(what) + " paid " + std::to_string(value.Value) + " " + value.CurrencyCode + ".";
}

// The %g format drops trailing zeros, so 10.0 becomes "10" and 0.5 stays "0.5". It keeps six
// significant digits, so 1234567 becomes "1.23457e+06"; 32 bytes hold the longest such result.
std::string Amount(double amount) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", amount);
  return buf;
}

}  // namespace

// The registered names are plain strings, separate from the C++ identifiers, so renaming a member
// does not rename its entry here.
HOLDOUT_REGISTER_CLASS(GoogleAdMobManager, "GoogleAdMobManager", [](auto& c) {
  c.Field("remoteConfigGetter", &GoogleAdMobManager::remoteConfigGetter);
  c.Field("OnAdLoadedEvent", &GoogleAdMobManager::OnAdLoadedEvent);
  c.Field("OnAdFailedToLoadEvent", &GoogleAdMobManager::OnAdFailedToLoadEvent);
  c.Field("OnAdOpeningEvent", &GoogleAdMobManager::OnAdOpeningEvent);
  c.Field("OnAdFailedToShowEvent", &GoogleAdMobManager::OnAdFailedToShowEvent);
  c.Field("OnUserEarnedRewardEvent", &GoogleAdMobManager::OnUserEarnedRewardEvent);
  c.Field("OnAdClosedEvent", &GoogleAdMobManager::OnAdClosedEvent);
  c.Field("statusText", &GoogleAdMobManager::statusText);
  c.Field("RewardText", &GoogleAdMobManager::RewardText);
  c.Method("RequestBannerAd", &GoogleAdMobManager::RequestBannerAd);
  c.Method("RequestRectangleAd", &GoogleAdMobManager::RequestRectangleAd);
  c.Method("RequestLeftBannerAd", &GoogleAdMobManager::RequestLeftBannerAd);
  c.Method("RequestAndLoadInterstitialAd", &GoogleAdMobManager::RequestAndLoadInterstitialAd);
  c.Method("RequestAndLoadRewardedAd", &GoogleAdMobManager::RequestAndLoadRewardedAd);
  c.Method("RequestAndLoadRewardedInterstitialAd", &GoogleAdMobManager::RequestAndLoadRewardedInterstitialAd);
  c.Method("ShowBannerAdmob", &GoogleAdMobManager::ShowBannerAdmob);
  c.Method("HideBannerAdmob", &GoogleAdMobManager::HideBannerAdmob);
  c.Method("DestroyBannerAdAdmob", &GoogleAdMobManager::DestroyBannerAdAdmob);
  c.Method("ShowLeftBanner", &GoogleAdMobManager::ShowLeftBanner);
  c.Method("HideLeftBanner", &GoogleAdMobManager::HideLeftBanner);
  c.Method("ShowRectangleBannerAdmob", &GoogleAdMobManager::ShowRectangleBannerAdmob);
  c.Method("HideRectangleAdmob", &GoogleAdMobManager::HideRectangleAdmob);
  c.Method("HideBothSquareAndBanner", &GoogleAdMobManager::HideBothSquareAndBanner);
  c.Method("ShowInterstitialAd", &GoogleAdMobManager::ShowInterstitialAd);
  c.Method("DestroyInterstitialAd", &GoogleAdMobManager::DestroyInterstitialAd);
  c.Method("ShowRewardedAd", &GoogleAdMobManager::ShowRewardedAd);
  c.Method("ShowRewardedInterstitialAd", &GoogleAdMobManager::ShowRewardedInterstitialAd);
})

MobileAds& GoogleAdMobManager::sdk() { return world().System<PhoneServices>().admob(); }

std::string GoogleAdMobManager::IdAt(const std::vector<std::string>& list, std::int32_t index) {
  // The sign is tested before the cast, because a negative index turned into size_t would become a
  // huge number. An empty list fails the second test for every index.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
  return list[static_cast<std::size_t>(index)];
}

bool GoogleAdMobManager::WaterfallContinues(std::int32_t index) const {
  const AdsManager* facade = AdsManager::instance(world());
  // With isThreeId set, a failure at index 0 moves on to 1 and one at 1 moves on to 2, while a
  // failure at 2 ends the walk. Without the facade, or with the flag off, the first failure is
  // final.
  return index <= 1 && facade && facade->isThreeId;
}

AdRequest GoogleAdMobManager::CreateAdRequest() const { return AdRequest().AddKeyword(kRequestKeyword); }
AdRequest GoogleAdMobManager::CADR() const { return AdRequest().AddKeyword(kRequestKeyword); }
void GoogleAdMobManager::PrintStatus(const std::string& message) { Info(message); }

// --- start-up ------------------------------------------------------------------

void GoogleAdMobManager::Start() {
  MobileAds& ads = sdk();
  ads.SetiOSAppPauseOnBackground(true);
  RequestConfiguration configuration;
  configuration.tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
  // The SDK's identifier for simulators, so they count as test devices even when no settings are
  // present.
  configuration.TestDeviceIds.push_back("SIMULATOR");
  if (const AdsManager* facade = AdsManager::instance(world()); facade && facade->settings)
    configuration.TestDeviceIds.push_back(facade->settings->admobTestDeviceHash);
  // The configuration is handed over before Initialize, so it is in place when the completion
  // handler sends the first requests. It is moved from here and must not be read afterwards.
  ads.SetRequestConfiguration(std::move(configuration));
  ads.Initialize([this](const InitializationStatus& status) { HandleInitComplete(status); }, this);
}

// The rewarded ad is requested whatever the switches say; each other format here needs its own
// switch. With no RemoteConfigManager in the world, the rewarded ad is therefore the single
// request made. The rewarded interstitial is not requested at start-up and has to be asked for
// separately.
void GoogleAdMobManager::HandleInitComplete(const InitializationStatus&) {
  const RemoteConfigManager* rc = RemoteConfigManager::instance(world());
  if (rc && rc->TopRightSmallBanner) RequestLeftBannerAd();
  if (rc && rc->BannerCheck) RequestBannerAd();
  RequestAndLoadRewardedAd();
  if (rc && rc->interstitialCheck) RequestAndLoadInterstitialAd();
  if (rc && rc->SquareBannerCheck) RequestRectangleAd();
}

void GoogleAdMobManager::HandleInitCompleteAction(const InitializationStatus&) {
  Info("Initialization complete.");
  sdk().ExecuteInUpdate([] {});
  // This handler is not a coroutine, so the requests below do not wait for the routine's two
  // seconds.
  StartRoutine(WaitTwice());
  RequestBannerAd();
  RequestAndLoadRewardedAd();
  RequestAndLoadInterstitialAd();
  RequestRectangleAd();
}

Holdout::Routine GoogleAdMobManager::WaitTwice() {
  co_await Holdout::WaitForSeconds{1.0f};
  co_await Holdout::WaitForSeconds{1.0f};
}

// --- banners -------------------------------------------------------------------

std::int32_t& GoogleAdMobManager::IndexOf(BannerKind kind) {
  // A reference is returned so that RetryBanner can advance the stored counter through it. The
  // Banner case breaks out to the final return, which gives every path a result.
  switch (kind) {
    case BannerKind::Rectangle: return squareBannerAdIndex;
    case BannerKind::Left: return leftBannerADIndex;
    case BannerKind::Banner: break;
  }
  return bannerAdIndex;
}

void GoogleAdMobManager::RequestBannerAd() { RequestBanner(BannerKind::Banner); }
void GoogleAdMobManager::RequestRectangleAd() { RequestBanner(BannerKind::Rectangle); }
void GoogleAdMobManager::RequestLeftBannerAd() { RequestBanner(BannerKind::Left); }

// Builds a hidden view for one of the three banner slots and starts its load. The same path serves
// first requests and retries; a retry differs just in the index, which RetryBanner has already
// raised. Calling it again for a slot replaces the view that slot holds.
void GoogleAdMobManager::RequestBanner(BannerKind kind) {
  const AdsManager* facade = AdsManager::instance(world());
  const RemoteConfigManager* rc = RemoteConfigManager::instance(world());
  // Being a const lvalue like the facade's lists, this lets the conditional expressions below
  // yield a reference instead of copying a vector. It is empty, so IdAt returns an empty string
  // when there is no facade.
  static const std::vector<std::string> kNone;
  // These defaults describe the plain banner, and each case overrides what differs. The left
  // banner keeps the standard size but moves to the top right, and the rectangle keeps the top
  // position.
  BannerView* view = &bannerView;
  std::string unit;
  AdSize size = AdSize::Banner();
  AdPosition position = AdPosition::Top;
  switch (kind) {
    case BannerKind::Banner: {
      Info("Requesting Banner ad.");
      unit = IdAt(facade ? facade->AdmobBannerId : kNone, bannerAdIndex);
      // SimpleBanner wins when both switches are on. With neither on, or no remote configuration,
      // the standard size set above stands.
      if (rc && rc->SimpleBanner)
        size = AdSize::Banner();
      else if (rc && rc->SmartBanner)
        size = AdSize::SmartBanner();
      // A missing configuration counts as 0, and any number outside 1 to 5 ends at the top. A
      // value of 4, for instance, puts the banner at the bottom left.
      switch (rc ? rc->BannerPosition : 0) {
        case 1: position = AdPosition::Bottom; break;
        case 2: position = AdPosition::TopLeft; break;
        case 3: position = AdPosition::TopRight; break;
        case 4: position = AdPosition::BottomLeft; break;
        case 5: position = AdPosition::BottomRight; break;
        default: position = AdPosition::Top; break;
      }
      break;
    }
    case BannerKind::Rectangle:
      Info("Requesting Square Banner ad.");
      view = &rectBannerView;
      unit = IdAt(facade ? facade->AdmobSquareBannerId : kNone, squareBannerAdIndex);
      size = AdSize::MediumRectangle();
      break;
    case BannerKind::Left:
      view = &leftBannerView;
      unit = IdAt(facade ? facade->LeftAdmobBannerId : kNone, leftBannerADIndex);
      position = AdPosition::TopRight;
      break;
  }
  // The old view has to be destroyed before its handle is overwritten, since afterwards no member
  // would be left through which to hide or remove it.
  if (*view) view->Destroy();
  *view = sdk().CreateBannerView(unit, size, position);
  view->LoadAd(CreateAdRequest());
  AttachBannerHandlers(*view, kind);
  // An AdMob banner appears by itself once loaded, so it is hidden here until a show method is
  // called. This holds for retries too: the replacement view starts hidden even if the earlier one
  // had been shown.
  view->Hide();
}

void GoogleAdMobManager::AttachBannerHandlers(BannerView& view, BannerKind kind) {
  // The load callback gets its own copy of the handle. The parameter refers to a member that a
  // later request may assign anew before this callback runs.
  const BannerView captured = view;
  view.OnBannerAdLoaded().Add(
      [captured] { Info("Banner view loaded an ad with response : " + captured.GetResponseInfo().ToString()); },
      this);
  view.OnBannerAdLoadFailed().Add(
      [this, kind](const LoadAdError& error) {
        Error("Banner view failed to load an ad with error : " + error.ToString());
        // The index is looked up when the failure arrives, not when the handler is attached. If
        // the banner fails at index 0 and three identifiers are enabled, the retry requests index
        // 1; at index 2 nothing more is scheduled.
        if (WaterfallContinues(IndexOf(kind))) StartRoutine(RetryBanner(kind));
      },
      this);
  view.OnAdPaid().Add([](const AdValue& value) { Info(Paid("Banner view", value)); }, this);
  view.OnAdImpressionRecorded().Add([] { Info("Banner view recorded an impression."); }, this);
  view.OnAdClicked().Add([] { Info("Banner view was clicked."); }, this);
  view.OnAdFullScreenContentOpened().Add([] { Info("Banner view full screen content opened."); }, this);
  view.OnAdFullScreenContentClosed().Add([] { Info("Banner view full screen content closed."); }, this);
}

// The index is raised before the request because RequestBanner reads it to choose the identifier.
// The wait also takes the work out of the failure callback, so the failing view is not destroyed
// from inside its own event. The raised index stays, so later requests for this slot start from it
// and not from the first identifier.
Holdout::Routine GoogleAdMobManager::RetryBanner(BannerKind kind) {
  co_await Holdout::WaitForSeconds{0.1f};
  ++IndexOf(kind);
  RequestBanner(kind);
}

// Before the first request the handle is empty and the call does nothing. It does not start a
// load, unlike ShowRectangleBannerAdmob.
void GoogleAdMobManager::ShowBannerAdmob() {
  if (bannerView) bannerView.Show();
}
void GoogleAdMobManager::HideBannerAdmob() {
  if (bannerView) bannerView.Hide();
}
// After this, RequestBannerAd is needed to build a new view.
void GoogleAdMobManager::DestroyBannerAdAdmob() {
  if (bannerView) bannerView.Destroy();
}
void GoogleAdMobManager::ShowLeftBanner() {
  if (leftBannerView) leftBannerView.Show();
}
void GoogleAdMobManager::HideLeftBanner() {
  if (leftBannerView) leftBannerView.Hide();
}
void GoogleAdMobManager::ShowRectangleBannerAdmob() {
  if (rectBannerView) {
    rectBannerView.Show();
    Info("Rectangle Banner View  initialized properly.");
  } else {
    // With no view yet, this call just starts the load. RequestBanner leaves the new view hidden,
    // so it takes a later call to show the rectangle.
    RequestRectangleAd();
    Info("Rectangle Banner View is null or not initialized properly.");
  }
  Info("Rectangle Banner View  initialized properly.");
}
void GoogleAdMobManager::HideRectangleAdmob() {
  if (rectBannerView) rectBannerView.Hide();
}
// The left banner is a separate slot and stays as it is.
void GoogleAdMobManager::HideBothSquareAndBanner() {
  HideRectangleAdmob();
  HideBannerAdmob();
}

// --- interstitial ----------------------------------------------------------------

void GoogleAdMobManager::RequestAndLoadInterstitialAd() {
  Info("Requesting Interstitial ad.");
  const AdsManager* facade = AdsManager::instance(world());
  const std::string unit = facade ? IdAt(facade->AdmobInterstitialId, interstitialAdIndex) : std::string();
  // The held ad is given up before the new load starts. Until that load succeeds there is no
  // interstitial, and ShowInterstitialAd takes its fallback path.
  if (interstitialAd) {
    interstitialAd.Destroy();
    interstitialAd = InterstitialAd();
  }
  InterstitialAd::Load(
      sdk(), unit, AdRequest(),
      [this](InterstitialAd ad, std::optional<LoadAdError> error) {
        // Both early returns leave the handle empty and schedule nothing. The next attempt comes
        // from another request, such as the one ShowInterstitialAd makes when it finds no ad.
        if (error) {
          Error("Interstitial ad failed to load an ad with error : " + error->ToString());
          return;
        }
        if (!ad) {
          Error("Unexpected error: Interstitial load event fired with null ad and null error.");
          return;
        }
        Info("Interstitial ad loaded with response : " + ad.GetResponseInfo().ToString());
        // The handlers below are added through the local handle after this copy, so the code
        // counts on both handles standing for the same ad.
        interstitialAd = ad;
        ad.OnAdPaid().Add([](const AdValue& v) { Info(Paid("Interstitial ad", v)); }, this);
        ad.OnAdImpressionRecorded().Add([] { Info("Interstitial ad recorded an impression."); }, this);
        ad.OnAdClicked().Add([] { Info("Interstitial ad was clicked."); }, this);
        ad.OnAdFullScreenContentOpened().Add([] { Info("Interstitial ad full screen content opened."); }, this);
        ad.OnAdFullScreenContentClosed().Add([] { Info("Interstitial ad full screen content closed."); }, this);
        ad.OnAdFullScreenContentFailed().Add(
            [this](const AdError& e) {
              Error("Interstitial ad failed to open full screen content with error : " + e.ToString());
              // The waterfall hangs on the failure to open, not on the load error above. An ad
              // from index 1 that cannot open leads to a request with index 2 after the short
              // wait.
              if (WaterfallContinues(interstitialAdIndex)) StartRoutine(RetryInterstitial());
            },
            this);
      },
      this);
}

// The index rises before the request that reads it, and it keeps its value for later requests of
// this format.
Holdout::Routine GoogleAdMobManager::RetryInterstitial() {
  co_await Holdout::WaitForSeconds{0.1f};
  ++interstitialAdIndex;
  RequestAndLoadInterstitialAd();
}

// Shows the stored ad if it can be shown; otherwise Unity Ads gets this turn and a new AdMob load
// is started for a later one. After a successful show nothing is requested, so the next load waits
// for a call that finds no ad ready.
void GoogleAdMobManager::ShowInterstitialAd() {
  if (interstitialAd && interstitialAd.CanShowAd()) {
    interstitialAd.Show();
    Info("Interstitial ad is ready and show.");
    return;
  }
  // The fallback is counted where it is handed over, so without a facade nothing is shown or
  // recorded, but the AdMob request below still goes out.
  if (AdsManager* facade = AdsManager::instance(world())) {
    facade->Show_Unity_Interstitial();
    AdsStats::RecordFallback(world(), AdNetwork::AdMob, AdFormat::Interstitial);
  }
  RequestAndLoadInterstitialAd();
  Info("Interstitial ad is not ready yet.");
}

void GoogleAdMobManager::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd.Destroy();
}

// --- rewarded ------------------------------------------------------------------

void GoogleAdMobManager::RequestAndLoadRewardedAd() {
  Info("Requesting Rewarded ad.");
  const AdsManager* facade = AdsManager::instance(world());
  const std::string unit = facade ? IdAt(facade->AdmobRewardedVideoId, rewardedAdIndex) : std::string();
  RewardedAd::Load(
      sdk(), unit, AdRequest(),
      [this](RewardedAd ad, std::optional<LoadAdError> error) {
        if (error) {
          Error("Rewarded ad failed to load an ad with error : " + error->ToString());
          return;
        }
        if (!ad) {
          Error("Unexpected error: Rewarded load event fired with null ad and null error.");
          return;
        }
        Info("Rewarded ad loaded with response : " + ad.GetResponseInfo().ToString());
        rewardedAd = ad;
        ad.OnAdPaid().Add([](const AdValue& v) { Info(Paid("Rewarded ad", v)); }, this);
        ad.OnAdImpressionRecorded().Add([] { Info("Rewarded ad recorded an impression."); }, this);
        ad.OnAdClicked().Add([] { Info("Rewarded ad was clicked."); }, this);
        ad.OnAdFullScreenContentOpened().Add([] { Info("Rewarded ad full screen content opened."); }, this);
        ad.OnAdFullScreenContentClosed().Add([] { Info("Rewarded ad full screen content closed."); }, this);
        ad.OnAdFullScreenContentFailed().Add(
            [this](const AdError& e) {
              Error("Rewarded ad failed to open full screen content with error : " + e.ToString());
              // By the time this runs, ShowRewardedAd has emptied the member and requested a
              // successor at the old index. The retry sends a further request at the raised index,
              // and whichever load succeeds last stays in the handle.
              if (WaterfallContinues(rewardedAdIndex)) StartRoutine(RetryRewarded());
            },
            this);
      },
      this);
}

Holdout::Routine GoogleAdMobManager::RetryRewarded() {
  co_await Holdout::WaitForSeconds{0.1f};
  ++rewardedAdIndex;
  RequestAndLoadRewardedAd();
}

void GoogleAdMobManager::ShowRewardedAd() {
  if (rewardedAd && rewardedAd.CanShowAd()) {
    // The handle is let go once shown: a used ad is never offered again, so
    // the next call finds the one requested here or reports none ready.
    RewardedAd shown = rewardedAd;
    rewardedAd = RewardedAd();
    // The reward callback captures the world and not the component, so it reads no member of this
    // object when it runs. The world itself has to outlive the shown ad.
    Holdout::World* w = &world();
    shown.Show(
        [w](Reward) {
          AdsStats::RecordReward(*w, AdNetwork::AdMob, AdFormat::Rewarded);
          RewardHandler::GiveReward(*w);
        },
        this);
    // The next load starts right after Show, without waiting for the ad to close. It must follow
    // the clearing of the handle, or a quick result could be wiped out.
    RequestAndLoadRewardedAd();
    return;
  }
  // No other network is tried here; the call just starts a load so that a later one may succeed.
  RequestAndLoadRewardedAd();
  Info("Rewarded ad is not ready yet.");
}

// --- rewarded interstitial ---------------------------------------------------------

void GoogleAdMobManager::RequestAndLoadRewardedInterstitialAd() {
  Info("Requesting Rewarded Interstitial ad.");
  const AdsManager* facade = AdsManager::instance(world());
  const std::string unit = facade ? facade->AdmobInterstitialRewardedId : std::string();
  RewardedInterstitialAd::Load(
      sdk(), unit, CreateAdRequest(),
      [this](RewardedInterstitialAd ad, std::optional<LoadAdError> error) {
        // The error is optional and may be absent when the ad is null, so the message checks it
        // before use. Neither case schedules another load.
        if (error || !ad) {
          Info("Rewarded Interstitial ad load failed with error: " +
               (error ? error->ToString() : std::string("no ad")));
          return;
        }
        rewardedInterstitialAd = ad;
        Info("Rewarded Interstitial ad loaded.");
        ad.OnAdPaid().Add([](const AdValue& v) { Info(Paid("Rewarded interstitial ad", v)); }, this);
        ad.OnAdImpressionRecorded().Add([] { Info("Rewarded interstitial ad recorded an impression."); }, this);
        ad.OnAdClicked().Add([] { Info("Rewarded interstitial ad was clicked."); }, this);
        ad.OnAdFullScreenContentOpened().Add(
            [] { Info("Rewarded interstitial ad full screen content opened."); }, this);
        ad.OnAdFullScreenContentClosed().Add(
            [] { Info("Rewarded interstitial ad full screen content closed."); }, this);
        ad.OnAdFullScreenContentFailed().Add(
            [](const AdError& e) {
              Error("Rewarded interstitial ad failed to open full screen content with error : " + e.ToString());
            },
            this);
      },
      this);
}

void GoogleAdMobManager::ShowRewardedInterstitialAd() {
  // An empty handle ends the call without starting a load, so RequestAndLoadRewardedInterstitialAd
  // must have succeeded earlier.
  if (!rewardedInterstitialAd) {
    Info("Rewarded Interstitial ad is not ready yet.");
    return;
  }
  // This callback captures the component because it requests the next ad through it.
  rewardedInterstitialAd.Show(
      [this](Reward reward) {
        Info("Rewarded Interstitial ad Rewarded : " + Amount(reward.Amount));
        RequestAndLoadRewardedInterstitialAd();
      },
      this);
}

}  // namespace Kestrivane
