#include "ads/ads_simulation.h"

#include <cmath>
#include <memory>

#include "ads/ad_objects.h"
#include "ads/ad_phone_setup.h"
#include "ads/ads_manager.h"
#include "ads/app_lovin_and_admob_manager.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"

namespace Kestrivane {

using Placement = AppLovinAndAdmobManager::InterstitialAdPlacement;
using Rewarded = AppLovinAndAdmobManager::RewardedAdPlacement;

namespace {

// One scripted minute of play, by second: the menu's banner, a Play
// interstitial, a Pause one, coins offered for a rewarded ad, a level
// failed, and the app sent to the background and back.
void PlayMinute(Holdout::World& world, Holdout::Services::PhoneServices& phone, double minuteStart, int second) {
  AppLovinAndAdmobManager* router = AppLovinAndAdmobManager::instance(world);
  if (!router) return;
  switch (second) {
    case 0: router->ShowBanner(); break;
    case 5: router->ShowInterstitial(Placement::Play); break;
    case 25: router->ShowInterstitial(Placement::Pause); break;
    case 35:
      if (router->RewardChecks(Rewarded::GetCoins)) router->ShowRewardAd();
      break;
    case 50: router->ShowInterstitial(Placement::Failed); break;
    case 55: phone.appStateNotifier().ScheduleBackgroundWindow(minuteStart + 55.0, minuteStart + 58.0); break;
    default: break;
  }
}

}  // namespace

bool RunAdsSimulation(const AdsSimulationOptions& options, AdsReport& report, std::string& error) {
  auto settings = std::make_shared<AdSettings>();
  if (!LoadAdSettings(options.settings, *settings, error)) return false;

  Holdout::World world;
  AdPhoneSetup phoneSetup;
  phoneSetup.config = options.config;
  phoneSetup.networks = options.networks;
  phoneSetup.seed = options.seed;
  phoneSetup.offlineFrom = options.offlineFrom;
  phoneSetup.offlineTo = options.offlineTo;
  if (!SetUpAdPhone(world, phoneSetup, error)) return false;
  Holdout::Services::PhoneServices& phone = world.System<Holdout::Services::PhoneServices>();

  AdObjects ads = BuildAdObjects(world, settings);
  // The facade's editor settings for Unity Ads, as the game's scene has them.
  ads.facade->UnityBannerID = "Banner_Android";
  ads.facade->UnityInterstitialID = "Interstitial_Android";
  ads.facade->UnityRewardedID = "Rewarded_Android";

  // Start-up: the fetch, the objects' activation and every network's first loads.
  const double startUp = 5.0;
  const double end = startUp + options.minutes * 60.0;
  int lastSecond = -1;
  while (world.time().unscaledTime < end) {
    world.Step(options.frameTime);
    const double t = world.time().unscaledTime;
    if (t < startUp) continue;
    const int second = static_cast<int>(std::floor(t - startUp));
    if (second == lastSecond) continue;
    lastSecond = second;
    const double minuteStart = startUp + 60.0 * (second / 60);
    PlayMinute(world, phone, minuteStart, second % 60);
  }
  report = CollectAdsReport(world);
  return true;
}

}  // namespace Kestrivane
