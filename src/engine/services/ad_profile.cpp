/*
 * Turns the JSON description of the simulated ad networks into profile structs, and maps networks
 * and formats to and from their names. LoadAdNetworkProfiles reads a file into memory and hands
 * the text to ParseAdNetworkProfiles, which checks size, depth, syntax and format tag before it
 * looks at any setting. The document is then walked from network to format to error, each level
 * working on a copy of the defaults and handing it back only when the whole level is valid. The
 * first problem ends the parse, with one message that names the source and the JSON path.
 */
#include "engine/services/ad_profile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/services/ad_errors.h"
#include "engine/services/json_limits.h"

namespace Holdout::Services {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kFormatTag = "holdout.ad_networks/1";
// Checked both while a file is read and on the text itself, since ParseAdNetworkProfiles can be
// called without a file. A document of exactly 1048576 bytes still passes.
constexpr std::size_t kMaxDocumentBytes = std::size_t{1} << 20;
constexpr int kMaxDepth = 16;
constexpr double kMaxSeconds = 3600.0;
constexpr std::size_t kMaxMessageLength = 1024;
constexpr std::size_t kMaxErrorsPerList = 64;

// The position of a name is the value of its AdFormat: AdFormatName indexes with the enum and
// ParseAdFormat casts the index back. A new format must be added at the same place in both.
constexpr std::array<const char*, kAdFormatCount> kFormatNames{"Banner",   "MRec",          "Interstitial",
                                                               "Rewarded", "RewardedInterstitial", "AppOpen"};

// The step an error belongs to. It matters for Unity Ads alone, which has a separate set of error
// names for each step.
enum class ErrorKind { Init, Load, Show };

// Checks and converts one document. Each reader returns false after writing the message, so
// callers chain the calls with && or || and return at the first failure without adding a message
// of their own.
class Parser {
 public:
  Parser(std::string_view source, std::string& error) : source_(source), error_(error) {}

  // Returns false so that a check can report and leave in one statement. A bad seed reads like
  // "networks.json: networks.AdMob.seed: expected a whole number, at least 0".
  bool Fail(const std::string& path, std::string_view what) {
    error_ = std::string(source_) + ": " + path + ": " + std::string(what);
    return false;
  }

  // Rejects members outside `allowed`, so a misspelt setting is never ignored.
  bool OnlyMembers(const Json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) {
    // Reports the first member that is not in the list, with its full path, so the message points
    // at the misspelt key itself.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (std::string_view a : allowed) known = known || it.key() == a;
      if (!known) return Fail(Join(path, it.key()), "unknown setting");
    }
    return true;
  }

  static std::string Join(const std::string& path, std::string_view key) {
    // The empty path stands for the document root, so a root member is reported as "networks" and
    // not as ".networks".
    return path.empty() ? std::string(key) : path + "." + std::string(key);
  }

  bool Rate(const Json& v, const std::string& path, double& out) {
    // The type test must come first, because get<double>() throws on a value that is not a number.
    // Integers pass too, so 0 and 1 are valid rates.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0 || v.get<double>() > 1.0)
      return Fail(path, "expected a number in [0, 1]");
    out = v.get<double>();
    return true;
  }

