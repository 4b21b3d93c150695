/*
 * Forwards a screen's ad requests to the world's AppLovinAndAdmobManager, looked up at each call;
 * without one, a request is dropped silently.
 */
#include "ads/show_ads.h"

#include "ads/app_lovin_and_admob_manager.h"
#include "engine/scene/world.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(ShowAds, "ShowAds", [](auto& c) {
  c.Method("ShowBanner", &ShowAds::ShowBanner);
  c.Method("ShowIntertial", &ShowAds::ShowIntertial);
  c.Method("ShowRewarded", &ShowAds::ShowRewarded);
})

void ShowAds::Start() { ShowBanner(); }

void ShowAds::ShowBanner() {
  if (AppLovinAndAdmobManager* router = AppLovinAndAdmobManager::instance(world())) router->ShowBanner();
}

void ShowAds::ShowIntertial() {
  // Always asks for the Play placement, whichever screen fires it.
  if (AppLovinAndAdmobManager* router = AppLovinAndAdmobManager::instance(world()))
    router->ShowInterstitial(AppLovinAndAdmobManager::InterstitialAdPlacement::Play);
}

void ShowAds::ShowRewarded() {
  AppLovinAndAdmobManager* router = AppLovinAndAdmobManager::instance(world());
  // ShowRewardAd takes no placement, so GetCoins has to be checked here first; the null test must
  // stay on the left of the call.
  if (router && router->RewardChecks(AppLovinAndAdmobManager::RewardedAdPlacement::GetCoins)) router->ShowRewardAd();
}

}  // namespace Kestrivane
