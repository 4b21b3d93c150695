/*
 * Requests and shows the Unity Ads interstitial whose placement id sits in the world's AdsManager.
 * The id is looked up again for each load and each show, so a value written to the facade later
 * takes effect from the next call. Start makes the first load, and ShowAd requests the next one
 * itself. The object passes itself as listener for both, but its callbacks do no more than log
 * failures.
 */
#include "ads/interstitial_ad_unity.h"

#include "ads/ads_manager.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"

namespace Kestrivane {

using namespace Holdout::Services;

namespace {
// Empty when AdsManager::instance returns null; LoadAd and ShowAd pass that empty id on unchanged.
std::string UnitId(const Holdout::World& world) {
  const AdsManager* facade = AdsManager::instance(world);
  return facade ? facade->UnityInterstitialID : std::string();
}
}  // namespace

HOLDOUT_REGISTER_CLASS(InterstitialAdUnity, "InterstitialAdUnity", [](auto& c) {
  c.Method("LoadAd", &InterstitialAdUnity::LoadAd);
  c.Method("ShowAd", &InterstitialAdUnity::ShowAd);
})

void InterstitialAdUnity::Start() { LoadAd(); }

void InterstitialAdUnity::LoadAd() {
  const std::string unit = UnitId(world());
  Holdout::Log::Info("Loading Ad: " + unit);
  world().System<PhoneServices>().unityAds().Load(unit, this);
}

void InterstitialAdUnity::ShowAd() {
  const std::string unit = UnitId(world());
  Holdout::Log::Info("Showing Ad: " + unit);
  world().System<PhoneServices>().unityAds().Show(unit, this);
  // Requested here because the completion callback below is empty and starts no load.
  LoadAd();
}

void InterstitialAdUnity::OnUnityAdsAdLoaded(const std::string&) {}

// A failed load is logged and not retried; the next attempt comes with the next ShowAd or an
// outside call to LoadAd.
void InterstitialAdUnity::OnUnityAdsFailedToLoad(const std::string& placementId, UnityAdsLoadError error,
                                                 const std::string& message) {
  Holdout::Log::Info("Error loading Ad Unit: " + placementId + " - " + ToString(error) + " - " + message);
}

void InterstitialAdUnity::OnUnityAdsShowFailure(const std::string& placementId, UnityAdsShowError error,
                                                const std::string& message) {
  Holdout::Log::Info("Error showing Ad Unit " + placementId + ": " + ToString(error) + " - " + message);
}

void InterstitialAdUnity::OnUnityAdsShowStart(const std::string&) {}
void InterstitialAdUnity::OnUnityAdsShowClick(const std::string&) {}
void InterstitialAdUnity::OnUnityAdsShowComplete(const std::string&, UnityAdsShowCompletionState) {}

}  // namespace Kestrivane
