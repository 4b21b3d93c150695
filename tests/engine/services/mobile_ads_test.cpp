/*
 * Tests a handle-based ads service in which a load hands an ad object to a callback and the ad
 * then raises its own events. The fixture builds the service lazily from an editable profile, so a
 * test first sets rates, delays and errors, then makes its calls and runs the clock. Banners are
 * created first and loaded through their handle, whereas full-screen ads come into being through a
 * static Load. Results are checked through event lists, captured values and the shared log, which
 * also records calls that had no effect.
 */
#include "engine/services/mobile_ads.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/services/service_test_support.h"

namespace Holdout::Services {
namespace {

using Testing::FrameClock;
using Strings = std::vector<std::string>;

// Computed before any test runs, so TestUnitId cannot depend on a fixture or a service object.
const std::string kBannerUnit = MobileAds::TestUnitId(AdFormat::Banner);
const std::string kInterstitialUnit = MobileAds::TestUnitId(AdFormat::Interstitial);
const std::string kRewardedUnit = MobileAds::TestUnitId(AdFormat::Rewarded);

class MobileAdsTest : public testing::Test {
 protected:
  NetworkProfile& profile() { return profile_; }
  // Creates the service on first use from the profile as it stands at that moment. A test
  // therefore has to finish its changes to profile() before its first call to ads().
  MobileAds& ads() {
    if (!ads_) ads_.emplace(ctx, profile_);
    return *ads_;
  }

  ServiceContext ctx;
  FrameClock clock{ctx};

