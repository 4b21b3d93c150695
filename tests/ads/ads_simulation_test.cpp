/*
 * Runs whole ad simulations through RunAdsSimulation and judges them by the report and the error
 * text they leave. Each case starts from ShippedOptions, which points at the repository's own data
 * files, and changes at most the fields it is about. After a true result the report is searched by
 * network and format or printed as a table. After a false one the error string has to name the
 * input at fault.
 */
#include "ads/ads_simulation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Kestrivane {
namespace {

using Holdout::Services::AdFormat;
using Holdout::Services::AdNetwork;

// The paths are built on HOLDOUT_SOURCE_DIR, so the tests do not depend on the working directory.
// Three minutes leave room for the once-a-minute returns to the foreground that the app-open check
// relies on.
AdsSimulationOptions ShippedOptions() {
  const std::string data = std::string(HOLDOUT_SOURCE_DIR) + "/data/ads/";
  AdsSimulationOptions o;
  o.config = data + "remote_config.json";
  o.networks = data + "networks.json";
  o.settings = data + "settings.json";
  o.seed = 7;
  o.minutes = 3.0;
  return o;
}

TEST(AdsSimulationTest, ShippedConfigurationServesEveryScriptedPlacement) {
  AdsReport report;
  std::string error;
  ASSERT_TRUE(RunAdsSimulation(ShippedOptions(), report, error)) << error;
  // Find may give null, so each row is asserted before it is dereferenced; a missing row then ends
  // the test instead of crashing it.
  const AdsReportRow* banner = report.Find(AdNetwork::AppLovin, AdFormat::Banner);
  ASSERT_NE(banner, nullptr);
  EXPECT_GT(banner->requests, 0u);
  const AdsReportRow* inter = report.Find(AdNetwork::AppLovin, AdFormat::Interstitial);
  ASSERT_NE(inter, nullptr);
  EXPECT_GT(inter->shows, 0u);
  const AdsReportRow* appOpen = report.Find(AdNetwork::AdMob, AdFormat::AppOpen);
  ASSERT_NE(appOpen, nullptr);
  EXPECT_GT(appOpen->shows, 0u) << "the app comes back to the foreground every minute";
  EXPECT_GT(report.TotalShows(), 0u);
  std::ostringstream table;
  PrintAdsReport(report, table);
  EXPECT_NE(table.str().find("AppLovin"), std::string::npos);
}

TEST(AdsSimulationTest, SameSeedSameReport) {
  AdsReport a, b;
  std::string error;
  ASSERT_TRUE(RunAdsSimulation(ShippedOptions(), a, error)) << error;
  // Both runs take the same options, so nothing the table prints may depend on the wall clock or
  // on state left by the first run.
  ASSERT_TRUE(RunAdsSimulation(ShippedOptions(), b, error)) << error;
  std::ostringstream ta, tb;
  PrintAdsReport(a, ta);
  PrintAdsReport(b, tb);
  EXPECT_EQ(ta.str(), tb.str());
}

TEST(AdsSimulationTest, BadInputsAreNamed) {
  AdsSimulationOptions o = ShippedOptions();
  o.settings = "/nonexistent/settings.json";
  AdsReport report;
  std::string error;
  EXPECT_FALSE(RunAdsSimulation(o, report, error));
  EXPECT_NE(error.find("/nonexistent/settings.json"), std::string::npos) << error;
  o = ShippedOptions();
  // This file exists, but it is the settings document in the place of the networks one, so the
  // failure has to come from its contents and not from opening it.
  o.networks = std::string(HOLDOUT_SOURCE_DIR) + "/data/ads/settings.json";
  EXPECT_FALSE(RunAdsSimulation(o, report, error));
  EXPECT_NE(error.find("settings.json"), std::string::npos) << error;
}

TEST(AdsSimulationTest, AConfigurationFileThatCannotBeUsedIsAnError) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("holdout_ads_config_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The text stops in the middle of a literal: it can be opened but not parsed.
  std::ofstream(dir / "broken.json") << R"({"format": "holdout.remote_config/1", "keys": {"EnableAds": tr)";
  const struct {
    std::string config;
    std::string says;
  } cases[] = {
      {(dir / "missing.json").string(), "missing.json: cannot read (No such file or directory)"},
      {dir.string(), dir.string() + ": cannot"},
      {(dir / "broken.json").string(), "broken.json"},
  };
  for (const auto& c : cases) {
    AdsSimulationOptions o = ShippedOptions();
    o.config = c.config;
    AdsReport report;
    std::string error;
    EXPECT_FALSE(RunAdsSimulation(o, report, error)) << c.config;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

TEST(AdsSimulationTest, TheReportSaysWhatBecameOfTheRemoteConfiguration) {
  AdsSimulationOptions o = ShippedOptions();
  o.minutes = 0.1;
  AdsReport report;
  std::string error;
  ASSERT_TRUE(RunAdsSimulation(o, report, error)) << error;
  // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
  // test.
  EXPECT_EQ(report.remoteConfig.rfind("fetched (", 0), 0u) << report.remoteConfig;

  // Nothing listens on port 1 of the loopback address.
  o.config = "http://127.0.0.1:1/config.json";
  // Unlike the unusable files above, a failed download does not fail the run: the result is still
  // true and the reason goes into the report.
  ASSERT_TRUE(RunAdsSimulation(o, report, error)) << error;
  EXPECT_EQ(report.remoteConfig,
            "failed: http://127.0.0.1:1/config.json: the request failed (Connection); no document kept, all ads off");
  EXPECT_EQ(report.TotalShows(), 0u) << "with no configuration every ad is off";
  std::ostringstream table;
  PrintAdsReport(report, table);
  EXPECT_EQ(table.str().rfind("remote configuration: failed: ", 0), 0u) << table.str();
}

}  // namespace
}  // namespace Kestrivane
