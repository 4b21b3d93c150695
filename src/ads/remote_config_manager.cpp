/*
 * Prepares the cloud services, fetches the remote configuration and spreads its values over this
 * component, the facade, the app-open manager and the AppLovin adapter. Awake starts the StartUp
 * routine, which waits frame by frame for initialisation and sign-in, subscribes AdsStatus and
 * then requests the fetch. AdsStatus runs when the fetch completes: it stores the switches, then
 * the ad unit ids, and last activates or destroys the ad objects. That order matters, because an
 * activated object may read its ids at once.
 */
#include "ads/remote_config_manager.h"

#include "ads/ad_instances.h"
#include "ads/ads_manager.h"
#include "ads/app_open_ad_manager.h"
#include "ads/home_screen.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(RemoteConfigManager, "RemoteConfigManager", [](auto& c) {
  c.Field("adsManager", &RemoteConfigManager::adsManager);
  c.Field("ApplovinManager", &RemoteConfigManager::ApplovinManager);
  c.Field("appOpen", &RemoteConfigManager::appOpen);
  c.Field("ads_manager", &RemoteConfigManager::ads_manager);
  c.Field("ads_managerApplovin", &RemoteConfigManager::ads_managerApplovin);
})

RemoteConfigManager* RemoteConfigManager::instance(const Holdout::World& world) {
  return AdInstances::Get<RemoteConfigManager>(world);
}

// The instance is claimed at the end of the routine and not here, so other components must cope
// with finding none while the services are still starting.
void RemoteConfigManager::Awake() { StartRoutine(StartUp()); }

Holdout::Routine RemoteConfigManager::StartUp() {
  Holdout::Services::PhoneServices& phone = world().System<Holdout::Services::PhoneServices>();
  // A step that fails ends the start-up, as an exception would: nothing is
  // subscribed or fetched and nothing is retried.
  if (world().application().internetReachability() != Holdout::NetworkReachability::NotReachable) {
    // Reached only when the device reports a network. Offline, both service steps are skipped and
    // the routine goes straight on to subscribing and fetching.
    const Holdout::Services::ServiceTask init = phone.cloudServices().InitializeAsync();
    while (!init.IsCompleted()) co_await Holdout::NextFrame{};
    if (init.IsFaulted()) {
      Holdout::Log::Warning("Remote configuration start-up stopped: " + init.error());
      co_return;
    }
    // A session that is already signed in is kept; the anonymous sign-in is for players without
    // one.
    if (!phone.authentication().IsSignedIn()) {
      const Holdout::Services::ServiceTask signIn = phone.authentication().SignInAnonymouslyAsync();
      while (!signIn.IsCompleted()) co_await Holdout::NextFrame{};
      if (signIn.IsFaulted()) {
        Holdout::Log::Warning("Remote configuration start-up stopped: " + signIn.error());
        co_return;
      }
    }
  }
  // Subscribed for as long as this component lives: a duplicate that
  // destroys itself below never hears its own fetch.
  phone.remoteConfig().FetchCompleted.Add(
      [this](const Holdout::Services::ConfigResponse& response) { AdsStatus(response); }, this);
  // Comes after the subscription, so a fetch that completes at once still reaches AdsStatus.
  phone.remoteConfig().FetchConfigs(UserAttributes{}, AppAttributes{});
  // The winner outlives scene loads, which keeps its switches readable in later scenes.
  if (AdInstances::Claim(*this))
    world().DontDestroyOnLoad(gameObject());
  else
    world().Destroy(&gameObject());
}

// The position in the list equals the number in the key: for "Banner_AD_ID" and 3, ids[2] holds
// the value of "Banner_AD_ID(2)". Absent keys keep their slot, so the size is count; a count of 0
// or less gives an empty list.
std::vector<std::string> RemoteConfigManager::GetAdsList(const std::string& identifier, int count) const {
  const Holdout::Services::RuntimeConfig& config =
      world().System<Holdout::Services::PhoneServices>().remoteConfig().appConfig();
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back(config.GetString(identifier + "(" + std::to_string(i) + ")"));
  return ids;
}

