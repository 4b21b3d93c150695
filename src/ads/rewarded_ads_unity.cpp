/*
 * Loads and shows the Unity Ads rewarded placement and turns a show watched to the end into a
 * reward. The placement id is read from AdsManager at each call. Start requests the first ad;
 * after that, the completion callback records the reward, tells the subscribers and requests the
 * next ad. The failure callbacks only log, so after a failure a new ad needs another call to
 * LoadAd.
 */
#include "ads/rewarded_ads_unity.h"

#include "ads/ads_manager.h"
#include "ads/ads_stats.h"
#include "ads/reward_handler.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"

namespace Kestrivane {

using namespace Holdout::Services;

namespace {
// Empty when AdsManager::instance returns null.
std::string UnitId(const Holdout::World& world) {
  const AdsManager* facade = AdsManager::instance(world);
  return facade ? facade->UnityRewardedID : std::string();
}
}  // namespace

HOLDOUT_REGISTER_CLASS(RewardedAdsUnity, "RewardedAdsUnity", [](auto& c) {
  c.Method("LoadAd", &RewardedAdsUnity::LoadAd);
  c.Method("ShowAd", &RewardedAdsUnity::ShowAd);
})

void RewardedAdsUnity::Start() { LoadAd(); }

void RewardedAdsUnity::LoadAd() {
  const std::string unit = UnitId(world());
  Holdout::Log::Info("Loading Ad: " + unit);
  world().System<PhoneServices>().unityAds().Load(unit, this);
}

// Requests no follow-up ad, unlike the interstitial; that waits for OnUnityAdsShowComplete.
void RewardedAdsUnity::ShowAd() { world().System<PhoneServices>().unityAds().Show(UnitId(world()), this); }

void RewardedAdsUnity::OnUnityAdsAdLoaded(const std::string& placementId) {
  Holdout::Log::Info("Ad Loaded: " + placementId);
}

void RewardedAdsUnity::OnUnityAdsFailedToLoad(const std::string& placementId, UnityAdsLoadError error,
                                              const std::string& message) {
  Holdout::Log::Info("Error loading Ad Unit " + placementId + ": " + ToString(error) + " - " + message);
}

void RewardedAdsUnity::OnUnityAdsShowFailure(const std::string& placementId, UnityAdsShowError error,
                                             const std::string& message) {
  Holdout::Log::Info("Error showing Ad Unit " + placementId + ": " + ToString(error) + " - " + message);
}

void RewardedAdsUnity::OnUnityAdsShowStart(const std::string&) {}
void RewardedAdsUnity::OnUnityAdsShowClick(const std::string&) {}

// Only a show of our own unit watched to the end earns the reward; a skipped
// or undetermined ending gives nothing and loads nothing.
void RewardedAdsUnity::OnUnityAdsShowComplete(const std::string& placementId, UnityAdsShowCompletionState state) {
  // The id is looked up again here, so it must still be the one the show was started with for the
  // reward to count.
  if (placementId != UnitId(world()) || state != UnityAdsShowCompletionState::COMPLETED) return;
  Holdout::Log::Info("Unity Ads Rewarded Ad Completed");
  // Recorded before the subscribers run, so the statistics call does not depend on what they do.
  AdsStats::RecordReward(world(), AdNetwork::UnityAds, AdFormat::Rewarded);
  RewardHandler::GiveReward(world());
  LoadAd();
}

}  // namespace Kestrivane
