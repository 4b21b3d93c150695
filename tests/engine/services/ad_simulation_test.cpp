// Behaviour the three simulated networks share: seeded determinism, the
// fill-rate extremes, and the call log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/phone_services.h"

namespace Holdout::Services {
namespace {

// One frame in seconds at 60 frames per second.
constexpr double kFrame = 1.0 / 60.0;
const std::string kAdMobUnit = MobileAds::TestUnitId(AdFormat::Interstitial);
const std::string kMaxUnit = "0123456789abcdef";
const std::string kUnityUnit = "Interstitial_Android";

// Keeps only the load results, which the fill-rate test compares. The show callbacks stay empty
// because RunScenario takes its results from the call log. The services are given a plain pointer
// to it, so it has to live for as long as they are pumped.
class Recorder : public IUnityAdsLoadListener, public IUnityAdsShowListener {
 public:
  void OnUnityAdsAdLoaded(const std::string&) override { results.push_back("unity loaded"); }
  void OnUnityAdsFailedToLoad(const std::string&, UnityAdsLoadError e, const std::string&) override {
    results.push_back(std::string("unity failed ") + ToString(e));
  }
  void OnUnityAdsShowFailure(const std::string&, UnityAdsShowError, const std::string&) override {}
  void OnUnityAdsShowStart(const std::string&) override {}
  void OnUnityAdsShowClick(const std::string&) override {}
  void OnUnityAdsShowComplete(const std::string&, UnityAdsShowCompletionState) override {}
  std::vector<std::string> results;
};

// Puts the rates strictly between 0 and 1 and gives the times a spread, so that a run depends on
// the random draws. With fixed outcomes, two seeds could produce the same log and the comparison
// of seeds would prove nothing.
AdNetworkProfiles Uncertain() {
  AdNetworkProfiles p = DefaultAdNetworkProfiles();
  for (NetworkProfile& n : p.networks)
    for (FormatProfile& f : n.formats) {
      f.fillRate = 0.5;
      f.loadLatency = {0.1, 1.0};
      f.showFailureRate = 0.2;
      f.showDuration = {0.5, 3.0};
      f.clickRate = 0.3;
      f.revenueMinMicros = 100;
      f.revenueMaxMicros = 9000;
    }
  return p;
}

// Runs the same calls on every network and returns what the log saw.
std::vector<std::string> RunScenario(std::uint64_t seed) {
  PhoneServices phone(Uncertain());
  // Comes before the first call, so that the scenario's draws follow from this seed.
  phone.Reseed(seed);
  Recorder unity;
  phone.admob().Initialize(nullptr);
  phone.applovin().SetSdkKey("key");
  phone.applovin().InitializeSdk();
  phone.unityAds().Initialize("1234567", true, nullptr);
  double t = 0.0;
  for (int round = 0; round < 30; ++round) {
    // AdMob hands the ad over in the callback, so it is shown there; the ad is empty when the load
    // failed.
    InterstitialAd::Load(phone.admob(), kAdMobUnit, AdRequest(), [](InterstitialAd ad, auto) {
      if (ad) ad.Show();
    });
    phone.applovin().LoadInterstitial(kMaxUnit);
    phone.unityAds().Load(kUnityUnit, &unity);
    // Pump takes the current time and not the time passed, so t keeps growing over all rounds.
    // Thirty frames are 0.5 s, which falls within the load time of 0.1 to 1.0 s: some loads are
    // ready at the checks below and others are not.
    for (int f = 0; f < 30; ++f) phone.Pump(t += kFrame);
    if (phone.applovin().IsInterstitialReady(kMaxUnit)) phone.applovin().ShowInterstitial(kMaxUnit);
    if (phone.unityAds().IsLoaded(kUnityUnit)) phone.unityAds().Show(kUnityUnit, &unity);
    // 200 frames are about 3.3 s, more than the longest show of 3 s, so a show started just above
    // can end before the next round.
    for (int f = 0; f < 200; ++f) phone.Pump(t += kFrame);
  }
  std::vector<std::string> out;
  // Times and details go into the text along with the outcomes, so two runs that differ only in
  // timing or revenue details can still be told apart.
  for (const CallRecord& c : phone.callLog().calls())
    out.push_back(std::to_string(c.time) + " " + AdNetworkName(c.network) + " " + c.operation + " " +
                  CallOutcomeName(c.outcome) + " " + c.detail);
  for (const EventRecord& e : phone.callLog().events())
    out.push_back(std::to_string(e.time) + " " + AdNetworkName(e.network) + " " + e.event + " " + e.detail);
  out.push_back(phone.callLog().Summary());
  return out;
}

TEST(AdSimulationTest, SameSeedGivesTheSameRunAndAnotherSeedAnother) {
  const auto first = RunScenario(42);
  EXPECT_EQ(RunScenario(42), first);
  EXPECT_NE(RunScenario(43), first);
}

struct FillCase {
  AdNetwork network;
  double fillRate;
  std::string expected;
};

// Twenty loads per case make a stray opposite result likely to show. Each case builds its own
// PhoneServices, so nothing carries over from one network or rate to the next.
TEST(AdSimulationTest, FillRateZeroAlwaysFailsAndOneAlwaysFills) {
  const FillCase cases[] = {
      {AdNetwork::AdMob, 1.0, "loaded"},         {AdNetwork::AdMob, 0.0, "failed 3"},
      {AdNetwork::AppLovin, 1.0, "loaded"},      {AdNetwork::AppLovin, 0.0, "failed NoFill"},
      {AdNetwork::UnityAds, 1.0, "unity loaded"}, {AdNetwork::UnityAds, 0.0, "unity failed NO_FILL"},
  };
  for (const FillCase& c : cases) {
    AdNetworkProfiles profiles = DefaultAdNetworkProfiles();
    profiles.network(c.network).format(AdFormat::Interstitial).fillRate = c.fillRate;
    PhoneServices phone(profiles);
    Recorder unity;
    std::vector<std::string> results;
    for (int i = 0; i < 20; ++i) {
      switch (c.network) {
        case AdNetwork::AdMob:
          InterstitialAd::Load(phone.admob(), kAdMobUnit, AdRequest(),
                               [&](InterstitialAd ad, std::optional<LoadAdError> e) {
                                 // The error is read only when the ad is empty, so a failed load
                                 // must bring one.
                                 results.push_back(ad ? "loaded" : "failed " + std::to_string(e->GetCode()));
                               });
          break;
        case AdNetwork::AppLovin:
          // Subscribing adds a handler each time, so doing it on every pass would record a single
          // load several times. The handlers are in place before initialisation and the first
          // load, so no result is missed.
          if (i == 0) {
            phone.applovin().callbacks.Interstitial.OnAdLoadedEvent +=
                [&](const std::string&, const MaxSdkBase::AdInfo&) { results.push_back("loaded"); };
            phone.applovin().callbacks.Interstitial.OnAdLoadFailedEvent +=
                [&](const std::string&, const MaxSdkBase::ErrorInfo& e) {
                  results.push_back(std::string("failed ") + ToString(e.Code));
                };
            phone.applovin().SetSdkKey("key");
            phone.applovin().InitializeSdk();
          }
          phone.applovin().LoadInterstitial(kMaxUnit);
          break;
        case AdNetwork::UnityAds:
          if (i == 0) phone.unityAds().Initialize("1234567", true, nullptr);
          phone.unityAds().Load(kUnityUnit, &unity);
          break;
      }
    }
    phone.Pump(1.0);  // ends initialisation; the waiting loads start now
    // The clock moves from 1.0 to 2.0, which gives the loads that waited for initialisation one
    // second to finish.
    phone.Pump(2.0);
    if (c.network == AdNetwork::UnityAds) results = unity.results;
    // Comparing with exactly twenty copies also catches a callback that was lost or came twice.
    EXPECT_EQ(results, std::vector<std::string>(20, c.expected)) << AdNetworkName(c.network) << " " << c.fillRate;
  }
}

TEST(AdSimulationTest, EveryCallIsRecordedWithItsTimeUnitAndOutcome) {
  PhoneServices phone;
  // Moves the clock off zero, so a record that missed the time would not pass by chance.
  phone.Pump(0.5);
  BannerView banner = phone.admob().CreateBannerView(MobileAds::TestUnitId(AdFormat::Banner), AdSize::Banner(),
                                                     AdPosition::TopRight);
  banner.LoadAd(AdRequest());
  phone.Pump(1.0);
  banner.Show();
  // Nothing was loaded here. Asking is still an accepted call whose detail holds the answer, while
  // showing is recorded as NotReady and counted as a show failure.
  EXPECT_FALSE(phone.applovin().IsRewardedAdReady(kMaxUnit));
  phone.applovin().ShowRewardedAd(kMaxUnit);
  phone.unityAds().Banner().SetPosition(BannerPosition::BOTTOM_CENTER);

  struct Expected {
    double time;
    AdNetwork network;
    std::optional<AdFormat> format;
    std::string operation;
    std::string unit;
    CallOutcome outcome;
  };
  const std::string bannerUnit = MobileAds::TestUnitId(AdFormat::Banner);
  // The load is logged as WillFill at 0.5, before the next Pump, so its outcome is settled when
  // the call is made and only delivered later.
  const Expected expected[] = {
      {0.5, AdNetwork::AdMob, AdFormat::Banner, "CreateBannerView", bannerUnit, CallOutcome::Accepted},
      {0.5, AdNetwork::AdMob, AdFormat::Banner, "LoadAd", bannerUnit, CallOutcome::WillFill},
      {1.0, AdNetwork::AdMob, AdFormat::Banner, "Show", bannerUnit, CallOutcome::Accepted},
      {1.0, AdNetwork::AppLovin, AdFormat::Rewarded, "IsRewardedAdReady", kMaxUnit, CallOutcome::Accepted},
      {1.0, AdNetwork::AppLovin, AdFormat::Rewarded, "ShowRewardedAd", kMaxUnit, CallOutcome::NotReady},
      {1.0, AdNetwork::UnityAds, AdFormat::Banner, "Banner.SetPosition", "", CallOutcome::Accepted},
  };
  const auto& calls = phone.callLog().calls();
  // Stops the test when the counts differ, since the loop indexes expected by the size of calls.
  ASSERT_EQ(calls.size(), std::size(expected));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].time, expected[i].time) << i;
    EXPECT_EQ(calls[i].network, expected[i].network) << i;
    EXPECT_EQ(calls[i].format, expected[i].format) << i;
    EXPECT_EQ(calls[i].operation, expected[i].operation) << i;
    EXPECT_EQ(calls[i].unitId, expected[i].unit) << i;
    EXPECT_EQ(calls[i].outcome, expected[i].outcome) << i;
  }
  EXPECT_EQ(calls[0].detail, "320x50 TopRight");
  EXPECT_EQ(calls[3].detail, "not ready");

  const AdCounters& c = phone.callLog().counters(AdNetwork::AdMob, AdFormat::Banner);
  EXPECT_EQ(c.loadRequests, 1u);
  EXPECT_EQ(c.loaded, 1u);
  EXPECT_EQ(phone.callLog().counters(AdNetwork::AppLovin, AdFormat::Rewarded).showFailures, 1u);
  EXPECT_NE(phone.callLog().Summary().find("AdMob Banner: loads 1/1"), std::string::npos)
      << phone.callLog().Summary();
}

}  // namespace
}  // namespace Holdout::Services
