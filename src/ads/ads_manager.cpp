/*
 * Acts as the single entry point for AdMob and Unity Ads calls in a world. Awake claims the
 * world's one slot, and Start finds the network managers on the child objects, settles the
 * identifiers and schedules AdsInit, which activates those children. The show and hide methods
 * then forward to the managers found in Start. It can also switch the world's audio listeners and
 * report whether an AdMob rewarded ad is ready.
 */
#include "ads/ads_manager.h"

#include "ads/ad_instances.h"
#include "ads/app_lovin_and_admob_manager.h"
#include "ads/banner_ad_unity.h"
#include "ads/google_ad_mob_manager.h"
#include "ads/interstitial_ad_unity.h"
#include "ads/rewarded_ads_unity.h"
#include "engine/audio/audio_listener.h"
#include "engine/scene/world.h"

namespace Kestrivane {

using Holdout::Services::AdFormat;
using Holdout::Services::MobileAds;

HOLDOUT_REGISTER_CLASS(AdsManager, "AdsManager", [](auto& c) {
  c.Field("TestAds", &AdsManager::TestAds);
  c.Field("isThreeId", &AdsManager::isThreeId);
  c.Field("AdmobAppId", &AdsManager::AdmobAppId);
  c.Field("AdmobBannerId", &AdsManager::AdmobBannerId);
  c.Field("LeftAdmobBannerId", &AdsManager::LeftAdmobBannerId);
  c.Field("AdmobSquareBannerId", &AdsManager::AdmobSquareBannerId);
  c.Field("AdmobInterstitialId", &AdsManager::AdmobInterstitialId);
  c.Field("AdmobRewardedVideoId", &AdsManager::AdmobRewardedVideoId);
  c.Field("AdmobInterstitialRewardedId", &AdsManager::AdmobInterstitialRewardedId);
  c.Field("UnityGameID", &AdsManager::UnityGameID);
  c.Field("UnityBannerID", &AdsManager::UnityBannerID);
  c.Field("UnityInterstitialID", &AdsManager::UnityInterstitialID);
  c.Field("UnityRewardedID", &AdsManager::UnityRewardedID);
  c.Field("Admob_Banner_Position", &AdsManager::Admob_Banner_Position);
  c.Field("Unity_Banner_Position", &AdsManager::Unity_Banner_Position);
  c.Field("Admob_Banner_Simple", &AdsManager::Admob_Banner_Simple);
  c.Field("Admob_Banner_Smart", &AdsManager::Admob_Banner_Smart);
  c.Field("GoogleAds", &AdsManager::GoogleAds);
  c.Field("UnityAds", &AdsManager::UnityAds);
  c.Field("settings", &AdsManager::settings);
  c.Method("AdsInit", &AdsManager::AdsInit);
  c.Method("Show_AdMob_Banner", &AdsManager::Show_AdMob_Banner);
  c.Method("Hide_AdMob_Banner", &AdsManager::Hide_AdMob_Banner);
  c.Method("Show_AdMob_Interstitial", &AdsManager::Show_AdMob_Interstitial);
  c.Method("Show_AdMob_Rewarded", &AdsManager::Show_AdMob_Rewarded);
})

AdsManager* AdsManager::instance(const Holdout::World& world) { return AdInstances::Get<AdsManager>(world); }

// A second facade destroys its own object and returns before being marked to survive scene
// changes, so the first live one stays the instance.
void AdsManager::Awake() {
  if (!AdInstances::Claim(*this)) {
    world().Destroy(&gameObject());
    return;
  }
  world().DontDestroyOnLoad(gameObject());
}

void AdsManager::Start() {
  if (AppLovinAndAdmobManager* router = AppLovinAndAdmobManager::instance(world())) router->admobCheck = true;

  // The managers are looked up before AdsInit activates their objects, and the references are kept
  // for the forwarding methods below.
  if (Holdout::GameObject* google = GoogleAds.Get())
    Google_Ads_Manager = google->GetComponent<GoogleAdMobManager>();
  if (Holdout::GameObject* unity = UnityAds.Get()) {
    Unity_Banner_Manager = unity->GetComponent<BannerAdUnity>();
    Unity_Interstitial_Manager = unity->GetComponent<InterstitialAdUnity>();
    Unity_Rewarded_Manager = unity->GetComponent<RewardedAdsUnity>();
  }

  if (TestAds) {
    // Only the first identifier of each list becomes the test unit; the
    // others keep the configured ones.
    const auto setFirst = [](std::vector<std::string>& list, AdFormat format) {
      // An empty list gains the test unit as its only entry, while a list of three keeps its
      // second and third.
      if (list.empty())
        list.emplace_back(MobileAds::TestUnitId(format));
      else
        list[0] = MobileAds::TestUnitId(format);
    };
    setFirst(AdmobBannerId, AdFormat::Banner);
    setFirst(LeftAdmobBannerId, AdFormat::Banner);
    setFirst(AdmobSquareBannerId, AdFormat::Banner);
    setFirst(AdmobInterstitialId, AdFormat::Interstitial);
    setFirst(AdmobRewardedVideoId, AdFormat::Rewarded);
    AdmobInterstitialRewardedId = MobileAds::TestUnitId(AdFormat::RewardedInterstitial);
    // Test mode replaces configured values outright, whereas the branch below only fills empty
    // ones: a UnityGameID of "123" is lost here but kept there.
    if (settings) {
      AdmobAppId = settings->admobAppId;
      UnityGameID = settings->unityTestGameId;
    }
    // The placements are replaced even without a settings object, unlike the game identifier
    // above.
    UnityBannerID = "Banner_iOS";
    UnityInterstitialID = "Interstitial_iOS";
    UnityRewardedID = "Rewarded_iOS";
  } else if (settings) {
    if (AdmobAppId.empty()) AdmobAppId = settings->admobAppId;
    if (UnityGameID.empty()) UnityGameID = settings->unityGameId;
  }

  // The children must wake after the identifiers are final, because AdsInitializer::Start copies
  // UnityGameID and TestAds once and would not see a later change.
  Invoke([this] { AdsInit(); }, 0.2f);
}

// A child reference that is not set is skipped, so either network can be left out without
// affecting the other.
void AdsManager::AdsInit() {
  if (Holdout::GameObject* google = GoogleAds.Get()) google->SetActive(true);
  if (Holdout::GameObject* unity = UnityAds.Get()) unity->SetActive(true);
}

// Has no effect before Start has found the AdMob manager, or if there is none. The other
// forwarding methods follow the same rule with their own manager, so callers need no null checks
// but also get no sign that nothing was shown.
void AdsManager::Show_AdMob_Banner() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->ShowBannerAdmob();
}
void AdsManager::Hide_AdMob_Banner() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->HideBannerAdmob();
}
void AdsManager::Destroy_AdMob_Banner() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->DestroyBannerAdAdmob();
}
void AdsManager::Show_Admob_LeftBanner() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->ShowLeftBanner();
}
void AdsManager::Hide_Admob_LeftBanner() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->HideLeftBanner();
}
void AdsManager::Show_AdMob_RectangleBanner() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) {
    // The rectangle is requested anew on each show, and before it is shown; the other show methods
    // here make a single call.
    m->RequestRectangleAd();
    m->ShowRectangleBannerAdmob();
  }
}
void AdsManager::Hide_AdMob_RectangleBanner() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->HideRectangleAdmob();
}
void AdsManager::HideBothBanner() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->HideBothSquareAndBanner();
}
void AdsManager::Show_AdMob_Interstitial() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->ShowInterstitialAd();
}
void AdsManager::Show_AdMob_Rewarded() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->ShowRewardedAd();
}
void AdsManager::Show_AdMob_Interstitial_Rewarded() {
  if (GoogleAdMobManager* m = Google_Ads_Manager.Get()) m->ShowRewardedInterstitialAd();
}

