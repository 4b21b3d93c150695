/*
 * Registers `ads simulate` and turns its options into one simulation run. Parsed values land in an
 * AdsArgs held by a shared pointer; the callback copies them into the simulation's options, runs
 * it and prints the report. The callback returns nothing, so each of its paths sets exitCode
 * before it leaves.
 */
#include "ads_command.h"

#include <memory>
#include <ostream>
#include <string>

#include "ads/ads_simulation.h"
#include "options.h"

namespace HoldoutApp {
namespace {

// Defaults that let the command run with no arguments: the three JSON files come from the source
// tree's data folder, and an empty `offline` means that no offline spell was asked for.
struct AdsArgs {
  std::string config = std::string(HOLDOUT_SOURCE_DATA) + "/ads/remote_config.json";
  std::string networks = std::string(HOLDOUT_SOURCE_DATA) + "/ads/networks.json";
  std::string settings = std::string(HOLDOUT_SOURCE_DATA) + "/ads/settings.json";
  std::uint64_t seed = 1;
  double minutes = 5.0;
  std::string offline;
};

}  // namespace

void AddAdsCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode) {
  CLI::App* ads = app.add_subcommand("ads", "Ad networks: headless sessions");
  ads->require_subcommand(1);
  // CLI11 keeps references to these members and fills them while parsing, after this function has
  // returned. The callback's copy of the pointer keeps them alive until then.
  auto args = std::make_shared<AdsArgs>();
  CLI::App* simulate = ads->add_subcommand("simulate", "Run the ad start-up and a scripted session of placements");
  simulate->add_option("--config", args->config, "Remote configuration file or http(s) URL");
  simulate->add_option("--networks", args->networks, "Network profiles (holdout.ad_networks/1)");
  simulate->add_option("--settings", args->settings, "Ad settings (holdout.ad_settings/1)");
  simulate->add_option("--seed", args->seed, "Seed of the networks' draws")->check(UnsignedInteger());
  simulate->add_option("--minutes", args->minutes, "Minutes of session after start-up")->check(FiniteRange(0.0, 600.0));
  simulate->add_option("--offline", args->offline, "Offline spell A-B in seconds");
  simulate->callback([args, &out, &err, &exitCode] {
    Kestrivane::AdsSimulationOptions options;
    options.config = args->config;
    options.networks = args->networks;
    options.settings = args->settings;
    options.seed = args->seed;
    options.minutes = args->minutes;
    if (!args->offline.empty()) {
      double from = 0.0, to = 0.0;
      // The text is checked here, not by a validator on the option. "30-90" gives from = 30 and to
      // = 90; "90-30" ends as a usage error before anything is simulated.
      if (!ParseWindow(args->offline, from, to)) {
        err << "holdout ads simulate: --offline: expected A-B in seconds, finite, with 0 <= A < B, got \"" << args->offline
            << "\"\n";
        exitCode = kExitUsage;
        return;
      }
      options.offlineFrom = from;
      options.offlineTo = to;
    }
    Kestrivane::AdsReport report;
    std::string error;
    if (!Kestrivane::RunAdsSimulation(options, report, error)) {
      err << "holdout ads simulate: " << error << "\n";
      exitCode = kExitBadInput;
      return;
    }
    Kestrivane::PrintAdsReport(report, out);
    exitCode = kExitOk;
  });
}

}  // namespace HoldoutApp
