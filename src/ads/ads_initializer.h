/*
 * The component is also the network's initialization listener, so the outcome comes back to the
 * same object.
 */
#pragma once
// Initialises the Unity Ads network with the facade's game identifier.
#include <string>

#include "engine/scene/component.h"
#include "engine/services/advertisement.h"

namespace Kestrivane {

class AdsInitializer : public Holdout::Behaviour, public Holdout::Services::IUnityAdsInitializationListener {
  HOLDOUT_CLASS(AdsInitializer, Holdout::Behaviour)
 public:
  std::string _androidGameId;
  // This and _testMode are overwritten from the facade in Start, so configured values last only
  // when there is no facade.
  std::string _iOSGameId;
  bool _testMode = true;
  std::string _gameId;

  void Start() override;
  void InitializeAds();

  void OnInitializationComplete() override;
  void OnInitializationFailed(Holdout::Services::UnityAdsInitializationError error,
                              const std::string& message) override;
};

}  // namespace Kestrivane
