/*
 * Exercises an ads service through a simulated frame clock and compares the listener callbacks
 * with exact lists of text. The fixture shares one ServiceContext between the clock and the
 * service, so running the clock is what lets a pending answer arrive. A typical test makes a call,
 * runs the clock, then reads the recorded events. Shows depend on a finished load, and loads
 * depend on initialization, so the helpers have to run in that order. The banner and component
 * tests also check state that the service keeps apart from its callbacks.
 */
#include "engine/services/advertisement.h"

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

// Records every listener callback as text.
class Listener : public IUnityAdsInitializationListener, public IUnityAdsLoadListener, public IUnityAdsShowListener {
 public:
  void OnInitializationComplete() override { events.push_back("init complete"); }
  // The free-text message is dropped here and in the other failure callbacks, so expectations rest
  // on the error code's name alone.
  void OnInitializationFailed(UnityAdsInitializationError e, const std::string&) override {
    events.push_back(std::string("init failed ") + ToString(e));
  }
  void OnUnityAdsAdLoaded(const std::string& p) override { events.push_back("loaded " + p); }
  void OnUnityAdsFailedToLoad(const std::string& p, UnityAdsLoadError e, const std::string&) override {
    events.push_back("load failed " + p + " " + ToString(e));
  }
  void OnUnityAdsShowFailure(const std::string& p, UnityAdsShowError e, const std::string&) override {
    events.push_back("show failed " + p + " " + ToString(e));
  }
  void OnUnityAdsShowStart(const std::string& p) override { events.push_back("start " + p); }
  void OnUnityAdsShowClick(const std::string& p) override { events.push_back("click " + p); }
  // The state is written as its integer value, so the expected strings end in 0, 1 or 2 and would
  // change if the enum were renumbered.
  void OnUnityAdsShowComplete(const std::string& p, UnityAdsShowCompletionState s) override {
    events.push_back("complete " + p + " " + std::to_string(static_cast<int>(s)));
  }
  Strings events;
};

class AdvertisementTest : public testing::Test {
 protected:
  // Clears the events after the run so that a test's exact lists do not begin with "init
  // complete". The 0.2 has to cover the whole initialization, or its callback would land in the
  // test's own list.
  void Initialize() {
    ads.Initialize("1234567", true, &listener);
    clock.Run(0.2);
    listener.events.clear();
  }
  // Leaves its "loaded" event in the listener, so a test that compares whole lists must clear it
  // first.
  void LoadRewarded() {
    ads.Load("Rewarded_iOS", &listener);
    clock.Run(0.2);
  }

  // Must stay the first member: the clock and the service are both constructed from it, and
  // reverse destruction order then keeps it alive until they are gone.
  ServiceContext ctx;
  FrameClock clock{ctx};
  Advertisement ads{ctx};
  Listener listener;
};

TEST_F(AdvertisementTest, InitializationCompletesOrFailsByCallback) {
  ads.Initialize("1234567", true, &listener);
  EXPECT_TRUE(listener.events.empty());
  clock.Run(0.2);
  EXPECT_EQ(listener.events, (Strings{"init complete"}));
  EXPECT_TRUE(ads.isInitialized());
  EXPECT_TRUE(ads.testMode());

  // A separate context and clock are needed because the fixture's service has already completed
  // its initialization by this point.
  ServiceContext c;
  FrameClock frames(c);
  Advertisement bad(c);
  Listener l;
  bad.Initialize("not-a-game-id", false, &l);
  frames.Run(0.2);
  EXPECT_EQ(l.events, (Strings{"init failed INVALID_ARGUMENT"}));
}

TEST_F(AdvertisementTest, LoadsWaitForInitializationAndFailAfterAFailedOne) {
  ads.Load("Interstitial_iOS", &listener);
  clock.Run(0.5);
  EXPECT_TRUE(listener.events.empty()) << "a load before Initialize waits for it";
  ads.Initialize("1234567", true, &listener);
  // One run covers both answers. Initialization ends first and the waiting load is answered after
  // it, so the order in the list is part of the check.
  clock.Run(0.3);
  EXPECT_EQ(listener.events, (Strings{"init complete", "loaded Interstitial_iOS"}));

  ServiceContext c;
  FrameClock frames(c);
  NetworkProfile p = DefaultAdNetworkProfiles().network(AdNetwork::UnityAds);
  // A rate of 1.0 forces the failure, which keeps the result independent of chance.
  p.init.failureRate = 1.0;
  Advertisement failing(c, p);
  Listener l;
  failing.Initialize("1234567", true, &l);
  // Issued while initialization is still pending. The load must get its own failure after the
  // initialization failure, and not wait forever.
  failing.Load("Interstitial_iOS", &l);
  frames.Run(0.3);
  EXPECT_EQ(l.events, (Strings{"init failed INTERNAL_ERROR", "load failed Interstitial_iOS INITIALIZE_FAILED"}));
}

