/*
 * Starts Unity Ads when the component starts, using the identifier and test flag copied from the
 * facade, and logs whether initialization succeeded or failed. Without a live facade it does
 * nothing.
 */
#include "ads/ads_initializer.h"

#include "ads/ads_manager.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(AdsInitializer, "AdsInitializer", [](auto& c) {
  c.Field("_androidGameId", &AdsInitializer::_androidGameId);
  c.Field("_iOSGameId", &AdsInitializer::_iOSGameId);
  c.Field("_testMode", &AdsInitializer::_testMode);
})

void AdsInitializer::Start() {
  const AdsManager* facade = AdsManager::instance(world());
  if (!facade) return;
  // These values must be final by now: AdsManager::Start settles them and only activates the Unity
  // object 0.2 s later.
  _iOSGameId = facade->UnityGameID;
  _testMode = facade->TestAds;
  // A configured identifier is kept; an empty one takes the store build's, even while test ads are
  // on.
  if (_androidGameId.empty() && facade->settings) _androidGameId = facade->settings->unityGameId;
  InitializeAds();
}

// The game runs as the Android build; the identifier handed to the network
// is always the facade's, as the shipped game does.
void AdsInitializer::InitializeAds() {
  _gameId = _androidGameId;
  world().System<Holdout::Services::PhoneServices>().unityAds().Initialize(_iOSGameId, _testMode, this);
}

void AdsInitializer::OnInitializationComplete() { Holdout::Log::Info("Unity Ads initialization complete."); }

void AdsInitializer::OnInitializationFailed(Holdout::Services::UnityAdsInitializationError error,
                                            const std::string& message) {
  Holdout::Log::Info(std::string("Unity Ads Initialization Failed: ") + Holdout::Services::ToString(error) + " - " +
                     message);
}

}  // namespace Kestrivane