void RemoteConfigManager::AdsStatus(const Holdout::Services::ConfigResponse&) {
  const Holdout::Services::RuntimeConfig& config =
      world().System<Holdout::Services::PhoneServices>().remoteConfig().appConfig();
  Holdout::Log::Info(std::string("fatch ") + (config.GetBool("EnableAds") ? "True" : "False"));

  const bool master = config.GetBool("EnableAds");
  const bool enableAdmob = config.GetBool("EnableAdmob");
  const bool enableApplovin = config.GetBool("EnableApplovin");
  const bool threeIds = config.GetBool("Admob3Ids");
  const bool enableAppOpen = config.GetBool("EnableAppOpenAD");

  AdsManager* facade = ads_manager.Get();
  // The facade is optional: its fields are written only when the reference resolves, while the
  // switches of this component are stored either way.
  if (facade) facade->TestAds = config.GetBool("EnableTestAds");

  AppOpenLandScape = config.GetBool("AppOpenLandScape");
  TwoSmallBannerAppLovinAndAdmob = config.GetBool("TwoSmallBannerAppLovinAndAdmob");
  // Key and field names do not always match, here and in several lines below, so renaming a field
  // must leave its key string alone.
  TopLeftSmallBannerAdmob = config.GetBool("TopLeftSmallBannerAdmobAndApplovin");
  TopRightSmallBanner = config.GetBool("TopRightSmallBannerFixedAdmob");
  Play = config.GetBool("Play");
  CharacterSelection = config.GetBool("CharacterSelection");
  ModeSelection = config.GetBool("ModeSelection");
  LevelSelection = config.GetBool("LevelSelection");
  Pause = config.GetBool("Pause");
  Complete = config.GetBool("Complete");
  Failed = config.GetBool("Failed");
  Setting = config.GetBool("Setting");
  InGameInventory = config.GetBool("InGameInventory");
  SmartBanner = config.GetBool("SmartBannerBool");
  SimpleBanner = config.GetBool("SimpleBannerBool");
  BannerPosition = config.GetInt("BannerPositions");
  ReviveAds = config.GetBool("ReviveAds");
  GetCoins = config.GetBool("GetCoinsRewardAds");
  GetPowerup = config.GetBool("GetPowerupRewardAds");
  GetFuelStamina = config.GetBool("GetFuelStaminaRewardAds");
  CharacterCarPurchaseRV = config.GetBool("CharacterCarPurchaseRVRewardAds");
  RewardCheck = config.GetBool("RewardCheckAll");
  interstitialCheck = config.GetBool("interstitialCheckAll");
  BannerCheck = config.GetBool("BannerCheckAll");
  SquareBannerCheck = config.GetBool("SquareBannerCheckAll");

  // A false master leaves the placement switches above at their fetched values, so readers have to
  // test this flag along with them.
  isAdsEnable = master;
  if (facade) facade->isThreeId = threeIds;

  // An object that is not kept is destroyed, not just deactivated, so a later configuration cannot
  // switch it back on. Empty references are skipped.
  const auto setActiveOrDestroy = [this](const Holdout::Ref<Holdout::GameObject>& target, bool keep) {
    Holdout::GameObject* go = target.Get();
    if (!go) return;
    if (keep)
      go->SetActive(true);
    else
      world().Destroy(go);
  };

  // Ends before any ids are copied, since the three objects that would use them are going away.
  if (!master) {
    setActiveOrDestroy(adsManager, false);
    setActiveOrDestroy(ApplovinManager, false);
    setActiveOrDestroy(appOpen, false);
    return;
  }

  Holdout::Log::Info("fatch id" + config.GetString("AppOpen_AD_ID(0)"));
  // Ids per AdMob format: with Admob3Ids set, the keys (0), (1) and (2) are read, otherwise (0)
  // alone. The facade's isThreeId was set from the same flag, so it agrees with the list sizes.
  const int n = threeIds ? 3 : 1;
  if (facade) {
    facade->AdmobBannerId = GetAdsList("Banner_AD_ID", n);
    facade->AdmobSquareBannerId = GetAdsList("Square_Banner_AD_ID", n);
    facade->AdmobInterstitialId = GetAdsList("interstitial_ID", n);
    facade->AdmobRewardedVideoId = GetAdsList("Rewarded_AD_ID", n);
    facade->LeftAdmobBannerId = GetAdsList("LeftBanner_AD_ID", n);
  }
  // Here the index picks the orientation, 0 for landscape and 1 for portrait, so both are read
  // whatever Admob3Ids says.
  if (Holdout::GameObject* go = appOpen.Get())
    if (AppOpenAdManager* manager = go->GetComponent<AppOpenAdManager>()) {
      manager->AD_UNIT_ID_LANDSCAPE = config.GetString("AppOpen_AD_ID(0)");
      manager->AD_UNIT_ID_PORTRAIT = config.GetString("AppOpen_AD_ID(1)");
    }
  if (HomeScreen* applovin = ads_managerApplovin.Get()) {
    applovin->InterstitialAdUnitId = config.GetString("AppLovinInterstitialAdID");
    applovin->BannerAdUnitId = config.GetString("AppLovinBannerAdID");
    applovin->RewardedAdUnitId = config.GetString("AppLovinRewardedAdID");
  }
  // Each object follows its own flag: with EnableAdmob true and EnableApplovin false, adsManager
  // is activated and ApplovinManager destroyed. Keep these calls after the id assignments.
  setActiveOrDestroy(appOpen, enableAppOpen);
  setActiveOrDestroy(adsManager, enableAdmob);
  setActiveOrDestroy(ApplovinManager, enableApplovin);
}

}  // namespace Kestrivane
