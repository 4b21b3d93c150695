/*
 * Decides whether a placement's ad may be shown and which network gets the request. Most requests
 * pass two gates: the switches on RemoteConfigManager, then the flags applovinCheck and
 * admobCheck, which are set from outside through the two StateCheck methods. AppLovin requests go
 * to HomeScreen and AdMob ones to the AdsManager facade. These instances are looked up on each
 * call and tested for null, so a request made before they exist does nothing.
 */
#include "ads/app_lovin_and_admob_manager.h"

#include "ads/ad_instances.h"
#include "ads/ads_manager.h"
#include "ads/home_screen.h"
#include "ads/remote_config_manager.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Kestrivane {
namespace {

constexpr const char* kEnableAds = "Please Enable ads From Remote Config ";

// Each placement has its own remote switch. A value without a case falls through to false, so a
// new placement stays off until it is added here.
bool InterstitialSwitch(const RemoteConfigManager& rc, AppLovinAndAdmobManager::InterstitialAdPlacement p) {
  using P = AppLovinAndAdmobManager::InterstitialAdPlacement;
  switch (p) {
    case P::Play: return rc.Play;
    case P::CharacterSelection: return rc.CharacterSelection;
    case P::ModeSelection: return rc.ModeSelection;
    case P::LevelSelection: return rc.LevelSelection;
    case P::Pause: return rc.Pause;
    case P::Complete: return rc.Complete;
    case P::Failed: return rc.Failed;
    case P::Setting: return rc.Setting;
    case P::InGameInventory: return rc.InGameInventory;
  }
  return false;
}

// The rewarded counterpart, consulted by RewardChecks alone; an unlisted value is refused here
// too.
bool RewardedSwitch(const RemoteConfigManager& rc, AppLovinAndAdmobManager::RewardedAdPlacement p) {
  using P = AppLovinAndAdmobManager::RewardedAdPlacement;
  switch (p) {
    case P::ReviveAds: return rc.ReviveAds;
    case P::GetCoins: return rc.GetCoins;
    case P::GetPowerup: return rc.GetPowerup;
    case P::GetFuelStamina: return rc.GetFuelStamina;
    case P::CharacterCarPurchaseRV: return rc.CharacterCarPurchaseRV;
  }
  return false;
}

}  // namespace

HOLDOUT_REGISTER_CLASS(AppLovinAndAdmobManager, "AppLovinAndAdmobManager", [](auto& c) {
  c.Field("rewards", &AppLovinAndAdmobManager::rewards);
  c.Method("ShowBanner", &AppLovinAndAdmobManager::ShowBanner);
  c.Method("ShowRewardAd", &AppLovinAndAdmobManager::ShowRewardAd);
  c.Method("ShowSquare", &AppLovinAndAdmobManager::ShowSquare);
  c.Method("HideSquare", &AppLovinAndAdmobManager::HideSquare);
})

AppLovinAndAdmobManager* AppLovinAndAdmobManager::instance(const Holdout::World& world) {
  return AdInstances::Get<AppLovinAndAdmobManager>(world);
}

void AppLovinAndAdmobManager::Awake() {
  // A router that cannot claim the instance slot destroys its own object and returns before
  // SetRouter, so the interface hooks are not redirected to an object about to go away.
  if (!AdInstances::Claim(*this)) {
    world().Destroy(&gameObject());
    return;
  }
  world().DontDestroyOnLoad(gameObject());
  world().System<UiAdHooks>().SetRouter(this);
}

void AppLovinAndAdmobManager::ShowMainBanner() {
  // The flags alone make the choice: with applovinCheck set but no HomeScreen instance nothing is
  // shown, and AdMob is not tried in its place.
  if (applovinCheck) {
    if (HomeScreen* max = HomeScreen::instance(world())) max->ShowBanner();
  } else if (admobCheck) {
    if (AdsManager* facade = AdsManager::instance(world())) facade->Show_AdMob_Banner();
  } else {
    Holdout::Log::Info(kEnableAds);
  }
}

