/*
 * Follows the configuration from the file AdsWorld writes to the objects it governs. The manager
 * fetches the document, copies its keys into switches and identifier lists, and activates or
 * destroys the facade, AppLovin and app-open objects. Tests change keys, step past the fetch and
 * look at the manager's fields, the object handles and the service counters. Until the fetch
 * completes the switches are off, so a check made too early cannot tell a disabled feature from
 * one not read yet.
 */
#include "ads/remote_config_manager.h"

#include <gtest/gtest.h>

#include "ads_test_support.h"

namespace Kestrivane {
namespace {

using namespace testing_support;
using Holdout::Services::RemoteConfigDocument;

TEST(RemoteConfigManagerTest, FullConfigurationActivatesEveryAdObjectAndFillsTheSwitches) {
  AdsWorld w;
  w.Start();
  EXPECT_FALSE(w.rc().Play) << "switches stay off until the fetch completes";
  w.Settle();
  ASSERT_TRUE(w.ads.remoteConfig);
  EXPECT_TRUE(w.log.Contains("fatch True"));
  EXPECT_TRUE(w.log.Contains(std::string("fatch id") + kAppOpenLandscape));
  EXPECT_TRUE(w.rc().isAdsEnable);
  EXPECT_TRUE(w.rc().Play && w.rc().GetCoins && w.rc().BannerCheck && w.rc().interstitialCheck);
  EXPECT_EQ(w.rc().BannerPosition, 1);
  // EnableAdmob governs the facade object, EnableApplovin the AppLovin one and EnableAppOpenAD the
  // app-open one.
  EXPECT_TRUE(w.ads.facadeObject->activeSelf());
  EXPECT_TRUE(w.ads.applovinObject->activeSelf());
  EXPECT_TRUE(w.ads.appOpenObject->activeSelf());
  EXPECT_EQ(RemoteConfigManager::instance(w.world), w.ads.remoteConfig.Get());
  EXPECT_TRUE(w.ads.router->admobCheck);
  EXPECT_TRUE(w.ads.router->applovinCheck);
  EXPECT_EQ(w.ads.applovin->InterstitialAdUnitId, kMaxInterstitial);
  EXPECT_EQ(w.ads.applovin->RewardedAdUnitId, kMaxRewarded);
  EXPECT_EQ(w.ads.applovin->BannerAdUnitId, kMaxBanner);
}

TEST(RemoteConfigManagerTest, MasterOffDestroysAllThreeObjectsAndReadsNoIdentifier) {
  AdsWorld w;
  RemoteConfigDocument doc = FullConfig();
  doc.Set("EnableAds", false);
  w.Start(doc);
  w.ads.facade->AdmobBannerId = {"kept"};
  w.Settle();
  EXPECT_TRUE(w.log.Contains("fatch False"));
  // A handle tests false once its object is destroyed, which differs from an object that is merely
  // inactive.
  EXPECT_FALSE(w.ads.facadeObject);
  EXPECT_FALSE(w.ads.applovinObject);
  EXPECT_FALSE(w.ads.appOpenObject);
  // The full configuration logs this line, so its absence shows that start-up stopped before
  // reading identifiers.
  EXPECT_FALSE(w.log.Contains(std::string("fatch id") + kAppOpenLandscape));
  EXPECT_FALSE(w.rc().isAdsEnable);
  EXPECT_FALSE(w.ads.router->admobCheck || w.ads.router->applovinCheck);
  EXPECT_EQ(w.calls().calls().size(), 0u) << "no network was asked anything";
}

TEST(RemoteConfigManagerTest, AdMobOffDestroysTheFacadeAndLaterFacadeCallsDoNothing) {
  AdsWorld w;
  RemoteConfigDocument doc = FullConfig();
  doc.Set("EnableAdmob", false);
  doc.Set("EnableApplovin", false);
  w.Start(doc);
  w.Settle();
  EXPECT_FALSE(w.ads.facadeObject);
  EXPECT_EQ(AdsManager::instance(w.world), nullptr);
  // The router outlives the facade and has to cope with a null instance: the requests end in a log
  // line and the reward check in false.
  w.ads.router->ShowRewardAd();
  w.ads.router->ShowSquare();
  EXPECT_TRUE(w.log.Contains("Please Enable ads From Remote Config "));
  EXPECT_FALSE(w.ads.router->RewardChecks(AppLovinAndAdmobManager::RewardedAdPlacement::GetCoins));
  EXPECT_TRUE(w.log.Contains("Enable"));
}

TEST(RemoteConfigManagerTest, IdentifierListsHoldThreeOrOneEntries) {
  for (const bool three : {true, false}) {
    SCOPED_TRACE(three ? "three identifiers" : "one identifier");
    AdsWorld w;
    RemoteConfigDocument doc = FullConfig();
    doc.Set("Admob3Ids", three);
    doc.Set("EnableApplovin", false);
    w.Start(doc);
    // Enough for the fetch to be applied; the test looks at the lists, so it does not matter
    // whether the loads have finished.
    w.Seconds(1.0);
    const AdsManager& f = *w.ads.facade.Get();
    const std::size_t n = three ? 3 : 1;
    for (const auto* list : {&f.AdmobBannerId, &f.AdmobSquareBannerId, &f.AdmobInterstitialId,
                             &f.AdmobRewardedVideoId, &f.LeftAdmobBannerId})
      EXPECT_EQ(list->size(), n);
    EXPECT_EQ(f.AdmobBannerId.front(), kBanner[0]);
    // The last entry depends on the length: kInterstitial[2] with three identifiers,
    // kInterstitial[0] with one.
    EXPECT_EQ(f.AdmobInterstitialId.back(), kInterstitial[n - 1]);
    EXPECT_EQ(f.isThreeId, three);
  }
}

TEST(RemoteConfigManagerTest, AppOpenIdentifierZeroIsLandscapeAndOneIsPortrait) {
  AdsWorld w;
  w.Start();
  w.Seconds(1.0);
  EXPECT_EQ(w.ads.appOpen->AD_UNIT_ID_LANDSCAPE, kAppOpenLandscape);
  EXPECT_EQ(w.ads.appOpen->AD_UNIT_ID_PORTRAIT, kAppOpenPortrait);
}

TEST(RemoteConfigManagerTest, GetAdsListReadsAbsentKeysAsEmpty) {
  AdsWorld w;
  w.Start();
  w.Seconds(1.0);
  // Indexes 0 to 2 are in the document and 3 is not. The list keeps the length asked for and holds
  // an empty string there, so a caller can index it without checking its size.
  EXPECT_EQ(w.rc().GetAdsList("Banner_AD_ID", 4),
            (std::vector<std::string>{kBanner[0], kBanner[1], kBanner[2], ""}));
  EXPECT_TRUE(w.rc().GetAdsList("Nothing", 0).empty());
}

TEST(RemoteConfigManagerTest, RenamedKeysFeedTheirSwitches) {
  AdsWorld w;
  // Built from an empty document instead of FullConfig, so a switch that is on can only come from
  // a key set here, and an absent key shows its default of false.
  RemoteConfigDocument doc;
  doc.Set("EnableAds", true);
  doc.Set("TopLeftSmallBannerAdmobAndApplovin", true);
  doc.Set("TopRightSmallBannerFixedAdmob", true);
  doc.Set("SmartBannerBool", true);
  doc.Set("GetPowerupRewardAds", true);
  doc.Set("SquareBannerCheckAll", true);
  w.Start(doc);
  w.Seconds(1.0);
  // Field and key names differ: GetPowerupRewardAds feeds GetPowerup, for example, and
  // SmartBannerBool feeds SmartBanner. Renaming either side alone would leave the switch off
  // without an error.
  EXPECT_TRUE(w.rc().TopLeftSmallBannerAdmob);
  EXPECT_TRUE(w.rc().TopRightSmallBanner);
  EXPECT_TRUE(w.rc().SmartBanner);
  EXPECT_FALSE(w.rc().SimpleBanner);
  EXPECT_TRUE(w.rc().GetPowerup);
  EXPECT_TRUE(w.rc().SquareBannerCheck);
  EXPECT_FALSE(w.rc().Play);
  EXPECT_FALSE(w.ads.facadeObject) << "EnableAdmob is absent, so false";
}

TEST(RemoteConfigManagerTest, OfflineStartSkipsSignInButStillFetchesTheFile) {
  AdsWorld w;
  // The application and the phone's service each keep their own reachability. Both are set before
  // Start, so start-up gets the same answer from either.
  w.world.application().SetInternetReachability(Holdout::NetworkReachability::NotReachable);
  w.phone.reachability().SetBaseReachability(Holdout::NetworkReachability::NotReachable);
  w.Start();
  w.Settle();
  EXPECT_EQ(w.phone.cloudServices().initializeCalls(), 0);
  EXPECT_EQ(w.phone.authentication().signInCalls(), 0);
  // The document is a local file, so being offline does not stop the fetch.
  EXPECT_EQ(w.phone.remoteConfig().fetchCount(), 1);
}

TEST(RemoteConfigManagerTest, FailedCloudInitialisationEndsStartUpWithoutFetching) {
  AdsWorld w;
  // Has to be set before Start, because initialisation runs in the frames that follow.
  w.phone.cloudServices().profile().initFails = true;
  w.Start();
  w.Settle();
  EXPECT_EQ(w.phone.remoteConfig().fetchCount(), 0);
  // The failure leaves the facade inactive but does not destroy it, unlike a configuration that
  // switches ads off. The manager is not registered as the instance either.
  EXPECT_FALSE(w.ads.facadeObject->activeSelf());
  EXPECT_EQ(RemoteConfigManager::instance(w.world), nullptr);
}

TEST(RemoteConfigManagerTest, SecondManagerDestroysItselfAfterFetchingOnceMore) {
  AdsWorld w;
  w.Start();
  w.Settle();
  ASSERT_EQ(w.phone.remoteConfig().fetchCount(), 1);
  Holdout::GameObject& second = w.world.CreateGameObject("SecondRemoteConfig");
  second.AddComponent<RemoteConfigManager>();
  // Taken while the object is alive. Once it is destroyed the reference above dangles, while the
  // handle can still be asked and gives null.
  const Holdout::ObjectRef handle(&second);
  w.Settle();
  // The duplicate notices the first manager only after its own fetch, hence the second one counted
  // here.
  EXPECT_EQ(w.phone.remoteConfig().fetchCount(), 2);
  EXPECT_FALSE(handle.Get());
  EXPECT_EQ(RemoteConfigManager::instance(w.world), w.ads.remoteConfig.Get());
}

}  // namespace
}  // namespace Kestrivane
