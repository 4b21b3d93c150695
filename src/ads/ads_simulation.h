#pragma once
// A headless ad session: the start-up's ad objects, the remote configuration
// from a file or URL, seeded network profiles and a scripted minute-by-minute
// session of placements (menu banners; the Play, Pause and Failed
// interstitials; rewarded checks and shows for GetCoins; background and
// foreground switches), with an optional offline spell. Ends with the report.
#include <cstdint>
#include <optional>
#include <string>

#include "ads/ads_report.h"

namespace Kestrivane {

struct AdsSimulationOptions {
  std::string config;        // a remote-configuration file, or an http(s) URL
  std::string networks;      // network profiles (holdout.ad_networks/1); empty: the defaults
  std::string settings;      // the ad settings file (holdout.ad_settings/1)
  std::optional<std::uint64_t> seed;
  double minutes = 5.0;      // [min] of session after start-up
  std::optional<double> offlineFrom;  // [s] unscaled
  std::optional<double> offlineTo;    // [s] unscaled
  float frameTime = 1.0f / 30.0f;     // [s]
};

// False with `error` when an input file cannot be used; the session itself
// never fails.
bool RunAdsSimulation(const AdsSimulationOptions& options, AdsReport& report, std::string& error);

}  // namespace Kestrivane
