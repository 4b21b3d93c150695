#pragma once
// The ad facade: the AdMob identifier lists and network settings every ad
// component reads, and the forwarding operations through which the router
// reaches the AdMob manager (child `GoogleAds`) and the Unity Ads units
// (child `UnityAds`).
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_settings.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/services/advertisement.h"
#include "engine/services/mobile_ads.h"

namespace Kestrivane {

class GoogleAdMobManager;
class BannerAdUnity;
class InterstitialAdUnity;
class RewardedAdsUnity;

class AdsManager : public Holdout::Behaviour {
  HOLDOUT_CLASS(AdsManager, Holdout::Behaviour)
 public:
  // Declared for the game; the router's enumeration of the same name is the one used.
  enum class RewardedAdPlacement { ReviveAds = 0, GetCoins = 1, GetPowerup = 2, GetFuelStamina = 3, CharacterCarPurchaseRV = 4 };

  bool TestAds = false;  // Testing Ads
  bool isThreeId = false;

  // AdMob IDs
  std::string AdmobAppId;
  std::vector<std::string> AdmobBannerId;
  std::vector<std::string> LeftAdmobBannerId;
  std::vector<std::string> AdmobSquareBannerId;
  std::vector<std::string> AdmobInterstitialId;
  std::vector<std::string> AdmobRewardedVideoId;
  std::string AdmobInterstitialRewardedId;

  // Unity Ad ID
  std::string UnityGameID;
  std::string UnityBannerID;
  std::string UnityInterstitialID;
  std::string UnityRewardedID;

  // Banner Ads Position
  Holdout::Services::AdPosition Admob_Banner_Position = Holdout::Services::AdPosition::Bottom;
  Holdout::Services::BannerPosition Unity_Banner_Position = Holdout::Services::BannerPosition::BOTTOM_CENTER;
  // Banner Ads Size
  bool Admob_Banner_Simple = false;
  bool Admob_Banner_Smart = false;

  // Scripts Reff
  Holdout::Ref<Holdout::GameObject> GoogleAds;
  Holdout::Ref<Holdout::GameObject> UnityAds;

  // The network settings file (SDK key, application and game identifiers).
  std::shared_ptr<AdSettings> settings;

  // Resolved when the facade starts.
  Holdout::Ref<GoogleAdMobManager> Google_Ads_Manager;
  Holdout::Ref<BannerAdUnity> Unity_Banner_Manager;
  Holdout::Ref<InterstitialAdUnity> Unity_Interstitial_Manager;
  Holdout::Ref<RewardedAdsUnity> Unity_Rewarded_Manager;

  static AdsManager* instance(const Holdout::World& world);

  void Awake() override;
  void Start() override;

  // Activates the AdMob and Unity Ads children.
  void AdsInit();

  void Show_AdMob_Banner();
  void Hide_AdMob_Banner();
  void Destroy_AdMob_Banner();
  void Show_Admob_LeftBanner();
  void Hide_Admob_LeftBanner();
  void Show_AdMob_RectangleBanner();
  void Hide_AdMob_RectangleBanner();
  void HideBothBanner();
  void Show_AdMob_Interstitial();
  void Show_AdMob_Rewarded();
  void Show_AdMob_Interstitial_Rewarded();

  void Show_Unity_Banner();
  void Hide_Unity_Banner();
  void Show_Unity_Interstitial();
  void Show_Unity_Rewarded();

  void OnInterstialOpening() { DisableListners(); }
  void OnInterstialClosed() { EnableListners(); }
  void DisableListners();
  void EnableListners();

  // Whether the AdMob rewarded ad can be shown.
  bool rewardCheck() const;

 private:
  void SetListeners(bool on);
};

}  // namespace Kestrivane
