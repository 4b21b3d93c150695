#pragma once
// Everything a phone provides to the game, in one place: the three simulated
// ad networks, the app-state notifier, the cloud services with sign-in and
// remote configuration, the reachability timeline and the UTC clock. One pump
// per frame delivers every callback that is due, on the main thread:
//
//   Services::PhoneServices& phone = world.System<Services::PhoneServices>();
//   phone.admob() / phone.applovin() / phone.unityAds() / phone.remoteConfig() …
//
// As a world system it pumps itself after the behaviours' Update of every
// frame, with the world's unscaled time (ads keep running while the game's
// time scale is 0), and takes "now" for every call from that clock. Built
// without a world, the owner calls Pump(unscaledTimeSeconds) itself.
//
// Each frame's pump, in order:
//   1. clock         move the UTC clock on by the unscaled time since the last pump
//   2. reachability  hand the timeline's reachability to the attached Application
//   3. callbacks     run every queued callback that is due (remote-configuration
//                    answers among them, at their simulated moment)
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/world.h"
#include "engine/services/ad_profile.h"
#include "engine/services/advertisement.h"
#include "engine/services/app_state_event_notifier.h"
#include "engine/services/max_sdk.h"
#include "engine/services/mobile_ads.h"
#include "engine/services/remote_config_service.h"
#include "engine/services/service_context.h"

namespace Holdout {
class Application;
}

namespace Holdout::Services {

class PhoneServices : public WorldSystem {
 public:
  // Stand-alone: the owner pumps.
  explicit PhoneServices(const AdNetworkProfiles& profiles = DefaultAdNetworkProfiles());
  // A world system: pumped every frame from the world's update phase.
  explicit PhoneServices(World& world);
  ~PhoneServices() override;
  PhoneServices(const PhoneServices&) = delete;
  PhoneServices& operator=(const PhoneServices&) = delete;

  // Delivers what is due at `unscaledTimeSeconds` (see the phases above).
  // Returns how many callbacks ran.
  std::size_t Pump(double unscaledTimeSeconds);
  void OnUpdate(float dt) override;

  MobileAds& admob() { return admob_; }
  MaxSdk& applovin() { return applovin_; }
  Advertisement& unityAds() { return unityAds_; }
  AppStateEventNotifier& appStateNotifier() { return appState_; }
  CloudServices& cloudServices() { return cloud_; }
  AuthenticationService& authentication() { return auth_; }
  RemoteConfigService& remoteConfig() { return remoteConfig_; }

  ReachabilityTimeline& reachability() { return ctx_.reachability; }
  UtcClock& clock() { return ctx_.clock; }
  CallLog& callLog() { return ctx_.log; }
  CallbackQueue& queue() { return ctx_.queue; }
  ServiceContext& context() { return ctx_; }

  // Every pump hands the timeline's reachability to `app` (null: to none), so
  // the game's reachability query follows the script.
  void AttachApplication(Application* app) { application_ = app; }

  // Replaces every network's profile (and restarts its generator).
  void SetProfiles(const AdNetworkProfiles& profiles);
  // Reads profiles from a file (data/ads/networks.json); on failure nothing
  // changes and `error` says why.
  bool LoadProfiles(const std::string& path, std::string& error);
  // Restarts every network's generator from one seed (a run's --seed); each
  // network derives its own seed from it.
  void Reseed(std::uint64_t seed);

 private:
  ServiceContext ctx_;
  MobileAds admob_;
  MaxSdk applovin_;
  Advertisement unityAds_;
  AppStateEventNotifier appState_;
  CloudServices cloud_;
  AuthenticationService auth_;
  RemoteConfigService remoteConfig_;
  World* world_ = nullptr;
  Application* application_ = nullptr;
  double lastPump_ = 0.0;
};

}  // namespace Holdout::Services
