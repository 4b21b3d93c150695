#pragma once
// The remote configuration: one JSON document of typed keys,
//
//   { "format": "holdout.remote_config/1",
//     "keys": { "EnableAds": true, "BannerPositions": 1,
//               "Banner_AD_ID(0)": "ca-app-pub-3940256099942544/6300978111" } }
//
// "format" is required and must be exactly that tag; "keys" is an object
// (empty allowed) whose values are booleans, numbers or strings. Anything else
// (other members, null, arrays, objects as values, more than kMaxKeys keys,
// keys longer than kMaxKeyLength, a document over kMaxBytes) rejects the whole
// document, so a configuration is either taken entirely or not at all.
//
// Typed getters read a key as the default (false, 0, 0.0, "") when it is
// absent or holds another type: GetBool reads only booleans; GetInt and
// GetLong read integers, and numbers with no fractional part, in their
// range; GetFloat reads any number within the float range; GetString reads
// only strings.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Holdout::Services {

class RemoteConfigDocument {
 public:
  using Value = std::variant<bool, std::int64_t, double, std::string>;

  static constexpr std::string_view kFormat = "holdout.remote_config/1";
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
  static constexpr std::size_t kMaxKeys = 4096;
  static constexpr std::size_t kMaxKeyLength = 256;
  static constexpr int kMaxDepth = 8;

  // On failure returns false, leaves `out` unchanged and says why in `error`
  // ("<source>: <json path>: <what was expected>").
  static bool Parse(std::string_view text, std::string_view sourceName, RemoteConfigDocument& out,
                    std::string& error);
  // The canonical text of the document (parses back to an equal document).
  std::string Serialize() const;

  bool GetBool(std::string_view key, bool defaultValue = false) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

  bool HasKey(std::string_view key) const { return keys_.find(key) != keys_.end(); }
  std::vector<std::string> GetKeys() const;
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

  // Building a document in code (tests, defaults).
  void Set(std::string key, Value value) { keys_[std::move(key)] = std::move(value); }
  void Remove(std::string_view key);
  const std::map<std::string, Value, std::less<>>& keys() const { return keys_; }

  bool operator==(const RemoteConfigDocument&) const = default;

 private:
  const Value* Find(std::string_view key) const;
  std::map<std::string, Value, std::less<>> keys_;
};

}  // namespace Holdout::Services
