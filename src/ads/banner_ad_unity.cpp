/*
 * Drives the Unity Ads banner with the unit id and position set on the AdsManager facade. Start
 * applies the position and requests a first load, and each show is followed by another load. The
 * component keeps no record of whether a banner is loaded or visible; that is left to the
 * service's banner object.
 */
#include "ads/banner_ad_unity.h"

#include "ads/ads_manager.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"

namespace Kestrivane {

using namespace Holdout::Services;

namespace {
UnityBanner& Banner(Holdout::World& world) { return world.System<PhoneServices>().unityAds().Banner(); }
// The id is read from the facade at each load and show, so a changed UnityBannerID takes effect on
// the next call; without a facade the id is empty.
std::string BannerId(const Holdout::World& world) {
  const AdsManager* facade = AdsManager::instance(world);
  return facade ? facade->UnityBannerID : std::string();
}
}  // namespace

HOLDOUT_REGISTER_CLASS(BannerAdUnity, "BannerAdUnity", [](auto& c) {
  c.Field("_bannerPosition", &BannerAdUnity::_bannerPosition);
  c.Method("LoadBanner", &BannerAdUnity::LoadBanner);
  c.Method("ShowBannerAd", &BannerAdUnity::ShowBannerAd);
  c.Method("HideBannerAd", &BannerAdUnity::HideBannerAd);
})

void BannerAdUnity::Start() {
  // The position is set before the first load. With no facade it is left as it is, and the load is
  // still requested.
  if (const AdsManager* facade = AdsManager::instance(world())) Banner(world()).SetPosition(facade->Unity_Banner_Position);
  LoadBanner();
}

void BannerAdUnity::LoadBanner() {
  BannerLoadOptions options;
  options.loadCallback = [] { Holdout::Log::Info("Banner loaded"); };
  options.errorCallback = [](const std::string& message) { Holdout::Log::Info("Banner Error: " + message); };
  options.owner = this;
  Banner(world()).Load(BannerId(world()), std::move(options));
}

void BannerAdUnity::ShowBannerAd() {
  BannerOptions options;
  options.clickCallback = [] {};
  options.hideCallback = [] {};
  options.showCallback = [] {};
  options.owner = this;
  Banner(world()).Show(BannerId(world()), std::move(options));
  LoadBanner();
}

void BannerAdUnity::HideBannerAd() { Banner(world()).Hide(false); }

// Moves the banner without writing to the facade, whose Unity_Banner_Position keeps its old value.
void BannerAdUnity::ChangePosition(BannerPosition anchor) { Banner(world()).SetPosition(anchor); }

}  // namespace Kestrivane