 private:
  NetworkProfile profile_ = DefaultAdNetworkProfiles().network(AdNetwork::AdMob);
  // Empty until ads() is first called. As the last member it is destroyed first, while the context
  // it was built from still exists.
  std::optional<MobileAds> ads_;
};

TEST_F(MobileAdsTest, BannerLoadsOnALaterFrameAndShowsOnlyWhenVisible) {
  BannerView banner = ads().CreateBannerView(kBannerUnit, AdSize::Banner(), AdPosition::Bottom);
  Strings events;
  banner.OnBannerAdLoaded() += [&] { events.push_back("loaded"); };
  banner.OnAdImpressionRecorded() += [&] { events.push_back("impression"); };
  banner.OnAdPaid() += [&](const AdValue& v) { events.push_back("paid " + std::to_string(v.Value)); };
  banner.LoadAd(AdRequest().AddKeyword("unity-admob-sample"));
  // Hidden while the load is still under way. The load goes on, but it must not count as seen when
  // it arrives.
  banner.Hide();
  EXPECT_TRUE(events.empty()) << "no callback inside the call";
  EXPECT_TRUE(banner.IsVisible() == false && banner.IsLoaded() == false);

  clock.Run(0.2);
  EXPECT_EQ(events, (Strings{"loaded"})) << "a hidden banner records no impression";
  EXPECT_TRUE(banner.IsLoaded());
  EXPECT_FALSE(banner.IsShowingAd());

  // Becoming visible is what triggers the impression and the payment, yet both wait for the next
  // step, so the list still has one entry right after this call.
  banner.Show();
  EXPECT_EQ(events.size(), 1u);
  clock.Step();
  EXPECT_EQ(events, (Strings{"loaded", "impression", "paid 1000"}));
  EXPECT_TRUE(banner.IsShowingAd());

  // Hiding and showing the same loaded ad adds no events: the three from before are all there are.
  banner.Hide();
  banner.Show();
  clock.Step();
  EXPECT_EQ(events.size(), 3u) << "one impression per loaded ad";
  EXPECT_EQ(banner.size(), AdSize::Banner());
  EXPECT_EQ(banner.position(), AdPosition::Bottom);
}

TEST_F(MobileAdsTest, DestroyedBannerKeepsItsHandleAndIgnoresEveryCall) {
  BannerView banner = ads().CreateBannerView(kBannerUnit, AdSize::MediumRectangle(), AdPosition::Top);
  int loads = 0;
  banner.OnBannerAdLoaded() += [&] { ++loads; };
  banner.LoadAd(AdRequest());
  // Destroyed with the load still pending, so the run below would reveal a late answer.
  banner.Destroy();
  clock.Run(0.5);
  EXPECT_EQ(loads, 0) << "a destroyed banner delivers nothing";
  EXPECT_TRUE(static_cast<bool>(banner)) << "the handle stays set, like a reference";
  EXPECT_TRUE(banner.IsDestroyed());

  banner.Show();
  banner.LoadAd(AdRequest());
  EXPECT_FALSE(banner.IsVisible());
  EXPECT_EQ(banner.OnBannerAdLoaded().Add([] {}), 0) << "no handler can be added to a destroyed banner";
  // Calls on a destroyed banner are still logged, which makes them visible to a test although they
  // do nothing.
  EXPECT_EQ(ctx.log.calls().back().outcome, CallOutcome::Ignored);
  EXPECT_TRUE(ads().LiveBannerViews().empty());
}

TEST_F(MobileAdsTest, FailedLoadsReportTheProfileErrorOrInvalidUnit) {
  // No load can fill, and the single error in the list fixes which failure a well-formed unit
  // gets.
  profile().format(AdFormat::Banner).fillRate = 0.0;
  profile().format(AdFormat::Banner).loadErrors = {{AdMobErrorCode::NoFill, "No fill."}};
  struct Case {
    std::string unit;
    int code;
  };
  // The two malformed units report InvalidRequest although the profile would give NoFill, so the
  // unit is judged before the fill rate matters.
  for (const Case& c : {Case{kBannerUnit, AdMobErrorCode::NoFill}, Case{"", AdMobErrorCode::InvalidRequest},
                        Case{"ca-app-pub-123/456", AdMobErrorCode::InvalidRequest}}) {
    BannerView banner = ads().CreateBannerView(c.unit, AdSize::Banner(), AdPosition::Top);
    std::optional<LoadAdError> error;
    banner.OnBannerAdLoadFailed() += [&](const LoadAdError& e) { error = e; };
    banner.LoadAd(AdRequest());
    clock.Run(0.2);
    ASSERT_TRUE(error) << "unit '" << c.unit << "'";
    EXPECT_EQ(error->GetCode(), c.code) << "unit '" << c.unit << "'";
    EXPECT_FALSE(banner.IsLoaded());
  }
}

TEST_F(MobileAdsTest, InterstitialShowsOnceWithItsCallbacksInOrder) {
  // The optional separates two cases: empty means the callback has not run, while a held but false
  // ad would mean it ran without an ad. The assertion below checks both.
  std::optional<InterstitialAd> held;
  InterstitialAd::Load(ads(), kInterstitialUnit, AdRequest(),
                       [&](InterstitialAd ad, std::optional<LoadAdError> error) {
                         EXPECT_FALSE(error);
                         held = ad;
                       });
  EXPECT_FALSE(held);
  clock.Run(0.2);
  ASSERT_TRUE(held && *held);
  InterstitialAd ad = *held;
  EXPECT_TRUE(ad.CanShowAd());
  EXPECT_NE(ad.GetResponseInfo().ToString().find(kInterstitialUnit), std::string::npos);

  Strings events;
  ad.OnAdFullScreenContentOpened() += [&] { events.push_back("opened"); };
  ad.OnAdImpressionRecorded() += [&] { events.push_back("impression"); };
  ad.OnAdPaid() += [&](const AdValue& v) { events.push_back("paid " + v.CurrencyCode); };
  ad.OnAdFullScreenContentClosed() += [&] { events.push_back("closed"); };
  ad.OnAdFullScreenContentFailed() += [&](const AdError& e) { events.push_back("failed " + std::to_string(e.GetCode())); };
  // The ad is spent at once, but its events wait for the next frame. A single step then brings the
  // opening, the impression and the payment together, and the close follows once the ad has run
  // its time.
  ad.Show();
  EXPECT_FALSE(ad.CanShowAd()) << "a shown ad cannot be shown again";
  EXPECT_TRUE(events.empty());
  clock.Step();
  EXPECT_EQ(events, (Strings{"opened", "impression", "paid USD"}));
  EXPECT_TRUE(ads().IsShowingFullScreenAd());
  clock.Run(2.1);
  EXPECT_EQ(events, (Strings{"opened", "impression", "paid USD", "closed"}));
  EXPECT_FALSE(ads().IsShowingFullScreenAd());

  // A second show of the same ad is reported through its failure event with the AdReused code, on
  // a later frame like the other events.
  ad.Show();
  clock.Step();
  EXPECT_EQ(events.back(), "failed " + std::to_string(AdMobErrorCode::AdReused));
}

TEST_F(MobileAdsTest, RewardedGrantsTheRewardOnlyWhenWatchedToTheEnd) {
  // Set before the first call to ads(), so the service is built with this reward.
  profile().format(AdFormat::Rewarded).rewardType = "coins";
  profile().format(AdFormat::Rewarded).rewardAmount = 10;
  struct Case {
    ShowScript script;
    Strings expected;
  };
  // Both rounds use one service and one log, so the counters at the end cover the two together:
  // one reward from the completed show and one skip.
  for (const Case& c : {Case{ShowScript::Complete(), {"opened", "reward coins 10", "closed"}},
                        Case{ShowScript::Skip(), {"opened", "closed"}}}) {
    std::optional<RewardedAd> held;
    RewardedAd::Load(ads(), kRewardedUnit, AdRequest(), [&](RewardedAd ad, std::optional<LoadAdError>) { held = ad; });
    clock.Run(0.2);
    ASSERT_TRUE(held);
    Strings events;
    held->OnAdFullScreenContentOpened() += [&] { events.push_back("opened"); };
    held->OnAdFullScreenContentClosed() += [&] { events.push_back("closed"); };
    ads().ScriptNextShow(AdFormat::Rewarded, c.script);
    // The cast makes the amount print as a whole number, giving "reward coins 10".
    held->Show([&](Reward r) { events.push_back("reward " + r.Type + " " + std::to_string(static_cast<int>(r.Amount))); });
    clock.Run(2.5);
    EXPECT_EQ(events, c.expected) << ShowEndingName(c.script.ending);
  }
  EXPECT_EQ(ctx.log.counters(AdNetwork::AdMob, AdFormat::Rewarded).rewards, 1u);
  EXPECT_EQ(ctx.log.counters(AdNetwork::AdMob, AdFormat::Rewarded).skipped, 1u);
}

TEST_F(MobileAdsTest, ShowFailureReportsTheProfileErrorAndUsesTheAd) {
  // Every show fails, and the only listed error decides the message that is checked below.
  profile().format(AdFormat::Interstitial).showFailureRate = 1.0;
  profile().format(AdFormat::Interstitial).showErrors = {{AdMobErrorCode::InternalError, "Internal error."}};
  std::optional<InterstitialAd> held;
  InterstitialAd::Load(ads(), kInterstitialUnit, AdRequest(), [&](InterstitialAd ad, auto) { held = ad; });
  clock.Run(0.2);
  ASSERT_TRUE(held);
  std::optional<AdError> failure;
  int opened = 0;
  held->OnAdFullScreenContentFailed() += [&](const AdError& e) { failure = e; };
  held->OnAdFullScreenContentOpened() += [&] { ++opened; };
  held->Show();
  // Runs well past the time a normal show needs, so a wrongly delivered opening would also be
  // caught. The failed show still uses up the ad.
  clock.Run(3.0);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->GetMessage(), "Internal error.");
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(held->CanShowAd());
}

TEST_F(MobileAdsTest, ScriptedNullResultCompletesWithNeitherAdNorError) {
  // Produces the case in which the callback runs with no ad and no error. Code that takes a
  // missing error for success would then use a null ad, so callers have to test the ad itself.
  LoadScript script;
  script.nullResult = true;
  // Must come before Load, since the script is meant for the next load of this format.
  ads().ScriptNextLoad(AdFormat::Interstitial, script);
  int calls = 0;
  InterstitialAd::Load(ads(), kInterstitialUnit, AdRequest(), [&](InterstitialAd ad, std::optional<LoadAdError> error) {
    ++calls;
    EXPECT_FALSE(ad);
    EXPECT_FALSE(error);
  });
  clock.Run(0.2);
  EXPECT_EQ(calls, 1);
}

TEST_F(MobileAdsTest, InitializationCompletesLaterAndLoadsWaitForIt) {
  // Equal bounds fix the delay at 0.5, so the checks can be placed just before and just after it.
  profile().init.delay = {0.5, 0.5};
  std::optional<InitializationStatus> status;
  ads().Initialize([&](const InitializationStatus& s) { status = s; });
  // The negative start value means that the load has not answered yet, since clock times here are
  // not negative.
  double loadedAt = -1.0;
  InterstitialAd::Load(ads(), kInterstitialUnit, AdRequest(), [&](InterstitialAd, auto) { loadedAt = clock.now(); });
  EXPECT_FALSE(status);
  // The clock stands at 0.45 after this run, 0.55 after the next and 0.75 after the last.
  // Initialization ends at 0.5, so a load time of at least 0.6 shows that the latency was added
  // after that point and not counted from the Load call. The tiny tolerance absorbs rounding in
  // the summed frame times.
  clock.Run(0.45);
  EXPECT_FALSE(status);
  EXPECT_LT(loadedAt, 0.0) << "the load waits for initialisation";
  clock.Run(0.1);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->getAdapterStatusMap().begin()->second.InitializationState, AdapterStatus::State::Ready);
  clock.Run(0.2);
  EXPECT_GE(loadedAt, 0.6 - 1e-9) << "latency counts from the end of initialisation";
}

