/*
 * Lets tests drive the start-up's ad objects through simulated frames and then read what happened
 * from the log and the call log. A test makes an AdsWorld, queues load or show results on its
 * phone if it needs them, calls Start with a document and moves time on with Frames, Seconds or
 * Settle. FullConfig is the base document in which tests switch keys off, and its identifiers are
 * the constants that assertions compare against.
 */
#pragma once
// A world with the phone services, the start-up's ad objects and a
// configuration document written to a per-test file, stepped with a fixed
// frame time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "ads/ad_objects.h"
#include "ads/ad_settings.h"
#include "ads/ads_manager.h"
#include "ads/app_lovin_and_admob_manager.h"
#include "ads/app_open_ad_manager.h"
#include "ads/google_ad_mob_manager.h"
#include "ads/home_screen.h"
#include "ads/no_internet.h"
#include "ads/remote_config_manager.h"
#include "ads/reward_handler.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/services/phone_services.h"

namespace Kestrivane::testing_support {

// Frames steps the world by this much each time, so tests give their timing tolerances as a few
// multiples of it.
inline constexpr float kFrame = 1.0f / 60.0f;

// The first digit after the slash tells the format and the last one the place in the list, so a
// recorded identifier shows where it came from.
inline const char* kBanner[] = {"ca-app-pub-1111111111111111/1000000001", "ca-app-pub-1111111111111111/1000000002",
                                "ca-app-pub-1111111111111111/1000000003"};
inline const char* kInterstitial[] = {"ca-app-pub-1111111111111111/2000000001",
                                      "ca-app-pub-1111111111111111/2000000002",
                                      "ca-app-pub-1111111111111111/2000000003"};
inline const char* kRewarded[] = {"ca-app-pub-1111111111111111/3000000001", "ca-app-pub-1111111111111111/3000000002",
                                  "ca-app-pub-1111111111111111/3000000003"};
inline constexpr const char* kAppOpenLandscape = "ca-app-pub-1111111111111111/4000000000";
inline constexpr const char* kAppOpenPortrait = "ca-app-pub-1111111111111111/4000000001";
inline constexpr const char* kMaxInterstitial = "aaaaaaaaaaaaaaa1";
inline constexpr const char* kMaxRewarded = "aaaaaaaaaaaaaaa2";
inline constexpr const char* kMaxBanner = "aaaaaaaaaaaaaaa3";

// Everything on: master, both networks, app-open, three identifiers per
// list, every format and placement.
inline Holdout::Services::RemoteConfigDocument FullConfig() {
  Holdout::Services::RemoteConfigDocument d;
  for (const char* key :
       {"EnableAds", "EnableAdmob", "EnableApplovin", "Admob3Ids", "EnableAppOpenAD", "Play", "CharacterSelection",
        "ModeSelection", "LevelSelection", "Pause", "Complete", "Failed", "Setting", "InGameInventory", "ReviveAds",
        "GetCoinsRewardAds", "GetPowerupRewardAds", "GetFuelStaminaRewardAds", "CharacterCarPurchaseRVRewardAds",
        "RewardCheckAll", "interstitialCheckAll", "BannerCheckAll", "SquareBannerCheckAll"})
    d.Set(key, true);
  d.Set("BannerPositions", std::int64_t{1});
  // The keys carry their index in brackets, for example "Banner_AD_ID(1)". The banner, square and
  // left lists share identifiers, so the identifier alone does not tell those three apart.
  for (int i = 0; i < 3; ++i) {
    const std::string s = "(" + std::to_string(i) + ")";
    // The explicit std::string matters where bools are accepted too: a bare const char* converts
    // to bool in preference to a string class.
    d.Set("Banner_AD_ID" + s, std::string(kBanner[i]));
    d.Set("Square_Banner_AD_ID" + s, std::string(kBanner[i]));
    d.Set("LeftBanner_AD_ID" + s, std::string(kBanner[i]));
    d.Set("interstitial_ID" + s, std::string(kInterstitial[i]));
    d.Set("Rewarded_AD_ID" + s, std::string(kRewarded[i]));
  }
  d.Set("AppOpen_AD_ID(0)", std::string(kAppOpenLandscape));
  d.Set("AppOpen_AD_ID(1)", std::string(kAppOpenPortrait));
  d.Set("AppLovinInterstitialAdID", std::string(kMaxInterstitial));
  d.Set("AppLovinRewardedAdID", std::string(kMaxRewarded));
  d.Set("AppLovinBannerAdID", std::string(kMaxBanner));
  return d;
}

// A failed load marks the running test as failed but does not stop it, because gtest's ASSERT
// macros work only in functions that return void.
inline std::shared_ptr<AdSettings> TestSettings() {
  auto s = std::make_shared<AdSettings>();
  std::string error;
  EXPECT_TRUE(LoadAdSettings(std::string(HOLDOUT_SOURCE_DIR) + "/data/ads/settings.json", *s, error)) << error;
  return s;
}

// A line of `level` starting with `prefix` (texts that end in an error's description).
inline bool LoggedStartingWith(const Holdout::LogCapture& log, Holdout::LogLevel level, const std::string& prefix) {
  for (const Holdout::LogLine& line : log.lines())
    if (line.level == level && line.text.rfind(prefix, 0) == 0) return true;
  return false;
}

// The order of the members matters: phone is a reference to a system inside world, so world has to
// be built first and destroyed last.
struct AdsWorld {
  Holdout::World world;
  Holdout::LogCapture log;
  Holdout::Services::PhoneServices& phone;
  AdObjects ads;
  std::string configPath;

  AdsWorld() : phone(world.System<Holdout::Services::PhoneServices>()) {
    phone.AttachApplication(&world.application());
    // This is null outside a running test, so an AdsWorld can be made only inside one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Two AdsWorlds in one test get the same path, so they have to follow one another, as they do
    // in the table-driven loops.
    configPath = ::testing::TempDir() + "ads_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
                 info->name() + ".json";
  }
  ~AdsWorld() { std::remove(configPath.c_str()); }

  void WriteConfig(const Holdout::Services::RemoteConfigDocument& doc) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the service is given its path.
    std::ofstream(configPath) << doc.Serialize();
    Holdout::Services::RemoteConfigSettings s;
    s.filePath = configPath;
    phone.remoteConfig().Configure(s);
  }

  // Writes the configuration and builds the start-up's ad objects.
  void Start(const Holdout::Services::RemoteConfigDocument& doc = FullConfig()) {
    WriteConfig(doc);
    ads = BuildAdObjects(world, TestSettings());
    // Editor settings of the facade in the game's scene.
    ads.facade->UnityBannerID = "Banner_Android";
    ads.facade->UnityInterstitialID = "Interstitial_Android";
    ads.facade->UnityRewardedID = "Rewarded_Android";
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Rounds up, so at least the time asked for passes: 0.25 s is 15 frames, and 0.26 s takes 16.
  void Seconds(double s) { Frames(static_cast<int>(std::ceil(s / kFrame))); }

  // Start-up through the configuration, the facade's 0.2 s and every
  // network's initialisation and first loads.
  void Settle() { Seconds(3.0); }

  // The handle's result is dereferenced unchecked, so call this only while the manager exists.
  RemoteConfigManager& rc() { return *ads.remoteConfig.Get(); }
  Holdout::Services::CallLog& calls() { return phone.callLog(); }
};

}  // namespace Kestrivane::testing_support