  bool Seconds(const Json& v, const std::string& path, double& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0 || v.get<double>() > kMaxSeconds)
      return Fail(path, "expected a number of seconds in [0, 3600]");
    out = v.get<double>();
    return true;
  }

  // A number (both ends) or [min, max] with min <= max.
  bool SecondsSpan(const Json& v, const std::string& path, Span& out) {
    // Filled separately from `out`, so a pair whose second number is bad does not leave a new min
    // beside an old max.
    Span s;
    if (v.is_number()) {
      if (!Seconds(v, path, s.min)) return false;
      // A single number is a range of no width: 0.5 becomes [0.5, 0.5], so the value drawn from it
      // is fixed.
      s.max = s.min;
    } else if (v.is_array() && v.size() == 2) {
      if (!Seconds(v[0], path + "[0]", s.min) || !Seconds(v[1], path + "[1]", s.max)) return false;
      if (s.max < s.min) return Fail(path, "expected [min, max] with min <= max");
    } else {
      return Fail(path, "expected a number of seconds or [min, max]");
    }
    out = s;
    return true;
  }

  bool Micros(const Json& v, const std::string& path, std::int64_t& out) {
    // The JSON type decides, not the value: 1000 is accepted, 1000.0 is a floating-point number
    // and is refused. A whole number too large for a signed 64-bit value turns negative in the
    // conversion and is refused by the same test.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0)
      return Fail(path, "expected a whole number of micros, at least 0");
    out = v.get<std::int64_t>();
    return true;
  }

  bool Text(const Json& v, const std::string& path, std::string& out, std::size_t maxLength) {
    // The limit counts bytes of UTF-8, not characters, so accented text reaches it sooner. get_ref
    // measures the string without copying it.
    if (!v.is_string() || v.get_ref<const std::string&>().size() > maxLength)
      return Fail(path, "expected a string of at most " + std::to_string(maxLength) + " bytes");
    out = v.get<std::string>();
    return true;
  }

  // Both members are required here, unlike the settings around it: an error with only a code or
  // only a message is refused. `kind` tells which Unity Ads names are valid at this place.
  bool Error(const Json& v, const std::string& path, AdNetwork network, ErrorKind kind, ProfileError& out) {
    if (!v.is_object()) return Fail(path, "expected an object with \"code\" and \"message\"");
    if (!OnlyMembers(v, path, {"code", "message"})) return false;
    if (!v.contains("code")) return Fail(Join(path, "code"), "missing");
    if (!v.contains("message")) return Fail(Join(path, "message"), "missing");
    ProfileError entry;
    const Json& code = v["code"];
    const std::string codePath = Join(path, "code");
    if (network == AdNetwork::AdMob) {
      // Compared as a 64-bit value before it is narrowed to int, so 3000000000 is refused and does
      // not wrap to a negative code.
      if (!code.is_number_integer() || code.get<std::int64_t>() < std::numeric_limits<int>::min() ||
          code.get<std::int64_t>() > std::numeric_limits<int>::max())
        return Fail(codePath, "expected an integer error code");
      entry.code = code.get<int>();
    } else {
      if (!code.is_string()) return Fail(codePath, "expected an error name");
      const std::string& name = code.get_ref<const std::string&>();
      // Stays empty when no table knows the name, which keeps the single failure message below for
      // all the branches. The numeric code cannot signal this, as 0 may be a real code.
      std::optional<int> parsed;
      if (network == AdNetwork::AppLovin) {
        if (auto c = ParseMaxErrorCode(name)) parsed = static_cast<int>(*c);
      } else if (kind == ErrorKind::Init) {
        // The three Unity Ads enums are separate types with their own numbering, so the name has
        // to be looked up in the one for this step. The simulator casts the stored int back to
        // that same enum.
        if (auto c = ParseUnityAdsInitializationError(name)) parsed = static_cast<int>(*c);
      } else if (kind == ErrorKind::Load) {
        if (auto c = ParseUnityAdsLoadError(name)) parsed = static_cast<int>(*c);
      } else if (auto c = ParseUnityAdsShowError(name)) {
        parsed = static_cast<int>(*c);
      }
      if (!parsed) return Fail(codePath, "unknown error name \"" + name + "\" for this network and step");
      entry.code = *parsed;
    }
    if (!Text(v["message"], Join(path, "message"), entry.message, kMaxMessageLength)) return false;
    out = std::move(entry);
    return true;
  }

  bool ErrorList(const Json& v, const std::string& path, AdNetwork network, ErrorKind kind,
                 std::vector<ProfileError>& out) {
    // An empty array is valid and clears the list, after which the network's stock error is
    // reported.
    if (!v.is_array() || v.size() > kMaxErrorsPerList)
      return Fail(path, "expected an array of at most " + std::to_string(kMaxErrorsPerList) + " errors");
    std::vector<ProfileError> list;
    for (std::size_t i = 0; i < v.size(); ++i) {
      ProfileError e;
      // The index goes into the path, so the third bad entry is reported as "loadErrors[2]".
      if (!Error(v[i], path + "[" + std::to_string(i) + "]", network, kind, e)) return false;
      list.push_back(std::move(e));
    }
    out = std::move(list);
    return true;
  }

  // `out` is both the starting point and the result: it comes in holding the defaults, and members
  // left out keep them.
  bool Format(const Json& v, const std::string& path, AdNetwork network, AdFormat format, FormatProfile& out) {
    if (!v.is_object()) return Fail(path, "expected an object");
    const bool banner = format == AdFormat::Banner || format == AdFormat::MRec;
    const bool rewarded = format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
    if (!OnlyMembers(v, path,
                     {"fillRate", "loadLatency", "showFailureRate", "showDuration", "skipRate", "undeterminedRate",
                      "clickRate", "revenueMicros", "currency", "reward", "loadErrors", "showErrors"}))
      return false;
    // A setting that would have no effect for this format or network is an error, even when its
    // value is valid. These tests come before any value is read, so the message is about the
    // misplaced setting and not about its contents.
    for (const char* fullScreenOnly : {"showFailureRate", "showDuration", "showErrors", "skipRate", "undeterminedRate"})
      if (banner && v.contains(fullScreenOnly)) return Fail(Join(path, fullScreenOnly), "not used by banner formats");
    if (v.contains("reward") && !rewarded) return Fail(Join(path, "reward"), "used by rewarded formats only");
    if (v.contains("skipRate") && !rewarded && network != AdNetwork::UnityAds)
      return Fail(Join(path, "skipRate"), "used by rewarded formats and Unity Ads only");
    if (v.contains("undeterminedRate") && network != AdNetwork::UnityAds)
      return Fail(Join(path, "undeterminedRate"), "used by Unity Ads only");

    // All changes go to this copy, so a failure halfway leaves `out` as it was.
    FormatProfile p = out;
    if (v.contains("fillRate") && !Rate(v["fillRate"], Join(path, "fillRate"), p.fillRate)) return false;
    if (v.contains("loadLatency") && !SecondsSpan(v["loadLatency"], Join(path, "loadLatency"), p.loadLatency))
      return false;
    if (v.contains("showFailureRate") && !Rate(v["showFailureRate"], Join(path, "showFailureRate"), p.showFailureRate))
      return false;
    if (v.contains("showDuration") && !SecondsSpan(v["showDuration"], Join(path, "showDuration"), p.showDuration))
      return false;
    if (v.contains("skipRate") && !Rate(v["skipRate"], Join(path, "skipRate"), p.skipRate)) return false;
    if (v.contains("undeterminedRate") &&
        !Rate(v["undeterminedRate"], Join(path, "undeterminedRate"), p.undeterminedRate))
      return false;
    // Both are shares of the same shows, so they must fit into one whole: 0.7 and 0.4 add up to
    // 1.1 and are refused. The test uses the merged values, after both members were read, so it
    // also holds when only one of them is given.
    if (p.skipRate + p.undeterminedRate > 1.0)
      return Fail(Join(path, "skipRate"), "skipRate and undeterminedRate together must not exceed 1");
    if (v.contains("clickRate") && !Rate(v["clickRate"], Join(path, "clickRate"), p.clickRate)) return false;
    if (v.contains("revenueMicros")) {
      const Json& r = v["revenueMicros"];
      const std::string rp = Join(path, "revenueMicros");
      // Both ends are written together in either form. Were only one replaced, a new minimum of
      // 5000 could sit above the default maximum of 1000.
      if (r.is_array() && r.size() == 2) {
        if (!Micros(r[0], rp + "[0]", p.revenueMinMicros) || !Micros(r[1], rp + "[1]", p.revenueMaxMicros))
          return false;
        if (p.revenueMaxMicros < p.revenueMinMicros) return Fail(rp, "expected [min, max] with min <= max");
      } else if (r.is_number()) {
        // Any number enters this branch, so 1.5 gets the message about whole micros from Micros
        // and not the one about the shape of the value.
        if (!Micros(r, rp, p.revenueMinMicros)) return false;
        p.revenueMaxMicros = p.revenueMinMicros;
      } else {
        return Fail(rp, "expected a whole number of micros or [min, max]");
      }
    }
    if (v.contains("currency")) {
      const Json& c = v["currency"];
      // Only the shape is tested, three capital letters A to Z; there is no list of known
      // currencies. The size test also keeps the letter test from accepting an empty string.
      const bool code = c.is_string() && c.get_ref<const std::string&>().size() == 3 &&
                        std::all_of(c.get_ref<const std::string&>().begin(), c.get_ref<const std::string&>().end(),
                                    [](char ch) { return ch >= 'A' && ch <= 'Z'; });
      if (!code) return Fail(Join(path, "currency"), "expected a three-letter currency code such as \"USD\"");
      p.currency = c.get<std::string>();
    }
    if (v.contains("reward")) {
      const Json& r = v["reward"];
      const std::string rp = Join(path, "reward");
      if (!r.is_object()) return Fail(rp, "expected an object with \"type\" and \"amount\"");
      if (!OnlyMembers(r, rp, {"type", "amount"})) return false;
      if (r.contains("type") && !Text(r["type"], Join(rp, "type"), p.rewardType, 256)) return false;
      if (r.contains("amount")) {
        const Json& a = r["amount"];
        // No upper limit and no need for a whole number, so 0 and 2.5 are both valid amounts.
        if (!a.is_number() || !std::isfinite(a.get<double>()) || a.get<double>() < 0.0)
          return Fail(Join(rp, "amount"), "expected a number, at least 0");
        p.rewardAmount = a.get<double>();
      }
    }
    // A given list replaces the earlier one as a whole; entries are not merged.
    if (v.contains("loadErrors") &&
        !ErrorList(v["loadErrors"], Join(path, "loadErrors"), network, ErrorKind::Load, p.loadErrors))
      return false;
    if (v.contains("showErrors") &&
        !ErrorList(v["showErrors"], Join(path, "showErrors"), network, ErrorKind::Show, p.showErrors))
      return false;
    out = std::move(p);
    return true;
  }

  bool Network(const Json& v, const std::string& path, AdNetwork network, NetworkProfile& out) {
    if (!v.is_object()) return Fail(path, "expected an object");
    if (!OnlyMembers(v, path, {"seed", "init", "formats"})) return false;
    // Works like the copy in Format, one level up: a mistake in the last format also discards the
    // seed and the initialisation settings read before it.
    NetworkProfile p = out;
    if (v.contains("seed")) {
      const Json& s = v["seed"];
      // The full unsigned 64-bit range is allowed, so large seeds must not be forced through a
      // signed type. The signed test runs only for values not already stored as unsigned.
      if (!s.is_number_unsigned() && !(s.is_number_integer() && s.get<std::int64_t>() >= 0))
        return Fail(Join(path, "seed"), "expected a whole number, at least 0");
      p.seed = s.get<std::uint64_t>();
    }
    if (v.contains("init")) {
      const Json& i = v["init"];
      const std::string ip = Join(path, "init");
      if (!i.is_object()) return Fail(ip, "expected an object");
      if (!OnlyMembers(i, ip, {"delay", "failureRate", "error"})) return false;
      if (i.contains("delay") && !SecondsSpan(i["delay"], Join(ip, "delay"), p.init.delay)) return false;
      if (i.contains("failureRate") && !Rate(i["failureRate"], Join(ip, "failureRate"), p.init.failureRate))
        return false;
      if (i.contains("error")) {
        // Parsed into a local first because the target is an optional: it becomes set only when
        // the error is valid, and unset means the network's default error.
        ProfileError e;
        if (!Error(i["error"], Join(ip, "error"), network, ErrorKind::Init, e)) return false;
        p.init.error = std::move(e);
      }
    }
    if (v.contains("formats")) {
      const Json& f = v["formats"];
      const std::string fp = Join(path, "formats");
      if (!f.is_object()) return Fail(fp, "expected an object of formats");
      for (auto it = f.begin(); it != f.end(); ++it) {
        const auto format = ParseAdFormat(it.key());
        if (!format) return Fail(Join(fp, it.key()), "unknown ad format");
        // A known format that this network does not serve gets its own message, so MRec under
        // AdMob is not reported as a misspelling.
        if (!NetworkServes(network, *format))
          return Fail(Join(fp, it.key()), std::string("not a format ") + AdNetworkName(network) + " serves");
        // Writes straight into `p`, which is itself a copy, so a format finished before a later
        // one fails never reaches the caller.
        if (!Format(it.value(), Join(fp, it.key()), network, *format, p.format(*format))) return false;
      }
    }
    out = std::move(p);
    return true;
  }

 private:
  // A view, not a copy: the source name and the error string must both outlive the parser.
  std::string_view source_;
  std::string& error_;
};

}  // namespace

