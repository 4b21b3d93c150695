/*
 * Holds one app-open ad per orientation and offers one from Start and on each change to the
 * foreground. Awake subscribes to app state changes, and Start requests both orientations. A
 * finished load fills its slot, stamps the time and attaches the handlers; opening the ad, or
 * failing to open it, empties the slot and requests another. Two things decide whether an ad may
 * be shown: the slot's age and `isShowingAd`, which the handlers alone change.
 */
#include "ads/app_open_ad_manager.h"

#include "ads/remote_config_manager.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"

namespace Kestrivane {

using namespace Holdout::Services;
using Holdout::Log::Info;

HOLDOUT_REGISTER_CLASS(AppOpenAdManager, "AppOpenAdManager", [](auto& c) {
  c.Field("AD_UNIT_ID_PORTRAIT", &AppOpenAdManager::AD_UNIT_ID_PORTRAIT);
  c.Field("AD_UNIT_ID_LANDSCAPE", &AppOpenAdManager::AD_UNIT_ID_LANDSCAPE);
  c.Method("ShowAdIfAvailable", &AppOpenAdManager::ShowAdIfAvailable);
})

MobileAds& AppOpenAdManager::sdk() { return world().System<PhoneServices>().admob(); }

void AppOpenAdManager::Awake() {
  // The callback captures `this`, so the returned id is kept for OnDestroy, which must remove the
  // subscription before the component goes away.
  appStateSubscription_ = world().System<PhoneServices>().appStateNotifier().AppStateChanged.Add(
      [this](AppState state) { OnAppStateChanged(state); }, this);
}

void AppOpenAdManager::OnDestroy() {
  // FindSystem may return null, so teardown also works when the phone services are not there.
  if (auto* phone = world().FindSystem<PhoneServices>()) phone->appStateNotifier().AppStateChanged.Remove(appStateSubscription_);
  appStateSubscription_ = 0;
}

void AppOpenAdManager::Start() {
  LoadAdForOrientation(ScreenOrientation::Portrait);
  LoadAdForOrientation(ScreenOrientation::LandscapeLeft);
  ShowAdIfAvailable();
}

void AppOpenAdManager::LoadAdForOrientation(ScreenOrientation orientation) {
  const bool portrait = orientation == ScreenOrientation::Portrait;
  // Any orientation other than Portrait uses the landscape unit and slot.
  const std::string unit = portrait ? AD_UNIT_ID_PORTRAIT : AD_UNIT_ID_LANDSCAPE;
  AppOpenAd::Load(
      sdk(), unit, orientation, AdRequest(),
      [this, orientation, portrait](AppOpenAd ad, std::optional<LoadAdError> error) {
        const std::string name = ScreenOrientationName(orientation);
        // On failure the slot and its load time are left as they were; after ClearAndReload that
        // means the slot stays empty.
        if (error || !ad) {
          Info("Failed to load the " + name + " ad. (reason: " + (error ? error->GetMessage() : std::string()) +
               ")");
          return;
        }
        // The stamp comes from the same phone clock that IsAdAvailable reads, so the ad's age is
        // measured on one time base.
        const UtcTime now = world().System<PhoneServices>().clock().UtcNow();
        if (portrait) {
          adPortrait = ad;
          loadTimePortrait = now;
        } else {
          adLandscape = ad;
          loadTimeLandscape = now;
        }
        // Other orientations are reduced to LandscapeLeft here, so the handlers later reload the
        // same slot this load filled.
        AttachHandlers(ad, portrait ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft);
        Info(name + " app open ad loaded");
      },
      this);
}

// The handlers keep a shown ad from being offered again: once it opens, its
// handle is let go and a fresh one loads; `isShowingAd` covers the time it
// is on screen, so a foreground event meanwhile shows nothing else.
void AppOpenAdManager::AttachHandlers(AppOpenAd& ad, ScreenOrientation orientation) {
  ad.OnAdPaid().Add(
      [](const AdValue& v) {
        Info("App open ad paid " + std::to_string(v.Value) + " " + v.CurrencyCode + ".");
      },
      this);
  ad.OnAdImpressionRecorded().Add([] { Info("App open ad recorded an impression."); }, this);
  ad.OnAdClicked().Add([] { Info("App open ad was clicked."); }, this);
  ad.OnAdFullScreenContentOpened().Add(
      [this, orientation] {
        Info("App open ad full screen content opened.");
        isShowingAd = true;
        ClearAndReload(orientation);
      },
      this);
  ad.OnAdFullScreenContentClosed().Add(
      [this] {
        Info("App open ad full screen content closed.");
        isShowingAd = false;
      },
      this);
  ad.OnAdFullScreenContentFailed().Add(
      [this, orientation](const AdError& e) {
        Holdout::Log::Error("App open ad failed to open full screen content with error : " + e.ToString());
        // An ad that failed to open is not on screen, so the flag is cleared to let the next
        // foreground event try again, and the failed ad is replaced.
        isShowingAd = false;
        ClearAndReload(orientation);
      },
      this);
}

// The slot is emptied before the new load starts, so IsAdAvailable answers false until that load
// delivers and the used ad cannot be offered again.
void AppOpenAdManager::ClearAndReload(ScreenOrientation orientation) {
  if (orientation == ScreenOrientation::Portrait)
    adPortrait = AppOpenAd();
  else
    adLandscape = AppOpenAd();
  LoadAdForOrientation(orientation);
}

bool AppOpenAdManager::IsAdAvailable(ScreenOrientation orientation) {
  const bool portrait = orientation == ScreenOrientation::Portrait;
  const AppOpenAd& ad = portrait ? adPortrait : adLandscape;
  if (!ad) return false;
  const UtcTime now = world().System<PhoneServices>().clock().UtcNow();
  // The comparison is strict: an ad loaded at 08:00 is still good at 11:59 but no longer at 12:00,
  // when its age is exactly 4.0 hours. An expired ad stays in its slot; this test only reports it
  // as unavailable.
  return TotalHours(now, portrait ? loadTimePortrait : loadTimeLandscape) < kAdLifetimeHours;
}

AppOpenAd AppOpenAdManager::GetAdForOrientation(ScreenOrientation orientation) const {
  return orientation == ScreenOrientation::Portrait ? adPortrait : adLandscape;
}

void AppOpenAdManager::ShowAd(ScreenOrientation orientation) {
  // ShowAdIfAvailable passes when either orientation is ready, so the one it picked has to be
  // tested again here.
  if (!IsAdAvailable(orientation) || isShowingAd) return;
  // Show is called on a local copy, because the opened and failed handlers reset the slot itself.
  AppOpenAd ad = GetAdForOrientation(orientation);
  ad.Show();
}

void AppOpenAdManager::ShowAdIfAvailable() {
  if ((IsAdAvailable(ScreenOrientation::Portrait) && !isShowingAd) ||
      (IsAdAvailable(ScreenOrientation::LandscapeLeft) && !isShowingAd)) {
    const RemoteConfigManager* rc = RemoteConfigManager::instance(world());
    // Without a configuration instance the choice is Portrait.
    ShowAd(rc && rc->AppOpenLandScape ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
  }
}

void AppOpenAdManager::OnAppStateChanged(AppState state) {
  Info(std::string("App State changed to : ") + AppStateName(state));
  // Other states are only logged; an ad is offered on the return to the foreground.
  if (state == AppState::Foreground) ShowAdIfAvailable();
}

}  // namespace Kestrivane