TEST_F(MobileAdsTest, FailedInitializationReportsNotReadyAndLoadsFail) {
  profile().init.failureRate = 1.0;
  std::optional<InitializationStatus> status;
  ads().Initialize([&](const InitializationStatus& s) { status = s; });
  clock.Run(0.2);
  // The completion callback still runs after a failure, so success has to be read from the
  // adapter's state.
  ASSERT_TRUE(status);
  EXPECT_EQ(status->adapters.begin()->second.InitializationState, AdapterStatus::State::NotReady);
  EXPECT_EQ(ads().initState(), InitState::Failed);

  std::optional<LoadAdError> error;
  // Made after initialization has already failed, so the load is refused with an error and does
  // not wait for a state that will not come.
  RewardedAd::Load(ads(), kRewardedUnit, AdRequest(), [&](RewardedAd, std::optional<LoadAdError> e) { error = e; });
  clock.Run(0.2);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->GetCode(), AdMobErrorCode::InternalError);
  EXPECT_EQ(ctx.log.init(AdNetwork::AdMob).failed, 1u);
}

TEST_F(MobileAdsTest, SettingsAndTheExecutorAreRecorded) {
  ads().SetiOSAppPauseOnBackground(true);
  RequestConfiguration config;
  config.TestDeviceIds = {"SIMULATOR", "0123456789abcdef0123456789abcdef"};
  ads().SetRequestConfiguration(config);
  int ran = 0;
  // The action runs on the next step even though Initialize was never called, and not inside this
  // call.
  ads().ExecuteInUpdate([&] { ++ran; });
  EXPECT_EQ(ran, 0);
  clock.Step();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(ads().iOSAppPauseOnBackground());
  EXPECT_EQ(ads().GetRequestConfiguration().TestDeviceIds.size(), 2u);
  // The tag was never set, so it keeps its unspecified value and does not turn into a yes or a no.
  EXPECT_EQ(ads().GetRequestConfiguration().tagForChildDirectedTreatment, TagForChildDirectedTreatment::Unspecified);
  EXPECT_EQ(ctx.log.CountCalls("SetRequestConfiguration", AdNetwork::AdMob), 1u);
  EXPECT_EQ(ctx.log.CountCalls("ExecuteInUpdate", AdNetwork::AdMob), 1u);
}