TEST_F(AdvertisementTest, ShowEndsInTheScriptedCompletionState) {
  Initialize();
  struct Case {
    ShowScript script;
    int state;
  };
  // One service runs all three rounds, so the counters after the loop are sums. The undetermined
  // round adds to neither completed nor skipped, and only the completed round pays a reward, which
  // leaves each of the three counters at 1.
  for (const Case& c : {Case{ShowScript::Complete(), 1}, Case{ShowScript::Skip(), 0},
                        Case{ShowScript::Undetermined(), 2}}) {
    // Loaded again in each round because a show uses up the ad.
    LoadRewarded();
    listener.events.clear();
    // The script applies to the next show of this format, so it has to be set before Show and
    // again in every round.
    ads.ScriptNextShow(AdFormat::Rewarded, c.script);
    ads.Show("Rewarded_iOS", &listener);
    EXPECT_TRUE(listener.events.empty());
    // Has to outlast the whole ad, since both the start and the completion are expected after this
    // single run.
    clock.Run(2.1);
    EXPECT_EQ(listener.events,
              (Strings{"start Rewarded_iOS", "complete Rewarded_iOS " + std::to_string(c.state)}));
  }
  const AdCounters& counters = ctx.log.counters(AdNetwork::UnityAds, AdFormat::Rewarded);
  EXPECT_EQ(counters.completed, 1u);
  EXPECT_EQ(counters.skipped, 1u);
  EXPECT_EQ(counters.rewards, 1u);
}

TEST_F(AdvertisementTest, EachShowNeedsAFreshLoad) {
  Initialize();
  // Initialized but never loaded, which gives NOT_READY and not the NOT_INITIALIZED of the next
  // test.
  ads.Show("Rewarded_iOS", &listener);
  clock.Step();
  EXPECT_EQ(listener.events, (Strings{"show failed Rewarded_iOS NOT_READY"}));

  LoadRewarded();
  ads.Show("Rewarded_iOS", &listener);
  clock.Run(2.1);
  listener.events.clear();
  // The ad loaded above was spent by the show that has just ended, so this call fails exactly as
  // if nothing had ever been loaded.
  ads.Show("Rewarded_iOS", &listener);
  clock.Step();
  EXPECT_EQ(listener.events, (Strings{"show failed Rewarded_iOS NOT_READY"}));
}

TEST_F(AdvertisementTest, ShowBeforeInitializationFailsAsNotInitialized) {
  // Neither initialized nor loaded: the missing initialization is the error that gets reported.
  ads.Show("Interstitial_iOS", &listener);
  clock.Step();
  EXPECT_EQ(listener.events, (Strings{"show failed Interstitial_iOS NOT_INITIALIZED"}));
}

TEST_F(AdvertisementTest, PlacementFormatFollowsItsNameUnlessSet) {
  EXPECT_EQ(ads.PlacementFormat("Rewarded_Android"), AdFormat::Rewarded);
  EXPECT_EQ(ads.PlacementFormat("Interstitial_iOS"), AdFormat::Interstitial);
  // This name contains neither format word, so the rewarded format comes from the explicit
  // setting.
  ads.SetPlacementFormat("video", AdFormat::Rewarded);
  EXPECT_EQ(ads.PlacementFormat("video"), AdFormat::Rewarded);
}

TEST_F(AdvertisementTest, BannerLoadsShowsHidesAndIsDestroyed) {
  Initialize();
  Strings events;
  UnityBanner& banner = ads.Banner();
  // Set before anything is loaded and read again on the last line, so the position has to survive
  // showing, hiding and destruction.
  banner.SetPosition(BannerPosition::TOP_CENTER);
  banner.Show("Banner_iOS", BannerOptions{});
  EXPECT_FALSE(banner.IsShowing()) << "nothing shows before a load";
  banner.Load("Banner_iOS", BannerLoadOptions{[&] { events.push_back("loaded"); },
                                              [&](const std::string& m) { events.push_back("error " + m); }});
  clock.Run(0.2);
  EXPECT_EQ(events, (Strings{"loaded"}));
  EXPECT_TRUE(banner.isLoaded());

  BannerOptions options;
  options.showCallback = [&] { events.push_back("shown"); };
  options.hideCallback = [&] { events.push_back("hidden"); };
  banner.Show("Banner_iOS", options);
  clock.Step();
  EXPECT_TRUE(banner.IsShowing());
  banner.Hide();
  clock.Step();
  EXPECT_EQ(events, (Strings{"loaded", "shown", "hidden"}));
  EXPECT_TRUE(banner.isLoaded()) << "hiding keeps the banner";
  // Passing true drops the loaded banner at once, with no clock step needed, whereas the plain
  // Hide above kept it.
  banner.Hide(true);
  EXPECT_FALSE(banner.isLoaded());
  EXPECT_EQ(banner.position(), BannerPosition::TOP_CENTER);
}

// A listener that is also a scene component, so the world decides how long it lives. Success and
// failure both count, so a late answer of either kind would be noticed.
class ListenerComponent : public Behaviour, public IUnityAdsLoadListener {
  HOLDOUT_CLASS(ListenerComponent, Behaviour)
 public:
  void OnUnityAdsAdLoaded(const std::string&) override { ++(*calls); }
  void OnUnityAdsFailedToLoad(const std::string&, UnityAdsLoadError, const std::string&) override { ++(*calls); }
  // Points to a counter owned by the test, because a member of the component could not be read
  // after the component is destroyed.
  int* calls = nullptr;
};
HOLDOUT_REGISTER_CLASS(ListenerComponent, "AdvertisementTestListener", nullptr)

TEST_F(AdvertisementTest, ADestroyedComponentListenerIsNotCalled) {
  Initialize();
  World world;
  GameObject& go = world.CreateGameObject("unit");
  ListenerComponent& component = go.AddComponent<ListenerComponent>();
  int calls = 0;
  component.calls = &calls;
  ads.Load("Interstitial_iOS", &component);
  // Destroys the listener between the call and its answer. Only the callback is dropped: the load
  // still finishes, as IsLoaded shows.
  world.DestroyImmediate(&go);
  clock.Run(0.2);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ads.IsLoaded("Interstitial_iOS"));
}

}  // namespace
}  // namespace Holdout::Services
