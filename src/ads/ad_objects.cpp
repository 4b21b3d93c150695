/*
 * Builds the ad start-up's objects in a given world, wires them to one another and returns
 * references to them. Where a component needs fields filled in, its object is switched off before
 * the component is added, so that activation happens with the wiring complete. The router, gate,
 * reward handler and remote-configuration manager are active on return, while the facade, the
 * AppLovin adapter and the app-open manager are left switched off. The configuration manager is
 * wired to those three.
 */
#include "ads/ad_objects.h"

#include "ads/ads_initializer.h"
#include "ads/ads_manager.h"
#include "ads/app_lovin_and_admob_manager.h"
#include "ads/app_open_ad_manager.h"
#include "ads/banner_ad_unity.h"
#include "ads/google_ad_mob_manager.h"
#include "ads/home_screen.h"
#include "ads/interstitial_ad_unity.h"
#include "ads/no_internet.h"
#include "ads/remote_config_manager.h"
#include "ads/reward_handler.h"
#include "ads/rewarded_ads_unity.h"
#include "engine/scene/transform.h"

namespace Kestrivane {

AdObjects BuildAdObjects(Holdout::World& world, std::shared_ptr<AdSettings> settings) {
  AdObjects o;
  Holdout::GameObject& router = world.CreateGameObject("AppLovinAndAdmobManager");
  o.router = &router.AddComponent<AppLovinAndAdmobManager>();

  Holdout::GameObject& gate = world.CreateGameObject("NoInternet");
  Holdout::GameObject& panel = world.CreateGameObject("Internet_Panel");
  panel.transform().SetParent(&gate.transform());
  panel.SetActive(false);
  Holdout::GameObject& body = world.CreateGameObject("Panel");
  body.transform().SetParent(&panel.transform());
  // The gate is off while its component is added, so both panel references are set before it is
  // switched on again below. The panel keeps its own inactive flag and stays hidden.
  gate.SetActive(false);
  NoInternet& noInternet = gate.AddComponent<NoInternet>();
  noInternet.Internet_Panel = &panel;
  noInternet.panel = &body;
  gate.SetActive(true);
  o.gate = &noInternet;
  o.internetPanel = &panel;
  o.panelBody = &body;

  Holdout::GameObject& rewards = world.CreateGameObject("RewardHandler");
  o.rewardHandler = &rewards.AddComponent<RewardHandler>();

  Holdout::GameObject& facadeObject = world.CreateGameObject("AdsManager");
  facadeObject.SetActive(false);
  AdsManager& facade = facadeObject.AddComponent<AdsManager>();
  // The facade and the AppLovin adapter share this one settings object. The facade accepts null
  // and then keeps its configured identifiers.
  facade.settings = settings;
  Holdout::GameObject& google = world.CreateGameObject("GoogleAds");
  google.transform().SetParent(&facadeObject.transform());
  // The network children carry their own inactive flag, so activating the facade does not start
  // them; AdsManager::AdsInit switches them on once the identifiers are settled.
  google.SetActive(false);
  o.admob = &google.AddComponent<GoogleAdMobManager>();
  Holdout::GameObject& unity = world.CreateGameObject("UnityAds");
  unity.transform().SetParent(&facadeObject.transform());
  unity.SetActive(false);
  o.unityInitializer = &unity.AddComponent<AdsInitializer>();
  o.unityBanner = &unity.AddComponent<BannerAdUnity>();
  o.unityInterstitial = &unity.AddComponent<InterstitialAdUnity>();
  o.unityRewarded = &unity.AddComponent<RewardedAdsUnity>();
  facade.GoogleAds = &google;
  facade.UnityAds = &unity;
  o.facadeObject = &facadeObject;
  o.facade = &facade;

  Holdout::GameObject& applovinObject = world.CreateGameObject("ApplovinManager");
  applovinObject.SetActive(false);
  HomeScreen& applovin = applovinObject.AddComponent<HomeScreen>();
  applovin.settings = settings;
  o.applovinObject = &applovinObject;
  o.applovin = &applovin;

  Holdout::GameObject& appOpenObject = world.CreateGameObject("AppOpenAdManager");
  appOpenObject.SetActive(false);
  o.appOpen = &appOpenObject.AddComponent<AppOpenAdManager>();
  o.appOpenObject = &appOpenObject;

  // Last: its start-up fetches, and the fetch's answer reaches all of the above.
  Holdout::GameObject& rcObject = world.CreateGameObject("RemoteConfigManager");
  // Held off until all five references below are set.
  rcObject.SetActive(false);
  RemoteConfigManager& rc = rcObject.AddComponent<RemoteConfigManager>();
  rc.adsManager = &facadeObject;
  rc.ApplovinManager = &applovinObject;
  rc.appOpen = &appOpenObject;
  rc.ads_manager = &facade;
  rc.ads_managerApplovin = &applovin;
  rcObject.SetActive(true);
  o.remoteConfig = &rc;
  return o;
}

}  // namespace Kestrivane
