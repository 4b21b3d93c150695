/*
 * Exercises the AdMob manager and judges it by call records, log lines and its own indexes and ad
 * handles. Tests usually queue load or show results on the AdMob service, start from AdMobOnly,
 * step past the loads, call the manager and read the records back with Calls. Each queued result
 * is used up by one load or show of its format. Formats differ in their retries: a failed banner
 * load moves on to the next identifier, while an interstitial moves on only when a show fails.
 */
#include "ads/google_ad_mob_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "ads/interstitial_ad_unity.h"
#include "ads_test_support.h"

namespace Kestrivane {
namespace {

using namespace testing_support;
using namespace Holdout::Services;

// AdMob alone, with only the formats a test names switched on.
RemoteConfigDocument AdMobOnly(std::initializer_list<const char*> on = {}) {
  RemoteConfigDocument d = FullConfig();
  for (const char* key : {"EnableApplovin", "EnableAppOpenAD", "BannerCheckAll", "SquareBannerCheckAll",
                          "interstitialCheckAll", "TopRightSmallBannerFixedAdmob"})
    d.Set(key, false);
  // Applied after the loop above, so a key named by the test wins over its being switched off
  // there. RewardCheckAll is in neither loop by default and stays on from FullConfig.
  for (const char* key : on) d.Set(key, true);
  return d;
}

ProfileError NoFill() { return ProfileError{AdMobErrorCode::NoFill, "No fill."}; }

// Returns the records in the order they were logged. The pointers lead into the log, so gather
// them after the last frame of interest, as further calls may move the records.
std::vector<const CallRecord*> Calls(CallLog& log, const std::string& op, AdFormat format) {
  std::vector<const CallRecord*> out;
  for (const CallRecord& c : log.calls())
    if (c.network == AdNetwork::AdMob && c.operation == op && c.format == format) out.push_back(&c);
  return out;
}

TEST(GoogleAdMobManagerTest, FailingBannerWalksThreeIdentifiersOneTenthOfASecondApart) {
  AdsWorld w;
  // Five failures are queued for three expected loads. A fourth attempt would fail as well and be
  // counted, so the three shows that the manager stops by itself.
  for (int i = 0; i < 5; ++i) {
    LoadScript fail = LoadScript::Fail(NoFill());
    fail.latency = 0.0;
    w.phone.admob().ScriptNextLoad(AdFormat::Banner, fail);
  }
  w.Start(AdMobOnly({"BannerCheckAll"}));
  w.Seconds(5.0);
  const auto loads = Calls(w.calls(), "LoadAd", AdFormat::Banner);
  ASSERT_EQ(loads.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(loads[i]->unitId, kBanner[i]);
  for (int i = 1; i < 3; ++i) {
    const double gap = loads[i]->time - loads[i - 1]->time;
    // With frames of 1/60 s the accepted gap runs from 0.1 to 0.15 s; the tiny allowance below 0.1
    // covers rounding in the summed frame times.
    EXPECT_GE(gap, 0.1 - 1e-6);
    EXPECT_LE(gap, 0.1 + 3 * kFrame) << "the failure arrives a frame after the load, the retry 0.1 s later";
  }
  // The index rests on the last identifier and does not run past the list or wrap to 0.
  EXPECT_EQ(w.ads.admob->bannerAdIndex, 2);
  EXPECT_EQ(w.log.CountOf("Requesting Banner ad."), 3u);
  EXPECT_EQ(w.log.CountLevel(Holdout::LogLevel::Error), 3u);
}

TEST(GoogleAdMobManagerTest, OneIdentifierMeansNoRetry) {
  AdsWorld w;
  w.phone.admob().ScriptNextLoad(AdFormat::Banner, LoadScript::Fail(NoFill()));
  RemoteConfigDocument doc = AdMobOnly({"BannerCheckAll"});
  // A single identifier leaves nothing to move on to, so the one queued failure is final and the
  // index stays at 0.
  doc.Set("Admob3Ids", false);
  w.Start(doc);
  w.Seconds(3.0);
  EXPECT_EQ(Calls(w.calls(), "LoadAd", AdFormat::Banner).size(), 1u);
  EXPECT_EQ(w.ads.admob->bannerAdIndex, 0);
  EXPECT_TRUE(LoggedStartingWith(w.log, Holdout::LogLevel::Error, "Banner view failed to load an ad with error : "));
}

TEST(GoogleAdMobManagerTest, IndexPastAShortListLoadsTheEmptyIdentifierAndFails) {
  AdsWorld w;
  for (int i = 0; i < 3; ++i) w.phone.admob().ScriptNextLoad(AdFormat::Banner, LoadScript::Fail(NoFill()));
  w.Start(AdMobOnly({"BannerCheckAll"}));
  // Time enough for the first load to go out but not for a second, so the resize below lands
  // between the two.
  w.Seconds(0.5);
  // The configuration said three identifiers but the list holds one.
  w.ads.facade->AdmobBannerId.resize(1);
  w.Seconds(3.0);
  const auto loads = Calls(w.calls(), "LoadAd", AdFormat::Banner);
  // The number of attempts follows the configuration's switch and not the length of the list: with
  // one entry left there are still three loads, and the index still reaches 2.
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads[1]->unitId, "");
  EXPECT_EQ(loads[2]->unitId, "");
  EXPECT_EQ(w.ads.admob->bannerAdIndex, 2);
}

TEST(GoogleAdMobManagerTest, BannerSizeAndAnchorFollowTheSwitches) {
  struct Case {
    bool simple, smart;
    std::int64_t position;
    AdSize size;
    AdPosition anchor;
  };
  // In the first row both size switches are on and the simple banner wins; with neither on, the
  // size is the same standard banner. Positions 1 to 5 each have their own anchor, and values
  // outside that range, here 0, 6 and -1, fall back to Top.
  const Case cases[] = {
      {true, true, 1, AdSize::Banner(), AdPosition::Bottom},
      {false, true, 2, AdSize::SmartBanner(), AdPosition::TopLeft},
      {false, false, 3, AdSize::Banner(), AdPosition::TopRight},
      {false, false, 4, AdSize::Banner(), AdPosition::BottomLeft},
      {false, false, 5, AdSize::Banner(), AdPosition::BottomRight},
      {false, false, 0, AdSize::Banner(), AdPosition::Top},
      {false, false, 6, AdSize::Banner(), AdPosition::Top},
      {false, false, -1, AdSize::Banner(), AdPosition::Top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("BannerPositions " + std::to_string(c.position));
    AdsWorld w;
    RemoteConfigDocument doc = AdMobOnly({"BannerCheckAll"});
    doc.Set("SimpleBannerBool", c.simple);
    doc.Set("SmartBannerBool", c.smart);
    doc.Set("BannerPositions", c.position);
    w.Start(doc);
    w.Settle();
    const BannerView& banner = w.ads.admob->bannerView;
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner.size(), c.size);
    EXPECT_EQ(banner.position(), c.anchor);
    EXPECT_FALSE(banner.IsVisible()) << "hidden until shown";
  }
}

TEST(GoogleAdMobManagerTest, RectangleAndSecondBannerHaveTheirOwnSizeAndAnchor) {
  AdsWorld w;
  w.Start(AdMobOnly({"SquareBannerCheckAll", "TopRightSmallBannerFixedAdmob"}));
  w.Settle();
  EXPECT_EQ(w.ads.admob->rectBannerView.size(), AdSize::MediumRectangle());
  EXPECT_EQ(w.ads.admob->rectBannerView.position(), AdPosition::Top);
  // Despite its name, this banner sits at the top right. Its identifier comes from the left list,
  // whose first entry FullConfig makes equal to kBanner[0].
  EXPECT_EQ(w.ads.admob->leftBannerView.position(), AdPosition::TopRight);
  EXPECT_EQ(w.ads.admob->leftBannerView.adUnitId(), kBanner[0]);
  EXPECT_TRUE(w.log.Contains("Requesting Square Banner ad."));
  w.ads.admob->ShowRectangleBannerAdmob();
  EXPECT_EQ(w.log.CountOf("Rectangle Banner View  initialized properly."), 2u);
}

TEST(GoogleAdMobManagerTest, StartUpInstallsTheTestDevicesAndLoadsRewardedAlways) {
  AdsWorld w;
  w.Start(AdMobOnly());
  w.Settle();
  const RequestConfiguration& rc = w.phone.admob().GetRequestConfiguration();
  ASSERT_EQ(rc.TestDeviceIds.size(), 2u);
  EXPECT_EQ(rc.TestDeviceIds[0], "SIMULATOR");
  EXPECT_EQ(rc.TestDeviceIds[1], TestSettings()->admobTestDeviceHash);
  EXPECT_TRUE(w.phone.admob().iOSAppPauseOnBackground());
  // No test key asked for rewarded ads, yet one is loaded; the interstitial and banner handles
  // stay empty because their switches are off.
  EXPECT_TRUE(w.ads.admob->rewardedAd);
  EXPECT_FALSE(w.ads.admob->interstitialAd) << "interstitialCheck is off";
  EXPECT_FALSE(w.ads.admob->bannerView);
}

TEST(GoogleAdMobManagerTest, NoInterstitialFallsBackToUnityAndReloadsInTheSameCall) {
  AdsWorld w;
  w.Start(AdMobOnly());
  w.Settle();
  ASSERT_FALSE(w.ads.admob->interstitialAd);
  // Counted just before the call and again right after it, with no frame in between, which proves
  // that the reload is issued inside ShowInterstitialAd itself.
  const std::size_t loadsBefore = Calls(w.calls(), "Load", AdFormat::Interstitial).size();
  w.ads.admob->ShowInterstitialAd();
  EXPECT_EQ(Calls(w.calls(), "Load", AdFormat::Interstitial).size(), loadsBefore + 1);
  EXPECT_TRUE(w.log.Contains("Showing Ad: " + w.ads.facade->UnityInterstitialID));
  EXPECT_TRUE(w.log.Contains("Interstitial ad is not ready yet."));
  EXPECT_EQ(w.calls().CountCalls("Show", AdNetwork::UnityAds, AdFormat::Interstitial), 1u);
  // Gives the load requested by the first show time to arrive, so that the second show can use
  // AdMob's own ad.
  w.Seconds(1.0);
  ASSERT_TRUE(w.ads.admob->interstitialAd);
  w.ads.admob->ShowInterstitialAd();
  EXPECT_TRUE(w.log.Contains("Interstitial ad is ready and show."));
}

TEST(GoogleAdMobManagerTest, InterstitialShowFailureWalksTheWaterfallButLoadFailureDoesNot) {
  AdsWorld w;
  // Queued before the start, this result waits until the first interstitial is shown.
  w.phone.admob().ScriptNextShow(AdFormat::Interstitial, ShowScript::Fail({0, "Internal error."}));
  w.Start(AdMobOnly({"interstitialCheckAll"}));
  w.Settle();
  ASSERT_TRUE(w.ads.admob->interstitialAd);
  w.ads.admob->ShowInterstitialAd();
  w.Seconds(1.0);
  // The failed show moves the index from 0 to 1, and the reload that follows asks for the second
  // identifier.
  EXPECT_EQ(w.ads.admob->interstitialAdIndex, 1);
  EXPECT_TRUE(LoggedStartingWith(w.log, Holdout::LogLevel::Error, "Interstitial ad failed to open full screen content with error : "));
  const auto loads = Calls(w.calls(), "Load", AdFormat::Interstitial);
  ASSERT_GE(loads.size(), 2u);
  EXPECT_EQ(loads.back()->unitId, kInterstitial[1]);

  // Now a load fails instead. The index is still 1 afterwards, so a load failure does not use up
  // an identifier.
  w.phone.admob().ScriptNextLoad(AdFormat::Interstitial, LoadScript::Fail(NoFill()));
  w.ads.admob->RequestAndLoadInterstitialAd();
  w.Seconds(1.0);
  EXPECT_EQ(w.ads.admob->interstitialAdIndex, 1);
  EXPECT_TRUE(LoggedStartingWith(w.log, Holdout::LogLevel::Error, "Interstitial ad failed to load an ad with error : "));
}

TEST(GoogleAdMobManagerTest, NullLoadResultIsReportedAsUnexpected) {
  AdsWorld w;
  LoadScript null;
  // A third outcome beside fill and failure: the callback gets neither an ad nor an error, and the
  // manager has to report that without keeping a handle.
  null.nullResult = true;
  w.phone.admob().ScriptNextLoad(AdFormat::Rewarded, null);
  w.Start(AdMobOnly());
  w.Settle();
  EXPECT_TRUE(w.log.Contains(Holdout::LogLevel::Error,
                             "Unexpected error: Rewarded load event fired with null ad and null error."));
  EXPECT_FALSE(w.ads.admob->rewardedAd);
}

TEST(GoogleAdMobManagerTest, RewardedShownTwiceFindsTheNextOneOrSaysNotReady) {
  AdsWorld w;
  int rewards = 0;
  w.Start(AdMobOnly());
  w.Settle();
  RewardHandler::OnRewardComplete(w.world).Add([&] { ++rewards; });
  ASSERT_TRUE(w.ads.facade->rewardCheck());
  w.ads.admob->ShowRewardedAd();
  EXPECT_FALSE(w.ads.facade->rewardCheck()) << "the shown ad is not offered again";
  // No frame passes between the two shows, so the first ad is spent and its replacement has not
  // arrived yet.
  w.ads.admob->ShowRewardedAd();
  EXPECT_TRUE(w.log.Contains("Rewarded ad is not ready yet."));
  // Covers the ad running to its end, the reward and the next load, so an ad is on offer again
  // below.
  w.Seconds(5.0);
  EXPECT_EQ(rewards, 1);
  ASSERT_TRUE(w.ads.facade->rewardCheck());
  // The log still holds the "not ready" line of the second call, which would make the check below
  // fail.
  w.log.Clear();
  w.ads.admob->ShowRewardedAd();
  EXPECT_FALSE(w.log.Contains("Rewarded ad is not ready yet."));
  w.Seconds(5.0);
  EXPECT_EQ(rewards, 2);
}

TEST(GoogleAdMobManagerTest, SkippedRewardedAdGrantsNothing) {
  AdsWorld w;
  int rewards = 0;
  // Scripts a show that ends without the reward being earned. The same 5 s pay out once in the
  // test above, so a count of 0 is not a matter of waiting too briefly.
  w.phone.admob().ScriptNextShow(AdFormat::Rewarded, ShowScript::Skip());
  w.Start(AdMobOnly());
  w.Settle();
  RewardHandler::OnRewardComplete(w.world).Add([&] { ++rewards; });
  w.ads.admob->ShowRewardedAd();
  w.Seconds(5.0);
  EXPECT_EQ(rewards, 0);
}

TEST(GoogleAdMobManagerTest, RewardedInterstitialLoadsOnlyWhenAskedAndGivesNoGameReward) {
  AdsWorld w;
  int rewards = 0;
  w.Start(AdMobOnly());
  w.Settle();
  RewardHandler::OnRewardComplete(w.world).Add([&] { ++rewards; });
  EXPECT_EQ(Calls(w.calls(), "Load", AdFormat::RewardedInterstitial).size(), 0u);
  w.ads.admob->ShowRewardedInterstitialAd();
  EXPECT_TRUE(w.log.Contains("Rewarded Interstitial ad is not ready yet."));
  // FullConfig has no key for this format, so the test sets the identifier itself before asking
  // for a load.
  w.ads.facade->AdmobInterstitialRewardedId = MobileAds::TestUnitId(AdFormat::RewardedInterstitial);
  w.ads.admob->RequestAndLoadRewardedInterstitialAd();
  w.Seconds(1.0);
  EXPECT_TRUE(w.log.Contains("Rewarded Interstitial ad loaded."));
  w.ads.admob->ShowRewardedInterstitialAd();
  w.Seconds(5.0);
  EXPECT_TRUE(w.log.Contains("Rewarded Interstitial ad Rewarded : 1"));
  // The reward appears in the log only; it is not passed on to OnRewardComplete, which is what the
  // game listens to.
  EXPECT_EQ(rewards, 0);
}

TEST(GoogleAdMobManagerTest, TestAdsReplaceOnlyTheFirstIdentifierOfEachList) {
  AdsWorld w;
  RemoteConfigDocument doc = AdMobOnly();
  // The configured lists are still read, and then entry 0 is overwritten: the banner list ends up
  // as the test unit, kBanner[1], kBanner[2].
  doc.Set("EnableTestAds", true);
  w.Start(doc);
  w.Settle();
  const AdsManager& f = *w.ads.facade.Get();
  EXPECT_EQ(f.AdmobBannerId, (std::vector<std::string>{MobileAds::TestUnitId(AdFormat::Banner), kBanner[1],
                                                      kBanner[2]}));
  EXPECT_EQ(f.AdmobInterstitialId[0], MobileAds::TestUnitId(AdFormat::Interstitial));
  EXPECT_EQ(f.AdmobRewardedVideoId[2], kRewarded[2]);
  EXPECT_EQ(f.AdmobInterstitialRewardedId, MobileAds::TestUnitId(AdFormat::RewardedInterstitial));
  // Start had put "Rewarded_Android" here, so the switch overrides the value from the scene as
  // well.
  EXPECT_EQ(f.UnityRewardedID, "Rewarded_iOS");
  EXPECT_EQ(f.UnityGameID, TestSettings()->unityTestGameId);
  EXPECT_EQ(w.phone.unityAds().gameId(), TestSettings()->unityTestGameId);
  EXPECT_TRUE(w.phone.unityAds().testMode());
}

}  // namespace
}  // namespace Kestrivane
