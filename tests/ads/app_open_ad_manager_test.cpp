/*
 * Checks when an app-open ad may appear: on a return to the foreground, in the selected
 * orientation, with a loaded ad less than four hours old. Each test starts an AdsWorld with the
 * other ad objects switched off, lets the loads finish or fail, and sends the app to the
 * background and back. The number of Show records in the call log is then the verdict.
 */
#include "ads/app_open_ad_manager.h"

#include <gtest/gtest.h>

#include <chrono>

#include "ads_test_support.h"

namespace Kestrivane {
namespace {

using namespace testing_support;
using namespace Holdout::Services;
using Orientation = AppOpenAdManager::ScreenOrientation;

// EnableAdmob does not govern this manager: its loads and shows go on, and are recorded under
// AdNetwork::AdMob. With landscape false the portrait ad is the one selected.
RemoteConfigDocument AppOpenOnly(bool landscape = false) {
  RemoteConfigDocument d = FullConfig();
  d.Set("EnableAdmob", false);
  d.Set("EnableApplovin", false);
  d.Set("AppOpenLandScape", landscape);
  return d;
}

// The frames after each change let whatever it sets off run before the caller looks at the log.
void ReturnToForeground(AdsWorld& w) {
  w.phone.appStateNotifier().SetAppState(AppState::Background);
  w.Frames(2);
  w.phone.appStateNotifier().SetAppState(AppState::Foreground);
  w.Frames(2);
}

// Counts over the whole life of the world, so a second show reads as 2.
std::size_t AppOpenShows(AdsWorld& w) { return w.calls().CountCalls("Show", AdNetwork::AdMob, AdFormat::AppOpen); }

TEST(AppOpenAdManagerTest, LoadsBothOrientationsAndShowsThePortraitOneOnForeground) {
  AdsWorld w;
  w.Start(AppOpenOnly());
  w.Settle();
  EXPECT_TRUE(w.log.Contains("Portrait app open ad loaded"));
  EXPECT_TRUE(w.log.Contains("LandscapeLeft app open ad loaded"));
  EXPECT_EQ(AppOpenShows(w), 0u) << "nothing was loaded when it started";
  ReturnToForeground(w);
  EXPECT_TRUE(w.log.Contains("App State changed to : Background"));
  EXPECT_TRUE(w.log.Contains("App State changed to : Foreground"));
  ASSERT_EQ(AppOpenShows(w), 1u);
  EXPECT_EQ(w.calls().calls().back().unitId.empty(), false);
  bool portraitShown = false;
  // Exactly one show was asserted above, so the last match in this loop is that show.
  for (const CallRecord& c : w.calls().calls())
    if (c.operation == "Show" && c.format == AdFormat::AppOpen) portraitShown = c.unitId == kAppOpenPortrait;
  EXPECT_TRUE(portraitShown);
}

TEST(AppOpenAdManagerTest, ForegroundBeforeAnyLoadShowsNothing) {
  AdsWorld w;
  // Two scripts, because one load goes out for each orientation. With 10 s of latency neither has
  // arrived when the app returns after about 1.5 s.
  for (int i = 0; i < 2; ++i) {
    LoadScript slow = LoadScript::Fill();
    slow.latency = 10.0;
    w.phone.admob().ScriptNextLoad(AdFormat::AppOpen, slow);
  }
  w.Start(AppOpenOnly());
  w.Seconds(1.5);
  ReturnToForeground(w);
  EXPECT_TRUE(w.log.Contains("App State changed to : Foreground"));
  EXPECT_EQ(AppOpenShows(w), 0u);
}

TEST(AppOpenAdManagerTest, OnlyLandscapeLoadedAndPortraitSelectedShowsNothing) {
  AdsWorld w;
  // The portrait load goes out first and takes this single failure; the landscape load after it
  // fills normally.
  w.phone.admob().ScriptNextLoad(AdFormat::AppOpen, LoadScript::Fail({3, "No fill."}));
  w.Start(AppOpenOnly(false));
  w.Settle();
  EXPECT_TRUE(w.log.Contains("Failed to load the Portrait ad. (reason: No fill.)"));
  ASSERT_TRUE(w.ads.appOpen->IsAdAvailable(Orientation::LandscapeLeft));
  ReturnToForeground(w);
  EXPECT_EQ(AppOpenShows(w), 0u);
}

TEST(AppOpenAdManagerTest, AnAdIsGoodForJustUnderFourHours) {
  AdsWorld w;
  w.Start(AppOpenOnly());
  w.Settle();
  AppOpenAdManager& m = *w.ads.appOpen.Get();
  const UtcTime loaded = m.loadTimePortrait;
  using namespace std::chrono;
  // The clock is set from the recorded load time, which makes the edge exact: at 4 h the ad is
  // already out, at 3 h 59 min it still counts. Asking about availability does not discard the ad,
  // so the clock can be set back.
  w.phone.clock().Set(loaded + hours(4));
  EXPECT_FALSE(m.IsAdAvailable(Orientation::Portrait));
  w.phone.clock().Set(loaded + hours(3) + minutes(59));
  EXPECT_TRUE(m.IsAdAvailable(Orientation::Portrait));
  ReturnToForeground(w);
  EXPECT_EQ(AppOpenShows(w), 1u) << "shown at 3 h 59 min";
}

TEST(AppOpenAdManagerTest, StaleAdIsNotShownOnForeground) {
  AdsWorld w;
  w.Start(AppOpenOnly(true));
  w.Settle();
  w.phone.clock().AdvanceHours(4.0);
  ReturnToForeground(w);
  EXPECT_EQ(AppOpenShows(w), 0u);
}

TEST(AppOpenAdManagerTest, AShownAdIsReplacedByAFreshOne) {
  AdsWorld w;
  w.Start(AppOpenOnly());
  w.Settle();
  ReturnToForeground(w);
  EXPECT_TRUE(w.ads.appOpen->isShowingAd);
  // Long enough for the ad to close and for its replacement to load, which the availability check
  // below depends on.
  w.Seconds(8.0);
  EXPECT_FALSE(w.ads.appOpen->isShowingAd);
  EXPECT_TRUE(w.log.Contains("App open ad full screen content closed."));
  ASSERT_TRUE(w.ads.appOpen->IsAdAvailable(Orientation::Portrait));
  ReturnToForeground(w);
  EXPECT_EQ(AppOpenShows(w), 2u);
  EXPECT_EQ(w.calls().CountCalls("Show", AdNetwork::AdMob, AdFormat::AppOpen), 2u);
  EXPECT_EQ(w.log.CountLevel(Holdout::LogLevel::Error), 0u) << "a used ad is never shown again";
}

}  // namespace
}  // namespace Kestrivane