void AppLovinAndAdmobManager::ShowBanner() {
  const RemoteConfigManager* rc = RemoteConfigManager::instance(world());
  if (!rc || !rc->BannerCheck) return;
  // Without the two-banner switch there is one main banner, and the two corner switches below are
  // not read.
  if (!rc->TwoSmallBannerAppLovinAndAdmob) {
    ShowMainBanner();
    return;
  }
  // The corner switches are independent, so both banners can be requested by one call: the main
  // one at once and the facade's left one 1.5 seconds later.
  if (rc->TopRightSmallBanner) {
    StartRoutine(ShowLeftBannerAfterDelay());
    Holdout::Log::Info("LeftBanner");
  }
  if (rc->TopLeftSmallBannerAdmob && AdsManager::instance(world())) {
    ShowMainBanner();
    Holdout::Log::Info("LeftBannerApplovin");
  }
}

Holdout::Routine AppLovinAndAdmobManager::ShowLeftBannerAfterDelay() {
  co_await Holdout::WaitForSeconds{1.5f};
  // The facade is looked up after the wait, not before it, because a pointer held across the delay
  // could outlive the object.
  if (AdsManager* facade = AdsManager::instance(world())) facade->Show_Admob_LeftBanner();
}

void AppLovinAndAdmobManager::ShowInterstitial(InterstitialAdPlacement placement) {
  const RemoteConfigManager* rc = RemoteConfigManager::instance(world());
  if (!rc || !rc->interstitialCheck) return;
  // This check precedes the placement's own switch, so with no network running the message is
  // logged even for a placement that is switched off.
  if (!applovinCheck && !admobCheck) {
    Holdout::Log::Info(kEnableAds);
    return;
  }
  if (!InterstitialSwitch(*rc, placement)) return;
  if (applovinCheck) {
    if (placement == InterstitialAdPlacement::ModeSelection) Holdout::Log::Info("i am interstitial mode");
    if (HomeScreen* max = HomeScreen::instance(world())) max->ShowInterstitial();
  } else if (AdsManager* facade = AdsManager::instance(world())) {
    facade->Show_AdMob_Interstitial();
  }
}

bool AppLovinAndAdmobManager::RewardChecks(RewardedAdPlacement placement) {
  const RemoteConfigManager* rc = RemoteConfigManager::instance(world());
  // Asks only whether a rewarded ad can be offered and shows nothing. A missing configuration, the
  // general switch and the placement's switch can each refuse before any network is asked.
  if (!rc || !rc->RewardCheck) return false;
  if (!RewardedSwitch(*rc, placement)) return false;
  AdsManager* facade = AdsManager::instance(world());
  HomeScreen* max = HomeScreen::instance(world());
  if (applovinCheck && admobCheck) {
    if (facade && facade->rewardCheck()) return true;
    return max && max->RewardCheckMAX();
  }
  if (applovinCheck) return max && max->RewardCheckMAX();
  if (admobCheck) return facade && facade->rewardCheck();
  Holdout::Log::Info("Enable");
  return false;
}

// Takes no placement and reads no remote switch, so the caller has to ask RewardChecks first, as
// the scripted session does for GetCoins.
void AppLovinAndAdmobManager::ShowRewardAd() {
  if (applovinCheck) {
    if (HomeScreen* max = HomeScreen::instance(world())) max->ShowRewardedAd();
  } else if (admobCheck) {
    if (AdsManager* facade = AdsManager::instance(world())) facade->Show_AdMob_Rewarded();
  } else {
    Holdout::Log::Info(kEnableAds);
  }
}

void AppLovinAndAdmobManager::ShowSquare() {
  const RemoteConfigManager* rc = RemoteConfigManager::instance(world());
  AdsManager* facade = AdsManager::instance(world());
  // The square banner goes straight to the facade, whichever network holds the main banner slot.
  if (rc && rc->SquareBannerCheck && facade) facade->Show_AdMob_RectangleBanner();
}

void AppLovinAndAdmobManager::HideSquare() {
  // Hiding ignores SquareBannerCheck, so a square banner already on screen can still be removed
  // once the switch is off.
  if (AdsManager* facade = AdsManager::instance(world())) facade->Hide_AdMob_RectangleBanner();
}

}  // namespace Kestrivane
