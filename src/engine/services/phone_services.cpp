/*
 * Builds the simulated ad networks and cloud services on one shared context and drives its clock
 * and callback queue from a single pump. With a world, OnUpdate pumps from its unscaled time;
 * without one, OnUpdate does nothing.
 */
#include "engine/services/phone_services.h"

#include "engine/app/application.h"

namespace Holdout::Services {

PhoneServices::PhoneServices(const AdNetworkProfiles& profiles)
    : admob_(ctx_, profiles.network(AdNetwork::AdMob)),
      applovin_(ctx_, profiles.network(AdNetwork::AppLovin)),
      unityAds_(ctx_, profiles.network(AdNetwork::UnityAds)),
      appState_(ctx_.queue),
      cloud_(ctx_),
      auth_(ctx_, cloud_),
      remoteConfig_(ctx_) {
  remoteConfig_.SetResponseLatency(profiles.remoteConfigLatency);
}

PhoneServices::PhoneServices(World& world) : PhoneServices(DefaultAdNetworkProfiles()) {
  world_ = &world;
  ctx_.queue.SetTimeSource([w = &world] { return w->time().unscaledTime; });
  // Created at 40 s and first pumped at 40.5, the clock advances 0.5 s, not 40.5.
  lastPump_ = world.time().unscaledTime;
}

PhoneServices::~PhoneServices() {
  // Queued callbacks may hold game handlers; none may run from here on.
  ctx_.queue.Clear();
}

std::size_t PhoneServices::Pump(double t) {
  // Needs the old lastPump_, so it comes before the update. Time stepping back moves nothing:
  // pumps at 10, 9 and 11 advance 1 s after the first.
  if (t > lastPump_) ctx_.clock.Advance(t - lastPump_);
  if (t > lastPump_) lastPump_ = t;
  // The pointer is borrowed: detach the application with null before destroying it.
  if (application_) application_->SetInternetReachability(ctx_.reachability.At(lastPump_));
  return ctx_.queue.Pump(t);
}

void PhoneServices::OnUpdate(float) {
  if (world_) Pump(world_->time().unscaledTime);
}

void PhoneServices::SetProfiles(const AdNetworkProfiles& profiles) {
  admob_.SetProfile(profiles.network(AdNetwork::AdMob));
  applovin_.SetProfile(profiles.network(AdNetwork::AppLovin));
  unityAds_.SetProfile(profiles.network(AdNetwork::UnityAds));
  remoteConfig_.SetResponseLatency(profiles.remoteConfigLatency);
}

bool PhoneServices::LoadProfiles(const std::string& path, std::string& error) {
  AdNetworkProfiles profiles;
  // Parsing into a local leaves the active profiles untouched on failure.
  if (!LoadAdNetworkProfiles(path, profiles, error)) return false;
  SetProfiles(profiles);
  return true;
}

void PhoneServices::Reseed(std::uint64_t seed) {
  // Distinct, fixed offsets so the networks never share a sequence.
  admob_.Reseed(seed ^ 0xA0B1C2D3E4F50617ull);
  applovin_.Reseed(seed ^ 0x1726354453627180ull);
  unityAds_.Reseed(seed ^ 0x5A5A5A5A0F0F0F0Full);
  remoteConfig_.Reseed(seed ^ 0x3C3C3C3CC3C3C3C3ull);
}

}  // namespace Holdout::Services
