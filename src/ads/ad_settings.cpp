/*
 * Reads the ad settings from a JSON file and accepts them only as a complete, well-formed set.
 * LoadAdSettings checks the document's structure first, copies the strings into a temporary
 * record, and passes that to ValidateAdSettings, which checks the shape of each value. The first
 * problem found ends the load with a message.
 */
#include "ads/ad_settings.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/scene/scene_file.h"

namespace Kestrivane {
namespace {

// The cast matters because the ctype functions are undefined for negative char values. An empty
// string passes, so callers must check the length themselves.
bool AllOf(const std::string& s, int (*pred)(int)) {
  return std::all_of(s.begin(), s.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

bool Digits(const std::string& s, std::size_t n) { return s.size() == n && AllOf(s, &isdigit); }

// "ca-app-pub-" + 16 digits + "~" + 10 digits
bool IsAdMobAppId(const std::string& id) {
  const std::string prefix = "ca-app-pub-";
  if (id.rfind(prefix, 0) != 0) return false;
  // What follows the prefix must be 16 + 1 + 10 = 27 characters. The split is at the first tilde,
  // so a second one lands in the tail and fails the digit test.
  const std::string rest = id.substr(prefix.size());
  const auto tilde = rest.find('~');
  return tilde != std::string::npos && Digits(rest.substr(0, tilde), 16) && Digits(rest.substr(tilde + 1), 10);
}

}  // namespace

bool ValidateAdSettings(const AdSettings& s, const std::string& source, std::string& error) {
  struct Check {
    const char* field;
    std::function<bool()> ok;
    const char* expected;
  };
  // Checked in this order, stopping at the first failure. The message gives the field and the
  // expected shape but not the value, which keeps keys out of error text.
  const Check checks[] = {
      {"appLovinSdkKey", [&] { return s.appLovinSdkKey.size() == 86 && AllOf(s.appLovinSdkKey, &isalnum); },
       "86 letters and digits"},
      {"admobAppId", [&] { return IsAdMobAppId(s.admobAppId); },
       "an AdMob application identifier (ca-app-pub-<16 digits>~<10 digits>)"},
      {"admobTestDeviceHash",
       [&] { return s.admobTestDeviceHash.size() == 32 && AllOf(s.admobTestDeviceHash, &isxdigit); },
       "32 hexadecimal digits"},
      {"unityGameId", [&] { return !s.unityGameId.empty() && AllOf(s.unityGameId, &isdigit); }, "digits"},
      {"unityTestGameId", [&] { return !s.unityTestGameId.empty() && AllOf(s.unityTestGameId, &isdigit); },
       "digits"},
  };
  for (const Check& c : checks)
    if (!c.ok()) {
      error = source + ": " + c.field + ": expected " + c.expected;
      return false;
    }
  return true;
}

bool LoadAdSettings(const std::string& path, AdSettings& out, std::string& error) {
  std::optional<nlohmann::json> doc = Holdout::ReadJsonFile(path, error, 64u << 10, 8);
  if (!doc) return false;
  if (!doc->is_object()) {
    error = path + ": $: expected an object";
    return false;
  }
  // contains() comes first because operator[] on a mutable JSON object would insert a null entry
  // for a missing key.
  if (!doc->contains("format") || (*doc)["format"] != AdSettings::kFormat) {
    error = path + ": format: expected \"" + AdSettings::kFormat + "\"";
    return false;
  }
  AdSettings read;
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    if (it.key() == "format") continue;
    // The accepted keys come from AdSettings::DescribeFields, but the values are copied by hand
    // below, so a new setting needs a line in both places.
    const auto& fields = Holdout::RecordFields<AdSettings>();
    const auto f = std::find_if(fields.begin(), fields.end(), [&](const auto& e) { return e.name == it.key(); });
    if (f == fields.end()) {
      error = path + ": " + it.key() + ": unknown setting";
      return false;
    }
    // Without this check, value() below would throw on a number or other non-string.
    if (!it.value().is_string()) {
      error = path + ": " + it.key() + ": expected a string";
      return false;
    }
  }
  // A missing key becomes an empty string, which validation rejects for all five settings.
  const auto text = [&](const char* key) { return doc->value(key, std::string()); };
  read.appLovinSdkKey = text("appLovinSdkKey");
  read.admobAppId = text("admobAppId");
  read.admobTestDeviceHash = text("admobTestDeviceHash");
  read.unityGameId = text("unityGameId");
  read.unityTestGameId = text("unityTestGameId");
  if (!ValidateAdSettings(read, path, error)) return false;
  out = std::move(read);
  return true;
}

}  // namespace Kestrivane
