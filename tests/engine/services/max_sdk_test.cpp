/*
 * Runs a mediation SDK against a simulated frame clock and checks the events it raises for
 * full-screen ads, banners and MRecs. The fixture subscribes to the interstitial and rewarded
 * groups and writes each event to one shared list, so the order across events is tested as well as
 * their presence. Banner and MRec tests attach their own handlers. Unlike a listener passed with
 * each call, the handlers stay attached for the life of the SDK object, so tests that repeat a
 * step clear the list between rounds.
 */
#include "engine/services/max_sdk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/services/service_test_support.h"

namespace Holdout::Services {
namespace {

using Testing::FrameClock;
using Strings = std::vector<std::string>;

// The valid ids are 16 characters drawn from 0-9 and a-f. The malformed-unit test relies on this
// form, since one of its ids differs from this one only in a final "g".
const std::string kInter = "0123456789abcdef";
const std::string kRewarded = "fedcba9876543210";
const std::string kBanner = "00112233445566aa";

class MaxSdkTest : public testing::Test {
 protected:
  // Attaches the same handlers to both groups. The reward event is watched on interstitials too,
  // so a reward paid there by mistake would show up in the list and fail the comparison.
  void SetUp() override {
    auto& c = max.callbacks;
    for (MaxSdkCallbacks::FullScreen* f : {&c.Interstitial, &c.Rewarded}) {
      const std::string tag = f == &c.Interstitial ? "inter " : "rewarded ";
      // The tag is captured by value because it is a local of this loop round and the handler
      // outlives it.
      f->OnAdLoadedEvent += [this, tag](const std::string&, const MaxSdkBase::AdInfo&) { events.push_back(tag + "loaded"); };
      f->OnAdLoadFailedEvent += [this, tag](const std::string&, const MaxSdkBase::ErrorInfo& e) {
        events.push_back(tag + "load failed " + ToString(e.Code));
      };
      f->OnAdDisplayedEvent += [this, tag](const std::string&, const MaxSdkBase::AdInfo&) { events.push_back(tag + "displayed"); };
      f->OnAdDisplayFailedEvent += [this, tag](const std::string&, const MaxSdkBase::ErrorInfo& e, const MaxSdkBase::AdInfo&) {
        events.push_back(tag + "display failed " + ToString(e.Code));
      };
      f->OnAdRevenuePaidEvent += [this, tag](const std::string&, const MaxSdkBase::AdInfo&) { events.push_back(tag + "revenue"); };
      f->OnAdReceivedRewardEvent += [this, tag](const std::string&, const MaxSdkBase::Reward& r, const MaxSdkBase::AdInfo&) {
        events.push_back(tag + "reward " + std::to_string(r.Amount));
      };
      f->OnAdHiddenEvent += [this, tag](const std::string&, const MaxSdkBase::AdInfo&) { events.push_back(tag + "hidden"); };
    }
  }
  void Initialize() {
    // Initialization succeeds with a non-empty key, so one character is enough here.
    max.SetSdkKey("k");
    max.InitializeSdk();
    clock.Run(0.2);
  }

