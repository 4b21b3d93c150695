/*
 * Checks the object that bundles the ad services with a shared callback queue, a UTC clock,
 * network reachability and app state. Some tests run it as a system of a world, where each step
 * pumps it, and others pump it by hand with chosen times. Those times have to rise, because the
 * queue does not go backwards. The last part covers loading profiles from a file and the
 * arithmetic of the UTC clock.
 */
#include "engine/services/phone_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/scene/world.h"

namespace Holdout::Services {
namespace {

using Strings = std::vector<std::string>;
constexpr float kFrame = 1.0f / 60.0f;

class Caller : public Behaviour {
  HOLDOUT_CLASS(Caller, Behaviour)
 public:
  void Update() override {
    // Makes its call on the first frame only, so the frame stored by the callback can be compared
    // with a known starting frame.
    if (world().time().frameCount != 1) return;
    MobileAds& ads = world().System<PhoneServices>().admob();
    ads.ExecuteInUpdate([this] { ranAtFrame = world().time().frameCount; });
  }
  // Stays at -1 until the callback runs, which no real frame number can be confused with.
  long long ranAtFrame = -1;
};
HOLDOUT_REGISTER_CLASS(Caller, "PhoneServicesTestCaller", nullptr)

TEST(PhoneServicesTest, AsAWorldSystemDeliversOnALaterFrame) {
  World world;
  world.System<PhoneServices>();
  Caller& caller = world.CreateGameObject("caller").AddComponent<Caller>();
  world.Step(kFrame);
  EXPECT_EQ(caller.ranAtFrame, -1) << "the call's own frame pumps after it, yet delivers nothing";
  world.Step(kFrame);
  EXPECT_EQ(caller.ranAtFrame, 2);
}

TEST(PhoneServicesTest, KeepsDeliveringWhileGameTimeIsFrozen) {
  World world;
  PhoneServices& phone = world.System<PhoneServices>();
  // Freezes game time, as a pause would. Callbacks must still arrive, or a game that pauses for an
  // ad would never hear that it had closed.
  world.time().timeScale = 0.0f;
  int ran = 0;
  phone.admob().ExecuteInUpdate([&] { ++ran; });
  phone.queue().Post(0.5, [&] { ++ran; });
  // 40 frames of 1/60 are about 0.667, which is past the 0.5 of the second callback, so both have
  // run by the end.
  for (int i = 0; i < 40; ++i) world.Step(kFrame);
  EXPECT_EQ(ran, 2);
  // Multiplying by 3600 turns hours into seconds. The tolerance allows for the rounding of a float
  // frame length summed 40 times.
  EXPECT_NEAR(TotalHours(phone.clock().UtcNow(), UtcClock::DefaultStart()) * 3600.0, 40 * kFrame, 1e-3)
      << "the UTC clock follows unscaled time";
}

TEST(PhoneServicesTest, ReachabilityTimelineDrivesTheApplication) {
  PhoneServices phone;
  Application app;
  phone.AttachApplication(&app);
  phone.reachability().AddOfflineWindow(1.0, 2.0);
  phone.reachability().AddWindow(3.0, 4.0, NetworkReachability::ReachableViaCarrierDataNetwork);
  struct Case {
    double t;
    NetworkReachability expected;
  };
  // The windows include their start and exclude their end: 1.0 is already offline, 2.0 is back on
  // the base state, and so is 4.0. The times rise from case to case because one object is pumped
  // throughout.
  for (const Case& c : {Case{0.5, NetworkReachability::ReachableViaLocalAreaNetwork},
                        Case{1.0, NetworkReachability::NotReachable}, Case{1.99, NetworkReachability::NotReachable},
                        Case{2.0, NetworkReachability::ReachableViaLocalAreaNetwork},
                        Case{3.5, NetworkReachability::ReachableViaCarrierDataNetwork},
                        Case{4.0, NetworkReachability::ReachableViaLocalAreaNetwork}}) {
    phone.Pump(c.t);
    EXPECT_EQ(app.internetReachability(), c.expected) << "at " << c.t;
  }
}

TEST(PhoneServicesTest, OfflineLoadsFailWithEachNetworksNetworkError) {
  PhoneServices phone;
  phone.reachability().SetBaseReachability(NetworkReachability::NotReachable);
  std::optional<LoadAdError> admob;
  InterstitialAd::Load(phone.admob(), MobileAds::TestUnitId(AdFormat::Interstitial), AdRequest(),
                       [&](InterstitialAd, std::optional<LoadAdError> e) { admob = e; });
  std::optional<MaxErrorCode> max;
  phone.applovin().callbacks.Interstitial.OnAdLoadFailedEvent +=
      [&](const std::string&, const MaxSdkBase::ErrorInfo& e) { max = e.Code; };
  phone.applovin().SetSdkKey("key");
  phone.applovin().InitializeSdk();
  // Called straight after InitializeSdk with no pump between. The expected error is NoNetwork, so
  // a load made while initialization is pending is not turned away as uninitialized.
  phone.applovin().LoadInterstitial("0123456789abcdef");
  phone.Pump(1.0);
  // The second pump is needed because a callback posted during the first one cannot run until a
  // later pump.
  phone.Pump(2.0);
  ASSERT_TRUE(admob);
  EXPECT_EQ(admob->GetCode(), AdMobErrorCode::NetworkError);
  ASSERT_TRUE(max);
  EXPECT_EQ(*max, MaxErrorCode::NoNetwork);
}

TEST(PhoneServicesTest, AppStateChangesReachSubscribersOnLaterFrames) {
  PhoneServices phone;
  Strings changes;
  phone.appStateNotifier().AppStateChanged += [&](AppState s) { changes.push_back(AppStateName(s)); };
  phone.appStateNotifier().ScheduleBackgroundWindow(1.0, 2.0);
  phone.appStateNotifier().SetAppState(AppState::Foreground);  // no change: nobody hears of it
  phone.Pump(0.5);
  EXPECT_TRUE(changes.empty());
  // This time lies inside the window from 1.0 to 2.0, so the change to background is heard here,
  // and the return is heard at 2.5.
  phone.Pump(1.5);
  EXPECT_EQ(changes, (Strings{"Background"}));
  phone.Pump(2.5);
  EXPECT_EQ(changes, (Strings{"Background", "Foreground"}));
  EXPECT_EQ(phone.appStateNotifier().state(), AppState::Foreground);
}

TEST(PhoneServicesTest, LoadsTheShippedProfilesAndRejectsABadFile) {
  PhoneServices phone;
  std::string error;
  ASSERT_TRUE(phone.LoadProfiles(std::string(HOLDOUT_SOURCE_DIR) + "/data/ads/networks.json", error)) << error;
  // The seed serves as a mark that the file's values reached the service. Seeing the same number
  // after the failed load shows that nothing was overwritten.
  EXPECT_EQ(phone.admob().profile().seed, 1001u);
  EXPECT_FALSE(phone.LoadProfiles("/nonexistent.json", error));
  EXPECT_EQ(phone.admob().profile().seed, 1001u) << "a failed load changes nothing";
}

TEST(UtcClockTest, CountsHoursBetweenInstants) {
  UtcClock clock;
  const UtcTime loaded = clock.UtcNow();
  // One minute short of four hours, since 1/60 of an hour is 60 seconds. The Advance below, which
  // takes seconds, supplies that minute and brings the difference to 4.0.
  clock.AdvanceHours(4.0 - 1.0 / 60.0);
  EXPECT_LT(TotalHours(clock.UtcNow(), loaded), 4.0);
  clock.Advance(60.0);
  EXPECT_DOUBLE_EQ(TotalHours(clock.UtcNow(), loaded), 4.0);
  // A negative step is ignored and raises no error, so elapsed time cannot shrink.
  clock.Advance(-10.0);
  EXPECT_DOUBLE_EQ(TotalHours(clock.UtcNow(), loaded), 4.0) << "the clock never goes back";
  EXPECT_EQ(FormatUtc(loaded), "2024-01-01T00:00:00.000000Z");
  EXPECT_EQ(FormatUtc(clock.UtcNow()), "2024-01-01T04:00:00.000000Z");
}

}  // namespace
}  // namespace Holdout::Services