TEST_F(MobileAdsTest, AppOpenAdKeepsItsOrientationAndUtcLoadTime) {
  // Moves the UTC clock off its starting value, so a load time that was merely left at the default
  // would not match.
  ctx.clock.AdvanceHours(1.0);
  const UtcTime before = ctx.clock.UtcNow();
  std::optional<AppOpenAd> held;
  AppOpenAd::Load(ads(), MobileAds::TestUnitId(AdFormat::AppOpen), ScreenOrientation::LandscapeLeft, AdRequest(),
                  [&](AppOpenAd ad, std::optional<LoadAdError> error) {
                    EXPECT_FALSE(error);
                    held = ad;
                  });
  clock.Run(0.2);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->orientation(), ScreenOrientation::LandscapeLeft);
  // The fixture's frame clock and the UTC clock are separate. Running frames does not move UTC
  // time, so the load time equals the instant read before the load.
  EXPECT_EQ(held->loadedAt(), before) << "the clock moves only when the hub advances it";
  EXPECT_TRUE(held->CanShowAd());
}

// Has no behaviour of its own; it only gives a callback an owner that the world can destroy.
class Owner : public Behaviour {
  HOLDOUT_CLASS(Owner, Behaviour)
};
HOLDOUT_REGISTER_CLASS(Owner, "MobileAdsTestOwner", nullptr)

TEST_F(MobileAdsTest, CallbacksOfADestroyedOwnerAreDropped) {
  World world;
  GameObject& go = world.CreateGameObject("manager");
  Owner& owner = go.AddComponent<Owner>();
  int calls = 0;
  // The owner is the last argument. It guards the callback alone, so the load goes on after the
  // owner is gone and the log still shows one answer.
  InterstitialAd::Load(ads(), kInterstitialUnit, AdRequest(), [&](InterstitialAd, auto) { ++calls; }, &owner);
  world.DestroyImmediate(&go);
  clock.Run(0.2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ctx.log.CountEvents("OnAdLoaded", AdNetwork::AdMob), 1u) << "the network still answered";
}

}  // namespace
}  // namespace Holdout::Services
