#pragma once
// Fetches the remote configuration once at start-up and turns it into the
// switches every ad decision consults; decides which ad objects of the scene
// survive (the facade with the AdMob manager, the AppLovin adapter, the
// app-open manager) and activates those, so their own start-up runs only once
// the configuration is applied.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/services/remote_config_service.h"

namespace Kestrivane {

class AdsManager;
class HomeScreen;

// The attribute records passed to the fetch; they carry nothing.
struct UserAttributes {};
struct AppAttributes {};

class RemoteConfigManager : public Holdout::Behaviour {
  HOLDOUT_CLASS(RemoteConfigManager, Holdout::Behaviour)
 public:
  // Editor references.
  Holdout::Ref<Holdout::GameObject> adsManager;       // the facade and AdMob manager
  Holdout::Ref<Holdout::GameObject> ApplovinManager;  // the AppLovin adapter
  Holdout::Ref<Holdout::GameObject> appOpen;          // the app-open manager
  Holdout::Ref<AdsManager> ads_manager;
  Holdout::Ref<HomeScreen> ads_managerApplovin;

  bool isAdsEnable = false;  // master switch

  // Interstitial allowed at that placement.
  bool Play = false, CharacterSelection = false, ModeSelection = false, LevelSelection = false, Pause = false,
       Complete = false, Failed = false, Setting = false, InGameInventory = false;
  // Rewarded ad allowed at that placement.
  bool ReviveAds = false, GetCoins = false, GetPowerup = false, GetFuelStamina = false,
       CharacterCarPurchaseRV = false;
  // Format allowed at all.
  bool interstitialCheck = false, RewardCheck = false, BannerCheck = false, SquareBannerCheck = false;
  // AdMob banner size choice.
  bool SimpleBanner = false, SmartBanner = false;
  // Small-banner layout.
  bool TwoSmallBannerAppLovinAndAdmob = false, TopLeftSmallBannerAdmob = false, TopRightSmallBanner = false;
  bool AppOpenLandScape = false;  // show the landscape app-open ad instead of the portrait one

  std::int32_t BannerPosition = 0;  // AdMob banner anchor code

  static RemoteConfigManager* instance(const Holdout::World& world);

  void Awake() override;

  // The fetch-completed handler; the response is not inspected.
  void AdsStatus(const Holdout::Services::ConfigResponse& response);

  // The string keys "<identifier>(0)" … "<identifier>(count-1)" of the
  // configuration, "" for absent ones.
  std::vector<std::string> GetAdsList(const std::string& identifier, int count) const;

 private:
  Holdout::Routine StartUp();
};

}  // namespace Kestrivane