  ServiceContext ctx;
  FrameClock clock{ctx};
  MaxSdk max{ctx};
  Strings events;
};

TEST_F(MaxSdkTest, InitializationReportsSuccessOnlyWithAnSdkKey) {
  // Each key gets its own context and SDK, since the state of the first initialization would
  // otherwise carry over into the second.
  for (const std::string key : {"", "key"}) {
    ServiceContext c;
    FrameClock frames(c);
    MaxSdk sdk(c);
    std::optional<MaxSdkBase::SdkConfiguration> config;
    sdk.callbacks.OnSdkInitializedEvent += [&](const MaxSdkBase::SdkConfiguration& s) { config = s; };
    sdk.SetSdkKey(key);
    sdk.InitializeSdk();
    EXPECT_FALSE(config);
    frames.Run(0.2);
    // The event arrives for the empty key too. Failure is told only by the flag inside the
    // configuration, so a handler must not take the event itself as success.
    ASSERT_TRUE(config);
    EXPECT_EQ(config->IsSuccessfullyInitialized, !key.empty());
    EXPECT_EQ(sdk.IsInitialized(), !key.empty());
  }
}

TEST_F(MaxSdkTest, LoadsBeforeInitializationFailAsNotInitialized) {
  // A load made without any initialization is not held back until one comes; it is answered with a
  // failure event.
  max.LoadInterstitial(kInter);
  clock.Run(0.2);
  EXPECT_EQ(events, (Strings{"inter load failed SdkNotInitialized"}));
}

TEST_F(MaxSdkTest, InterstitialLoadsShowsAndIsSpentByTheShow) {
  Initialize();
  max.LoadInterstitial(kInter);
  EXPECT_FALSE(max.IsInterstitialReady(kInter));
  clock.Run(0.2);
  EXPECT_TRUE(max.IsInterstitialReady(kInter));
  max.ShowInterstitial(kInter);
  // Readiness ends with the Show call itself, not when the ad is hidden, so a second show cannot
  // slip in while the first is running.
  EXPECT_FALSE(max.IsInterstitialReady(kInter));
  clock.Run(2.1);
  EXPECT_EQ(events, (Strings{"inter loaded", "inter displayed", "inter revenue", "inter hidden"}));

  events.clear();
  max.ShowInterstitial(kInter);
  clock.Step();
  EXPECT_EQ(events, (Strings{"inter display failed FullscreenAdNotReady"})) << "show before load fails by callback";
}

TEST_F(MaxSdkTest, RewardedSkipGivesNoRewardButStillHides) {
  Initialize();
  for (const bool skip : {false, true}) {
    // Drops the events of the previous round, so that each round is compared with a complete list
    // of its own.
    events.clear();
    max.LoadRewardedAd(kRewarded);
    clock.Run(0.2);
    // Scripted after the load and before the show. Revenue is expected in both rounds, because it
    // follows from the display, while the reward depends on watching to the end.
    max.ScriptNextShow(AdFormat::Rewarded, skip ? ShowScript::Skip() : ShowScript::Complete());
    max.ShowRewardedAd(kRewarded);
    clock.Run(2.1);
    const Strings expected = skip ? Strings{"rewarded loaded", "rewarded displayed", "rewarded revenue", "rewarded hidden"}
                                  : Strings{"rewarded loaded", "rewarded displayed", "rewarded revenue",
                                            "rewarded reward 1", "rewarded hidden"};
    EXPECT_EQ(events, expected) << (skip ? "skipped" : "completed");
  }
}

TEST_F(MaxSdkTest, MalformedUnitsNeverLoad) {
  Initialize();
  // Covers an empty id, a placeholder left unfilled, and an id of the right length with one
  // character outside a-f.
  for (const std::string unit : {"", "ENTER_ANDROID_MREC_AD_UNIT_ID_HERE", "0123456789abcdeg"}) {
    events.clear();
    max.LoadInterstitial(unit);
    clock.Run(0.2);
    EXPECT_EQ(events, (Strings{"inter load failed InvalidAdUnitId"})) << "unit '" << unit << "'";
  }
}

TEST_F(MaxSdkTest, NoFillReportsTheProfileErrorByName) {
  // Works on a copy, so the changes take effect only through SetProfile below.
  NetworkProfile p = max.profile();
  p.format(AdFormat::Interstitial).fillRate = 0.0;
  // With a single entry in the list there is only one error that can be reported, which makes the
  // expected name certain.
  p.format(AdFormat::Interstitial).loadErrors = {{static_cast<int>(MaxErrorCode::NetworkTimeout), "Network timeout"}};
  max.SetProfile(p);
  Initialize();
  max.LoadInterstitial(kInter);
  clock.Run(0.2);
  EXPECT_EQ(events, (Strings{"inter load failed NetworkTimeout"}));
  // The log keeps both the code's name and the profile's message, joined by a space, while the
  // event check above covers only the name.
  EXPECT_EQ(ctx.log.calls().back().detail, "NetworkTimeout Network timeout");
}

TEST_F(MaxSdkTest, BannerStaysHiddenUntilShownAndPaysOnItsFirstShow) {
  Initialize();
  int revenue = 0;
  std::optional<MaxSdkBase::ErrorInfo> failure;
  max.callbacks.Banner.OnAdRevenuePaidEvent += [&](const std::string&, const MaxSdkBase::AdInfo&) { ++revenue; };
  max.callbacks.Banner.OnAdLoadFailedEvent += [&](const std::string&, const MaxSdkBase::ErrorInfo& e) { failure = e; };
  // No separate load call follows: creating the banner is enough to make it ready for the show
  // below.
  max.CreateBanner(kBanner, MaxSdkBase::BannerPosition::BottomCenter);
  max.SetBannerBackgroundColor(kBanner, MaxSdkBase::Color::clear());
  clock.Run(0.2);
  EXPECT_TRUE(max.IsBannerCreated(kBanner));
  EXPECT_FALSE(max.IsBannerShowing(kBanner));
  // Revenue stays at 0 while the banner is loaded but hidden, since it is tied to being seen.
  EXPECT_EQ(revenue, 0);

  max.ShowBanner(kBanner);
  clock.Step();
  EXPECT_TRUE(max.IsBannerShowing(kBanner));
  EXPECT_EQ(revenue, 1);
  max.HideBanner(kBanner);
  EXPECT_FALSE(max.IsBannerShowing(kBanner));
  // Showing the same loaded banner again pays nothing more, so the count stays at 1.
  max.ShowBanner(kBanner);
  clock.Step();
  EXPECT_EQ(revenue, 1);
  EXPECT_EQ(max.BannerPositionOf(kBanner), MaxSdkBase::BannerPosition::BottomCenter);
  EXPECT_EQ(max.BannerBackgroundColor(kBanner).a, 0.0f);

  max.DestroyBanner(kBanner);
  EXPECT_FALSE(max.IsBannerCreated(kBanner));
  // Showing a destroyed banner neither recreates it nor raises a failure event. The only trace is
  // a log entry marked Ignored.
  max.ShowBanner(kBanner);
  EXPECT_EQ(ctx.log.calls().back().outcome, CallOutcome::Ignored);
  EXPECT_FALSE(failure);
}

TEST_F(MaxSdkTest, PlaceholderMRecReportsALoadFailure) {
  Initialize();
  std::optional<MaxSdkBase::ErrorInfo> failure;
  max.callbacks.MRec.OnAdLoadFailedEvent += [&](const std::string&, const MaxSdkBase::ErrorInfo& e) { failure = e; };
  // As with banners, creation alone starts the load, so the bad id is reported through the event
  // although the test never asks for a load.
  max.CreateMRec("ENTER_ANDROID_MREC_AD_UNIT_ID_HERE", MaxSdkBase::AdViewPosition::BottomCenter);
  clock.Run(0.2);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Code, MaxErrorCode::InvalidAdUnitId);
}

}  // namespace
}  // namespace Holdout::Services
