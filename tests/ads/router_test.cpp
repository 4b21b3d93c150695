/*
 * Checks which network answers an ad request, given the networks that run, the format and
 * placement switches and the ads that are ready. Networks builds the configuration for a pair of
 * networks; the tests then call the router directly or through ShowAds and the UI manager, whose
 * requests take the same route. With both networks on, an interstitial goes to AppLovin, and AdMob
 * serves when it runs alone. The last tests cover the AppLovin adapter underneath: its retry
 * waits, its reward and the hand-over of a failed banner.
 */
#include "ads/app_lovin_and_admob_manager.h"

#include <gtest/gtest.h>

#include "ads/show_ads.h"
#include "ads_test_support.h"
#include "ui/generic_ui_manager.h"

namespace Kestrivane {
namespace {

using namespace testing_support;
using namespace Holdout::Services;
using Placement = AppLovinAndAdmobManager::InterstitialAdPlacement;
using Rewarded = AppLovinAndAdmobManager::RewardedAdPlacement;

// App-open and square banners are off so that their calls stay out of the way. The other formats
// and placements remain on, and a test turns off just the key it is about.
RemoteConfigDocument Networks(bool admob, bool applovin) {
  RemoteConfigDocument d = FullConfig();
  d.Set("EnableAdmob", admob);
  d.Set("EnableApplovin", applovin);
  d.Set("EnableAppOpenAD", false);
  d.Set("SquareBannerCheckAll", false);
  return d;
}

TEST(RouterTest, RewardChecksFollowTheSwitchesAndTheRunningNetworks) {
  struct Case {
    const char* name;
    bool admob, applovin;
    const char* offKey;    // a switch turned off, or null
    bool admobReady, maxReady;
    bool expected;
  };
  // The first two rows show that a switch beats readiness: both networks have an ad and the answer
  // is still no. With both running, one ready network is enough, whichever it is.
  const Case cases[] = {
      {"format switch off", true, true, "RewardCheckAll", true, true, false},
      {"placement switch off", true, true, "GetCoinsRewardAds", true, true, false},
      {"both, AdMob ready", true, true, nullptr, true, false, true},
      {"both, AdMob not ready: AppLovin decides yes", true, true, nullptr, false, true, true},
      {"both, neither ready", true, true, nullptr, false, false, false},
      {"AppLovin only", false, true, nullptr, false, true, true},
      {"AdMob only, not ready", true, false, nullptr, false, false, false},
      {"AdMob only, ready", true, false, nullptr, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld w;
    RemoteConfigDocument doc = Networks(c.admob, c.applovin);
    if (c.offKey) doc.Set(c.offKey, false);
    // One failure for each of the three rewarded identifiers, so trying the whole list would still
    // leave AdMob without an ad.
    if (!c.admobReady)
      for (int i = 0; i < 3; ++i) w.phone.admob().ScriptNextLoad(AdFormat::Rewarded, LoadScript::Fail({3, "No fill."}));
    if (!c.maxReady)
      for (int i = 0; i < 3; ++i)
        w.phone.applovin().ScriptNextLoad(AdFormat::Rewarded,
                                          LoadScript::Fail({static_cast<int>(MaxErrorCode::NoFill), "No Fill"}));
    w.Start(doc);
    w.Settle();
    EXPECT_EQ(w.ads.router->RewardChecks(Rewarded::GetCoins), c.expected);
  }
}

TEST(RouterTest, RewardChecksWithNoNetworkLogsEnable) {
  AdsWorld w;
  w.Start(Networks(false, false));
  w.Settle();
  EXPECT_FALSE(w.ads.router->RewardChecks(Rewarded::ReviveAds));
  EXPECT_TRUE(w.log.Contains("Enable"));
  EXPECT_FALSE(w.ads.router->RewardChecks(static_cast<Rewarded>(9)));
}

TEST(RouterTest, InterstitialGoesToAppLovinFirstAndModeSelectionSaysSo) {
  AdsWorld w;
  w.Start(Networks(true, true));
  w.Settle();
  w.ads.router->ShowInterstitial(Placement::ModeSelection);
  EXPECT_TRUE(w.log.Contains("i am interstitial mode"));
  // AppLovin shows are recorded as "ShowInterstitial" and AdMob shows as "Show" with a format,
  // hence the two different queries.
  EXPECT_EQ(w.calls().CountCalls("ShowInterstitial", AdNetwork::AppLovin), 1u);
  EXPECT_EQ(w.calls().CountCalls("Show", AdNetwork::AdMob, AdFormat::Interstitial), 0u);
}

TEST(RouterTest, InterstitialSwitchesGateEveryPlacement) {
  AdsWorld w;
  RemoteConfigDocument doc = Networks(true, false);
  doc.Set("Pause", false);
  w.Start(doc);
  w.Settle();
  w.ads.router->ShowInterstitial(Placement::Pause);
  // An unknown placement has no switch that could let it through, so nothing is shown although the
  // network is running.
  w.ads.router->ShowInterstitial(static_cast<Placement>(42));
  EXPECT_EQ(w.calls().CountCalls("Show", AdNetwork::AdMob, AdFormat::Interstitial), 0u);
  // The same network and format now show an ad, which proves that the zero above came from the
  // placements.
  w.ads.router->ShowInterstitial(Placement::Failed);
  EXPECT_EQ(w.calls().CountCalls("Show", AdNetwork::AdMob, AdFormat::Interstitial), 1u);
  w.rc().interstitialCheck = false;
  w.ads.router->ShowInterstitial(Placement::Failed);
  EXPECT_EQ(w.calls().CountCalls("Show", AdNetwork::AdMob, AdFormat::Interstitial), 1u);
}

TEST(RouterTest, NoNetworkLogsBeforeThePlacementSwitchIsConsulted) {
  AdsWorld w;
  RemoteConfigDocument doc = Networks(false, false);
  doc.Set("Pause", false);
  w.Start(doc);
  w.Settle();
  w.ads.router->ShowInterstitial(Placement::Pause);
  // Pause is switched off and would have ended the request silently if it had been checked first.
  // The one logged line shows that the networks are checked before the placement.
  EXPECT_EQ(w.log.CountOf("Please Enable ads From Remote Config "), 1u);
}

TEST(RouterTest, SecondAdMobBannerShowsOneAndAHalfSecondsAfterShowBanner) {
  AdsWorld w;
  RemoteConfigDocument doc = Networks(true, true);
  doc.Set("TwoSmallBannerAppLovinAndAdmob", true);
  doc.Set("TopRightSmallBannerFixedAdmob", true);
  doc.Set("TopLeftSmallBannerAdmobAndApplovin", true);
  w.Start(doc);
  w.Settle();
  // Without a loaded ad the last check could fail for a reason that has nothing to do with the
  // delay.
  ASSERT_TRUE(w.ads.admob->leftBannerView.IsLoaded());
  w.ads.router->ShowBanner();
  EXPECT_TRUE(w.log.Contains("LeftBanner"));
  EXPECT_TRUE(w.log.Contains("LeftBannerApplovin"));
  EXPECT_TRUE(w.phone.applovin().IsBannerShowing(kMaxBanner) ||
              w.calls().CountCalls("ShowBanner", AdNetwork::AppLovin) == 1u);
  // At 1.4 s the 1.5 s delay has not run out; the 0.2 s further on bring the total to 1.6 s, just
  // past it.
  w.Seconds(1.4);
  EXPECT_FALSE(w.ads.admob->leftBannerView.IsVisible());
  w.Seconds(0.2);
  EXPECT_TRUE(w.ads.admob->leftBannerView.IsShowingAd());
}

TEST(RouterTest, SingleBannerGoesToAdMobWhenAppLovinIsOff) {
  AdsWorld w;
  w.Start(Networks(true, false));
  w.Settle();
  w.ads.router->ShowBanner();
  EXPECT_TRUE(w.ads.admob->bannerView.IsShowingAd());
  w.rc().BannerCheck = false;
  // The banner is still up from the first call. Unless it is hidden first, the check below could
  // not tell whether the second ShowBanner was refused.
  w.ads.admob->HideBannerAdmob();
  w.ads.router->ShowBanner();
  EXPECT_FALSE(w.ads.admob->bannerView.IsVisible());
}

TEST(RouterTest, ShowAdsOffersTheCoinsRewardOnlyWhenItMayBeShown) {
  AdsWorld w;
  int rewards = 0;
  w.Start(Networks(true, false));
  w.Settle();
  RewardHandler::OnRewardComplete(w.world).Add([&] { ++rewards; });
  Holdout::GameObject& screen = w.world.CreateGameObject("Screen");
  ShowAds& show = screen.AddComponent<ShowAds>();
  w.Frames(1);
  EXPECT_TRUE(w.ads.admob->bannerView.IsShowingAd()) << "a banner when the screen starts";
  // Only the placement switch changes; the rewarded ad itself stays loaded. The reward that
  // arrives once the switch is back on shows that the earlier zero was not due to a missing ad.
  w.rc().GetCoins = false;
  show.ShowRewarded();
  w.Seconds(5.0);
  EXPECT_EQ(rewards, 0);
  w.rc().GetCoins = true;
  show.ShowRewarded();
  w.Seconds(5.0);
  EXPECT_EQ(rewards, 1);
}

TEST(RouterTest, TheUiManagersRequestsReachTheRouter) {
  AdsWorld w;
  w.Start(Networks(true, false));
  w.Settle();
  // Both sides are compared as the interface type, because the address of a base class within an
  // object may differ from that of the object.
  ASSERT_EQ(UiAdHooks::Find(w.world), static_cast<IUiAdRouter*>(w.ads.router.Get()));
  Holdout::GameObject& go = w.world.CreateGameObject("UiManager");
  GenericUiManager& ui = go.AddComponent<GenericUiManager>();
  w.Frames(1);
  EXPECT_TRUE(w.ads.admob->bannerView.IsShowingAd()) << "ShowBanner at the manager's start";
  // The panel is registered for the Pause state before that state is activated below.
  ui.AddPanelOnRuntime(AllScreenSpaceUiState::Pause, w.world.CreateGameObject("PausePanel"));
  ui.SetActiveScreenSpace(AllScreenSpaceUiState::Pause, true, false, true, false, "");
  // AdMob hands an interstitial request to Unity when it has none loaded, so the two counts are
  // added: one show in total, from either network.
  EXPECT_EQ(w.calls().CountCalls("Show", AdNetwork::UnityAds, AdFormat::Interstitial) +
                w.calls().CountCalls("Show", AdNetwork::AdMob, AdFormat::Interstitial),
            1u)
      << "the Play interstitial, through the router";
}

TEST(RouterTest, SecondRouterDestroysItselfAndKeepsTheFirstRegistered) {
  AdsWorld w;
  w.Start(Networks(true, false));
  Holdout::GameObject& second = w.world.CreateGameObject("SecondRouter");
  second.AddComponent<AppLovinAndAdmobManager>();
  const Holdout::ObjectRef handle(&second);
  // One frame is enough here, whereas a second RemoteConfigManager completes a fetch before it
  // goes.
  w.Frames(1);
  EXPECT_FALSE(handle.Get());
  EXPECT_EQ(AppLovinAndAdmobManager::instance(w.world), w.ads.router.Get());
  // The duplicate must neither take over the UI's hook nor clear it when it is destroyed, or the
  // UI's ad requests would find no router.
  EXPECT_EQ(UiAdHooks::Find(w.world), static_cast<IUiAdRouter*>(w.ads.router.Get()));
}

TEST(AppLovinAdapterTest, BackOffDoublesUpToSixtyFourSeconds) {
  // The wait is 2 to the power of the number of failures, which is capped at 6: the third failure
  // waits 8 s, and the sixth, seventh and eighth wait 64 s each.
  const double expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(HomeScreen::RetryDelay(i + 1), expected[i]) << "after failure " << i + 1;
}

TEST(AppLovinAdapterTest, FailingInterstitialReloadsAfterTheBackOffWaits) {
  AdsWorld w;
  // Eight failing loads give seven gaps to measure. With zero latency a failure follows its load
  // almost at once, so each gap is practically the wait alone.
  for (int i = 0; i < 8; ++i) {
    LoadScript fail = LoadScript::Fail({static_cast<int>(MaxErrorCode::NoFill), "No Fill"});
    fail.latency = 0.0;
    w.phone.applovin().ScriptNextLoad(AdFormat::Interstitial, fail);
  }
  w.Start(Networks(false, true));
  // The seven waits add up to 190 s; the extra 10 s leave room for start-up and for the frames
  // lost at each retry.
  w.Seconds(2 + 4 + 8 + 16 + 32 + 64 + 64 + 10);
  std::vector<double> times;
  for (const CallRecord& c : w.calls().calls())
    if (c.network == AdNetwork::AppLovin && c.operation == "LoadInterstitial") times.push_back(c.time);
  ASSERT_GE(times.size(), 8u);
  const double waits[] = {2, 4, 8, 16, 32, 64, 64};
  for (int i = 0; i < 7; ++i) {
    const double gap = times[i + 1] - times[i];
    // A reload may come up to three frames late, 0.05 s, but never before its wait is over.
    EXPECT_GE(gap, waits[i]) << "wait " << i + 1;
    EXPECT_LE(gap, waits[i] + 3 * kFrame) << "wait " << i + 1;
  }
  EXPECT_TRUE(w.log.Contains("Interstitial failed to load with error code: NoFill"));
}

TEST(AppLovinAdapterTest, RewardAndFallbacks) {
  AdsWorld w;
  int rewards = 0;
  w.Start(Networks(true, true));
  w.Settle();
  RewardHandler::OnRewardComplete(w.world).Add([&] { ++rewards; });
  ASSERT_TRUE(w.ads.applovin->RewardCheckMAX());
  w.ads.router->ShowRewardAd();
  // Much longer than the ad needs, so the count of 1 also shows that the reward is not paid a
  // second time.
  w.Seconds(40.0);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(w.log.Contains("Rewarded ad received reward"));
  EXPECT_TRUE(w.log.Contains("MAX SDK Initialized"));
  EXPECT_EQ(w.phone.applovin().sdkKey(), TestSettings()->appLovinSdkKey);
  // Goes through every captured line, start-up included, since that is when the SDK receives the
  // key.
  for (const Holdout::LogLine& line : w.log.lines())
    EXPECT_EQ(line.text.find(TestSettings()->appLovinSdkKey), std::string::npos) << "the SDK key is never logged";
}

TEST(AppLovinAdapterTest, BannerLoadFailureHandsTheSlotToAdMob) {
  AdsWorld w;
  // Late enough that the AdMob banner has loaded by then.
  LoadScript fail = LoadScript::Fail({static_cast<int>(MaxErrorCode::NoFill), "No Fill"});
  fail.latency = 3.0;
  w.phone.applovin().ScriptNextLoad(AdFormat::Banner, fail);
  w.Start(Networks(true, true));
  // Covers start-up and the 3 s that the failure takes to arrive.
  w.Seconds(6.0);
  EXPECT_TRUE(w.log.Contains("Banner ad failed to load with error code: NoFill"));
  // The test never asks for a banner, and a loaded one stays hidden until it is shown, so it is
  // the failure that brought this one up.
  EXPECT_TRUE(w.ads.admob->bannerView.IsShowingAd());
}

}  // namespace
}  // namespace Kestrivane
