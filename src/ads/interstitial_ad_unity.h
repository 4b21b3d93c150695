/*
 * Declares a component that acts as its own listener for Unity Ads loads and shows, so results
 * come back to the object that made the request.
 */
#pragma once
// The Unity Ads interstitial: AdMob's fallback when it has none ready.
#include <string>

#include "engine/scene/component.h"
#include "engine/services/advertisement.h"

namespace Kestrivane {

// Deriving from both listener interfaces is what lets LoadAd and ShowAd hand over this as the
// callback target.
class InterstitialAdUnity : public Holdout::Behaviour,
                            public Holdout::Services::IUnityAdsLoadListener,
                            public Holdout::Services::IUnityAdsShowListener {
  HOLDOUT_CLASS(InterstitialAdUnity, Holdout::Behaviour)
 public:
  void Start() override;
  void LoadAd();
  // Shows the current ad and also requests the following one, so callers need no LoadAd of their
  // own.
  void ShowAd();

  void OnUnityAdsAdLoaded(const std::string& placementId) override;
  void OnUnityAdsFailedToLoad(const std::string& placementId, Holdout::Services::UnityAdsLoadError error,
                              const std::string& message) override;
  void OnUnityAdsShowFailure(const std::string& placementId, Holdout::Services::UnityAdsShowError error,
                             const std::string& message) override;
  void OnUnityAdsShowStart(const std::string& placementId) override;
  void OnUnityAdsShowClick(const std::string& placementId) override;
  // The state is ignored, so skipped and completed shows are treated alike.
  void OnUnityAdsShowComplete(const std::string& placementId,
                              Holdout::Services::UnityAdsShowCompletionState state) override;
};

}  // namespace Kestrivane
