/*
 * Checks the Unity ad units, the gate that freezes the game while the phone is offline, and the
 * reward hub. The ad and gate tests build an AdsWorld, script its simulated phone where needed,
 * call Start with a configuration and then advance time with Settle, Seconds or Frames before
 * reading the log, the recorded calls or the scene objects. Scripts for the phone are set before
 * Start. Reward subscribers are reached through the world, so a count in one test is not touched
 * by another. The reward hub tests need no ads and run on a bare World.
 */
#include <gtest/gtest.h>

#include "ads/banner_ad_unity.h"
#include "ads/interstitial_ad_unity.h"
#include "ads/rewarded_ads_unity.h"
#include "ads_test_support.h"

namespace Kestrivane {
namespace {

using namespace testing_support;
using namespace Holdout::Services;

// Switches off only AppLovin and the app open ad; the other values stay as FullConfig has them.
RemoteConfigDocument AdMobWithUnity() {
  RemoteConfigDocument d = FullConfig();
  d.Set("EnableApplovin", false);
  d.Set("EnableAppOpenAD", false);
  return d;
}

// The units are observed at different points: the interstitial when its load is requested, the
// rewarded ad and the banner once they have loaded.
TEST(UnityAdsTest, InitialisesWithTheFacadesGameAndLoadsItsUnits) {
  AdsWorld w;
  w.Start(AdMobWithUnity());
  w.Settle();
  EXPECT_TRUE(w.log.Contains("Unity Ads initialization complete."));
  EXPECT_EQ(w.phone.unityAds().gameId(), TestSettings()->unityGameId);
  EXPECT_TRUE(w.log.Contains("Loading Ad: Interstitial_Android"));
  EXPECT_TRUE(w.log.Contains("Ad Loaded: Rewarded_Android"));
  EXPECT_TRUE(w.log.Contains("Banner loaded"));
  EXPECT_EQ(w.phone.unityAds().Banner().position(), BannerPosition::BOTTOM_CENTER);
}

TEST(UnityAdsTest, RewardedCompletionRewardsOnlyOurUnitWatchedToTheEnd) {
  struct Case {
    const char* name;
    ShowScript show;
    bool rewarded;
  };
  const Case cases[] = {
      {"completed", ShowScript::Complete(), true},
      {"skipped", ShowScript::Skip(), false},
      {"undetermined", ShowScript::Undetermined(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld w;
    int rewards = 0;
    // The script applies to the next rewarded show, so it is in place well before ShowAd is
    // called.
    w.phone.unityAds().ScriptNextShow(AdFormat::Rewarded, c.show);
    w.Start(AdMobWithUnity());
    w.Settle();
    RewardHandler::OnRewardComplete(w.world).Add([&] { ++rewards; });
    // Start has already caused loads, so the count is taken after Settle and only the difference
    // matters. A completed show must add exactly one load and one reward; a skipped or
    // undetermined one must add neither.
    const std::size_t loads = w.calls().CountCalls("Load", AdNetwork::UnityAds, AdFormat::Rewarded);
    w.ads.unityRewarded->ShowAd();
    w.Seconds(5.0);
    EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
    EXPECT_EQ(w.log.Contains("Unity Ads Rewarded Ad Completed"), c.rewarded);
    EXPECT_EQ(w.calls().CountCalls("Load", AdNetwork::UnityAds, AdFormat::Rewarded), loads + (c.rewarded ? 1 : 0))
        << "reloads only after a completed show";
  }
}

// Calls the listener directly with the same COMPLETED state twice, so the unit name alone decides:
// the interstitial's name leaves the count at 0, the rewarded unit's name takes it to 1.
TEST(UnityAdsTest, ForeignCompletionIsIgnored) {
  AdsWorld w;
  int rewards = 0;
  w.Start(AdMobWithUnity());
  w.Settle();
  RewardHandler::OnRewardComplete(w.world).Add([&] { ++rewards; });
  w.ads.unityRewarded->OnUnityAdsShowComplete("Interstitial_Android", UnityAdsShowCompletionState::COMPLETED);
  EXPECT_EQ(rewards, 0);
  w.ads.unityRewarded->OnUnityAdsShowComplete("Rewarded_Android", UnityAdsShowCompletionState::COMPLETED);
  EXPECT_EQ(rewards, 1);
}

// The failure callbacks are called by hand, and the log must spell out the error's name, such as
// NO_FILL, rather than a number.
TEST(UnityAdsTest, FailuresAreLoggedByName) {
  AdsWorld w;
  w.Start(AdMobWithUnity());
  w.Settle();
  w.ads.unityInterstitial->OnUnityAdsFailedToLoad("Interstitial_Android", UnityAdsLoadError::NO_FILL, "none");
  w.ads.unityRewarded->OnUnityAdsShowFailure("Rewarded_Android", UnityAdsShowError::NOT_READY, "later");
  EXPECT_TRUE(w.log.Contains("Error loading Ad Unit: Interstitial_Android - NO_FILL - none"));
  EXPECT_TRUE(w.log.Contains("Error showing Ad Unit Rewarded_Android: NOT_READY - later"));
}

TEST(NoInternetTest, OfflineFreezesTimeShowsThePanelAndRetryPopsItBack) {
  AdsWorld w;
  // Offline from 3 s to 13 s. The checks fall at 2.9 s, 3.1 s, a little after 10.6 s and a little
  // after 13.6 s. The phone's clock has to keep running while timeScale is 0, or the spell would
  // never end.
  w.phone.reachability().AddOfflineWindow(3.0, 13.0);
  w.Start(AdMobWithUnity());
  w.Seconds(2.9);
  EXPECT_EQ(w.world.time().timeScale, 1.0f);
  EXPECT_FALSE(w.ads.internetPanel->activeSelf());
  w.Seconds(0.2);
  EXPECT_EQ(w.world.time().timeScale, 0.0f);
  EXPECT_TRUE(w.ads.internetPanel->activeSelf());
  EXPECT_TRUE(w.log.Contains("Error. Check internet connection!"));

  w.ads.gate->Retry_Function();
  // Retry while offline shrinks the panel body to nothing and lets it grow back over the following
  // frames; isRetryPressed stays true until the growth is done.
  EXPECT_EQ(w.ads.panelBody->transform().localScale(), Holdout::Vector3::zero());
  EXPECT_TRUE(w.ads.gate->isRetryPressed);
  w.Frames(10);
  // With the gap to full size losing 1/30 a frame, ten frames leave (29/30)^10, about 0.71 of it,
  // so the scale is near 0.29.
  const float grown = w.ads.panelBody->transform().localScale().x;
  EXPECT_GT(grown, 0.0f);
  EXPECT_LT(grown, 1.0f);
  w.Seconds(7.5);  // the remaining gap shrinks by 1/30 a frame
  EXPECT_FALSE(w.ads.gate->isRetryPressed);
  EXPECT_EQ(w.world.time().timeScale, 0.0f) << "still offline";

  w.Seconds(3.0);  // past the offline spell's end at 13 s
  EXPECT_EQ(w.world.time().timeScale, 1.0f);
  EXPECT_FALSE(w.ads.internetPanel->activeSelf());
}

TEST(NoInternetTest, RetryWhileOnlineHidesThePanel) {
  AdsWorld w;
  w.Start(AdMobWithUnity());
  w.Frames(2);
  // The phone never goes offline here, so the panel is opened by hand. Retry must hide it at once,
  // without a frame passing and without starting the growth.
  w.ads.internetPanel->SetActive(true);
  w.ads.gate->Retry_Function();
  EXPECT_FALSE(w.ads.internetPanel->activeSelf());
  EXPECT_FALSE(w.ads.gate->isRetryPressed);
}

// The gate sets timeScale back to 1 when an offline spell ends, but it must not do so on ordinary
// online frames, or it would undo a pause made by other code.
TEST(NoInternetTest, APauseScreensFrozenTimeIsLeftAloneWhileOnline) {
  AdsWorld w;
  w.Start(AdMobWithUnity());
  w.Frames(2);
  w.world.time().timeScale = 0.0f;
  w.Frames(5);
  EXPECT_EQ(w.world.time().timeScale, 0.0f);
}

TEST(NoInternetTest, SecondGateDestroysItself) {
  AdsWorld w;
  w.Start(AdMobWithUnity());
  Holdout::GameObject& second = w.world.CreateGameObject("SecondGate");
  second.AddComponent<NoInternet>();
  // The handle yields null once the object is destroyed, whereas the plain reference would dangle.
  // The frame below gives the destruction time to take effect.
  const Holdout::ObjectRef handle(&second);
  w.Frames(1);
  EXPECT_FALSE(handle.Get());
  EXPECT_EQ(NoInternet::instance(w.world), w.ads.gate.Get());
}

TEST(RewardHandlerTest, GiveRewardRunsEverySubscriberInOrderAndNoneIsFine) {
  Holdout::World world;
  // With no subscriber and no handler object in the world, giving a reward must do nothing.
  RewardHandler::GiveReward(world);
  std::vector<int> order;
  RewardHandler::OnRewardComplete(world).Add([&] { order.push_back(1); });
  RewardHandler::OnRewardComplete(world).Add([&] { order.push_back(2); });
  RewardHandler::GiveReward(world);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// The handler created first stays the instance, and the later one takes its whole game object with
// it, not just its component.
TEST(RewardHandlerTest, SecondHandlerDestroysItsOwnObject) {
  Holdout::World world;
  RewardHandler& first = world.CreateGameObject("First").AddComponent<RewardHandler>();
  Holdout::GameObject& second = world.CreateGameObject("Second");
  second.AddComponent<RewardHandler>();
  const Holdout::ObjectRef handle(&second);
  world.Step(kFrame);
  EXPECT_FALSE(handle.Get());
  EXPECT_EQ(RewardHandler::instance(world), &first);
}

TEST(RewardHandlerTest, ExampleSubscriberHearsRewardsOnlyWhileEnabled) {
  Holdout::World world;
  Holdout::LogCapture log;
  RewardHandler& hub = world.CreateGameObject("Hub").AddComponent<RewardHandler>();
  // Set before the first step, because the subscriber logs this flag as "True" during that step.
  hub.isRewardAvailableCheck = true;
  Holdout::GameObject& go = world.CreateGameObject("Test");
  RewadTest& test = go.AddComponent<RewadTest>();
  world.Step(kFrame);
  EXPECT_TRUE(log.Contains("True"));
  RewardHandler::GiveReward(world);
  EXPECT_EQ(log.CountOf("Ginving rewardsa ########################"), 1u);
  test.SetEnabled(false);
  RewardHandler::GiveReward(world);
  // The count covers the whole capture, so it stays at 1 when the disabled subscriber misses the
  // second reward.
  EXPECT_EQ(log.CountOf("Ginving rewardsa ########################"), 1u);
}

}  // namespace
}  // namespace Kestrivane