// These strings are also the keys expected under "networks" in the JSON, so changing one changes
// the file format.
const char* AdNetworkName(AdNetwork network) {
  switch (network) {
    case AdNetwork::AdMob: return "AdMob";
    case AdNetwork::AppLovin: return "AppLovin";
    case AdNetwork::UnityAds: return "UnityAds";
  }
  return "";
}

const char* AdFormatName(AdFormat format) { return kFormatNames[static_cast<int>(format)]; }

// The match is exact and case-sensitive: "Banner" is found, "banner" is not.
std::optional<AdFormat> ParseAdFormat(std::string_view name) {
  for (int i = 0; i < kAdFormatCount; ++i)
    if (name == kFormatNames[i]) return static_cast<AdFormat>(i);
  return std::nullopt;
}

bool NetworkServes(AdNetwork network, AdFormat format) {
  switch (network) {
    case AdNetwork::AdMob: return format != AdFormat::MRec;
    case AdNetwork::AppLovin: return format != AdFormat::AppOpen;
    case AdNetwork::UnityAds:
      return format == AdFormat::Banner || format == AdFormat::Interstitial || format == AdFormat::Rewarded;
  }
  return false;
}

AdNetworkProfiles DefaultAdNetworkProfiles() {
  AdNetworkProfiles p;
  // Gives AdMob seed 1, AppLovin 2 and UnityAds 3, so that the networks do not start from the same
  // seed.
  for (int i = 0; i < kAdNetworkCount; ++i) p.networks[i].seed = static_cast<std::uint64_t>(i + 1);
  return p;
}

