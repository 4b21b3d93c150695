#pragma once
// How a simulated ad network behaves: a plain settings struct per network and
// per ad format, with units beside each field. The JSON form
// (data/ads/networks.json) maps onto these one to one:
//
//   {
//     "format": "holdout.ad_networks/1",
//     "networks": {
//       "AdMob": {
//         "seed": 1,
//         "init": { "delay": [0.3, 0.8], "failureRate": 0.0,
//                   "error": { "code": 0, "message": "..." } },
//         "formats": {
//           "Banner": { "fillRate": 0.9, "loadLatency": [0.2, 1.0], ... },
//           ...
//         }
//       },
//       "AppLovin": { ... }, "UnityAds": { ... }
//     }
//   }
//
// Every member is optional; what is left out keeps the defaults below. Error
// codes are integers for AdMob and names for AppLovin ("NoFill") and Unity Ads
// ("NO_FILL", from the error kind of that step: initialisation, load or show).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Holdout::Services {

enum class AdNetwork { AdMob, AppLovin, UnityAds };
inline constexpr int kAdNetworkCount = 3;
const char* AdNetworkName(AdNetwork network);  // "AdMob", "AppLovin", "UnityAds"

enum class AdFormat { Banner, MRec, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 6;
// "Banner", "MRec", "Interstitial", "Rewarded", "RewardedInterstitial", "AppOpen"
const char* AdFormatName(AdFormat format);
std::optional<AdFormat> ParseAdFormat(std::string_view name);
// The formats each network serves: AdMob all but MRec (its medium rectangle
// is a banner size); AppLovin all but AppOpen; Unity Ads banner,
// interstitial and rewarded.
bool NetworkServes(AdNetwork network, AdFormat format);

// An error a network reports: its code (the enum value for AppLovin and Unity
// Ads) and message.
struct ProfileError {
  int code = 0;
  std::string message;
};

// A closed range [min, max]; a value is drawn uniformly from it.
struct Span {
  double min = 0.0;
  double max = 0.0;
};

struct FormatProfile {
  double fillRate = 1.0;               // [0, 1] share of loads that fill
  Span loadLatency{0.1, 0.1};          // [s] from the load call (or the end of initialisation) to its callback
  double showFailureRate = 0.0;        // [0, 1] share of shows of a ready ad that fail
  Span showDuration{2.0, 2.0};         // [s] a full-screen ad stays open before it closes
  double skipRate = 0.0;               // [0, 1] rewarded formats and Unity Ads: share of shows closed before the end
  double undeterminedRate = 0.0;       // [0, 1] Unity Ads: share of shows that end in the undetermined state
  double clickRate = 0.0;              // [0, 1] share of shown ads the player clicks
  std::int64_t revenueMinMicros = 1000;  // [micros of the currency] paid per impression, drawn in [min, max]
  std::int64_t revenueMaxMicros = 1000;
  std::string currency = "USD";
  std::string rewardType = "Reward";   // rewarded formats: what the earned reward carries
  double rewardAmount = 1.0;
  std::vector<ProfileError> loadErrors;  // a failed load reports one of these; empty: the network's no-fill error
  std::vector<ProfileError> showErrors;  // a failed show reports one of these; empty: the network's display error
};

struct InitProfile {
  Span delay{0.1, 0.1};     // [s] from the initialisation call to its completion
  double failureRate = 0.0;  // [0, 1]
  std::optional<ProfileError> error;  // reported when initialisation fails; unset: the network's default
};

struct NetworkProfile {
  std::uint64_t seed = 1;
  InitProfile init;
  std::array<FormatProfile, kAdFormatCount> formats;

  FormatProfile& format(AdFormat f) { return formats[static_cast<int>(f)]; }
  const FormatProfile& format(AdFormat f) const { return formats[static_cast<int>(f)]; }
};

struct AdNetworkProfiles {
  std::array<NetworkProfile, kAdNetworkCount> networks;
  // [s] simulated, from an HTTP remote-configuration fetch to its answer
  // ("remoteConfig": {"latency": [min, max]}).
  Span remoteConfigLatency{0.1, 0.1};

  NetworkProfile& network(AdNetwork n) { return networks[static_cast<int>(n)]; }
  const NetworkProfile& network(AdNetwork n) const { return networks[static_cast<int>(n)]; }
};

// The profiles a network starts with when none is loaded: every load fills
// after 0.1 s, nothing fails, full-screen ads stay open 2 s.
AdNetworkProfiles DefaultAdNetworkProfiles();

// Parses the JSON form. On failure returns false, leaves `out` unchanged and
// says why in `error` ("<source>: <json path>: <what was expected>").
// `sourceName` names the document in errors (a file name).
bool ParseAdNetworkProfiles(std::string_view text, std::string_view sourceName, AdNetworkProfiles& out,
                            std::string& error);
// Reads and parses a file (at most 1 MiB).
bool LoadAdNetworkProfiles(const std::string& path, AdNetworkProfiles& out, std::string& error);

}  // namespace Holdout::Services