void AdsManager::Show_Unity_Banner() {
  if (BannerAdUnity* u = Unity_Banner_Manager.Get()) u->ShowBannerAd();
}
void AdsManager::Hide_Unity_Banner() {
  if (BannerAdUnity* u = Unity_Banner_Manager.Get()) u->HideBannerAd();
}
void AdsManager::Show_Unity_Interstitial() {
  if (InterstitialAdUnity* u = Unity_Interstitial_Manager.Get()) u->ShowAd();
}
void AdsManager::Show_Unity_Rewarded() {
  if (RewardedAdsUnity* u = Unity_Rewarded_Manager.Get()) u->ShowAd();
}

void AdsManager::DisableListners() { SetListeners(false); }
void AdsManager::EnableListners() { SetListeners(true); }

// Earlier states are not remembered: a listener that was already off before DisableListners is
// switched on by EnableListners along with the rest.
void AdsManager::SetListeners(bool on) {
  for (Holdout::AudioListener* listener : world().FindObjectsOfType<Holdout::AudioListener>(true))
    listener->SetEnabled(on);
}

// True only when the AdMob manager exists, holds a rewarded ad and that ad can be shown. The ad is
// tested before CanShowAd is called on it, so that order must stay. Unity's rewarded ad is not
// considered, so false does not mean that Show_Unity_Rewarded has nothing to show.
bool AdsManager::rewardCheck() const {
  const GoogleAdMobManager* m = Google_Ads_Manager.Get();
  return m && m->rewardedAd && m->rewardedAd.CanShowAd();
}

}  // namespace Kestrivane
