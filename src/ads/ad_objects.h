#pragma once
// The ad objects of the game's start-up, built in code the way the splash
// scene carries them: the placement router and the connectivity gate
// (active), the facade with its inactive AdMob and Unity Ads children, the
// AppLovin adapter and the app-open manager (all inactive until the remote
// configuration is applied), and last the remote-configuration manager,
// whose start-up begins the fetch. Tools and tests use it; the game loads
// the same set from data/scenes/splash.scene.json.
#include <memory>

#include "ads/ad_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace Kestrivane {

class RemoteConfigManager;
class AppLovinAndAdmobManager;
class AdsManager;
class GoogleAdMobManager;
class HomeScreen;
class AppOpenAdManager;
class AdsInitializer;
class BannerAdUnity;
class InterstitialAdUnity;
class RewardedAdsUnity;
class NoInternet;
class RewardHandler;

struct AdObjects {
  Holdout::Ref<AppLovinAndAdmobManager> router;
  Holdout::Ref<NoInternet> gate;
  Holdout::Ref<Holdout::GameObject> internetPanel;
  Holdout::Ref<Holdout::GameObject> panelBody;
  Holdout::Ref<RewardHandler> rewardHandler;
  Holdout::Ref<Holdout::GameObject> facadeObject;
  Holdout::Ref<AdsManager> facade;
  Holdout::Ref<GoogleAdMobManager> admob;
  Holdout::Ref<AdsInitializer> unityInitializer;
  Holdout::Ref<BannerAdUnity> unityBanner;
  Holdout::Ref<InterstitialAdUnity> unityInterstitial;
  Holdout::Ref<RewardedAdsUnity> unityRewarded;
  Holdout::Ref<Holdout::GameObject> applovinObject;
  Holdout::Ref<HomeScreen> applovin;
  Holdout::Ref<Holdout::GameObject> appOpenObject;
  Holdout::Ref<AppOpenAdManager> appOpen;
  Holdout::Ref<RemoteConfigManager> remoteConfig;
};

AdObjects BuildAdObjects(Holdout::World& world, std::shared_ptr<AdSettings> settings);

}  // namespace Kestrivane