bool ParseAdNetworkProfiles(std::string_view text, std::string_view sourceName, AdNetworkProfiles& out,
                            std::string& error) {
  Parser parser(sourceName, error);
  // Size and depth are tested on the raw text, before the parser builds anything from it.
  if (text.size() > kMaxDocumentBytes) return parser.Fail("$", "document larger than 1 MiB");
  if (JsonNestingDepth(text, kMaxDepth) > kMaxDepth)
    return parser.Fail("$", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
  // With exceptions turned off, a syntax error gives a discarded value, which the next line turns
  // into an ordinary failure.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return parser.Fail("$", "not valid JSON");
  if (!doc.is_object()) return parser.Fail("$", "expected an object");
  if (!parser.OnlyMembers(doc, "", {"format", "networks", "remoteConfig"})) return false;
  // The tag is required and compared whole, version included. A document holding nothing else is
  // valid and yields the defaults.
  if (!doc.contains("format") || !doc["format"].is_string() || doc["format"].get<std::string>() != kFormatTag)
    return parser.Fail("format", "expected \"" + std::string(kFormatTag) + "\"");
  // Starts from the defaults and not from `out`, so loading a second document does not keep
  // settings of the first.
  AdNetworkProfiles profiles = DefaultAdNetworkProfiles();
  if (doc.contains("networks")) {
    const Json& n = doc["networks"];
    if (!n.is_object()) return parser.Fail("networks", "expected an object of networks");
    for (auto it = n.begin(); it != n.end(); ++it) {
      std::optional<AdNetwork> network;
      // Compares with the names of AdNetworkName, so there is no second table of network keys to
      // keep in step.
      for (int i = 0; i < kAdNetworkCount; ++i)
        if (it.key() == AdNetworkName(static_cast<AdNetwork>(i))) network = static_cast<AdNetwork>(i);
      if (!network) return parser.Fail("networks." + it.key(), "unknown network (AdMob, AppLovin or UnityAds)");
      if (!parser.Network(it.value(), "networks." + it.key(), *network, profiles.network(*network))) return false;
    }
  }
  if (doc.contains("remoteConfig")) {
    const Json& rc = doc["remoteConfig"];
    if (!rc.is_object()) return parser.Fail("remoteConfig", "expected an object");
    if (!parser.OnlyMembers(rc, "remoteConfig", {"latency"})) return false;
    if (rc.contains("latency") && !parser.SecondsSpan(rc["latency"], "remoteConfig.latency", profiles.remoteConfigLatency))
      return false;
  }
  // The one place that writes `out`, reached when every check has passed.
  out = std::move(profiles);
  return true;
}

bool LoadAdNetworkProfiles(const std::string& path, AdNetworkProfiles& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string text;
  char buffer[8192];
  // The last block is usually short: read() then fails but gcount() is still above 0. A file of
  // 10000 bytes gives 8192, then 1808, then 0, which ends the loop. Testing read() alone would
  // lose the 1808 bytes.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Tested inside the loop so that a huge file is given up after at most one block beyond the
    // limit.
    if (text.size() > kMaxDocumentBytes) {
      error = path + ": $: document larger than 1 MiB";
      return false;
    }
  }
  return ParseAdNetworkProfiles(text, path, out, error);
}

}  // namespace Holdout::Services
