/*
 * Turns JSON text into a map of typed values and back, and reads the values through getters that
 * fall back to a default. Parse checks size, nesting, the top-level members and then each key,
 * filling a local document that replaces the caller's only once everything has passed. The getters
 * share one lookup and differ in which stored types they accept. Whole numbers are stored as int64
 * where they fit and as double otherwise, so the numeric getters look at both.
 */
#include "engine/services/remote_config_document.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/services/json_limits.h"

namespace Holdout::Services {

namespace {

using Json = nlohmann::json;

bool Fail(std::string& error, std::string_view source, const std::string& path, std::string_view what) {
  error = std::string(source) + ": " + path + ": " + std::string(what);
  return false;
}

// A double holding a whole number that converts to T without overflow.
template <class T>
bool WholeInRange(double d, T& out) {
  if (!std::isfinite(d) || std::trunc(d) != d) return false;
  // Compare against bounds that are exact in double: -2^63 and 2^63 for int64.
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  // For int64 the maximum itself is not exact in double: it rounds up to 2^63, so testing d <= max
  // would let 2^63 through and overflow the cast. Negating the minimum gives 2^63 exactly, used as
  // an exclusive bound. For int the bounds are -2147483648 and 2147483648, so 2147483647.0 passes.
  const double hi = -lo;
  if (d < lo || d >= hi) return false;
  out = static_cast<T>(d);
  return true;
}

}  // namespace

bool RemoteConfigDocument::Parse(std::string_view text, std::string_view source, RemoteConfigDocument& out,
                                 std::string& error) {
  if (text.size() > kMaxBytes) return Fail(error, source, "$", "document larger than 1 MiB");
  // Nesting is measured on the raw text, before the parser builds a tree from it.
  if (JsonNestingDepth(text, kMaxDepth) > kMaxDepth)
    return Fail(error, source, "$", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
  // The last argument turns exceptions off: a syntax error gives a discarded value, which the next
  // line tests.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Fail(error, source, "$", "not valid JSON");
  if (!doc.is_object()) return Fail(error, source, "$", "expected an object");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != "keys") return Fail(error, source, it.key(), "unknown member");
  const auto format = doc.find("format");
  if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormat)
    return Fail(error, source, "format", "expected \"" + std::string(kFormat) + "\"");
  const auto keys = doc.find("keys");
  if (keys == doc.end() || !keys->is_object()) return Fail(error, source, "keys", "expected an object of keys");
  if (keys->size() > kMaxKeys)
    return Fail(error, source, "keys", "more than " + std::to_string(kMaxKeys) + " keys");

  // Keys collect here, so a bad value halfway through the loop leaves `out` as it was.
  RemoteConfigDocument parsed;
  for (auto it = keys->begin(); it != keys->end(); ++it) {
    const std::string& key = it.key();
    const std::string path = "keys." + key;
    if (key.empty() || key.size() > kMaxKeyLength)
      return Fail(error, source, "keys", "key names must have 1 to " + std::to_string(kMaxKeyLength) + " bytes");
    const Json& v = it.value();
    switch (v.type()) {
      case Json::value_t::boolean: parsed.keys_.emplace(key, v.get<bool>()); break;
      case Json::value_t::number_integer: parsed.keys_.emplace(key, v.get<std::int64_t>()); break;
      // The parser types non-negative integers as unsigned, so an ordinary 1 arrives here and not
      // in the signed case. 9223372036854775807 still fits int64; 9223372036854775808 is one too
      // many and is stored as a double, which can lose low digits.
      case Json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
          parsed.keys_.emplace(key, static_cast<std::int64_t>(u));
        else
          parsed.keys_.emplace(key, static_cast<double>(u));
        break;
      }
      case Json::value_t::number_float: parsed.keys_.emplace(key, v.get<double>()); break;
      case Json::value_t::string: parsed.keys_.emplace(key, v.get<std::string>()); break;
      // Null, arrays and objects end up here.
      default: return Fail(error, source, path, "expected a boolean, number or string");
    }
  }
  out = std::move(parsed);
  return true;
}

std::string RemoteConfigDocument::Serialize() const {
  Json keys = Json::object();
  // The visitor assigns each value with its own type, so a bool stays a JSON boolean and an
  // integer is not written as a float.
  for (const auto& [key, value] : keys_)
    std::visit([&keys, &key = key](const auto& v) { keys[key] = v; }, value);
  Json doc = Json::object();
  doc["format"] = kFormat;
  doc["keys"] = std::move(keys);
  // Replace, never throw, on bytes that are not UTF-8 (a key set in code).
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const RemoteConfigDocument::Value* RemoteConfigDocument::Find(std::string_view key) const {
  // The map's std::less<> comparator allows a lookup by string_view without building a
  // std::string.
  const auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : &it->second;
}

bool RemoteConfigDocument::GetBool(std::string_view key, bool defaultValue) const {
  const Value* v = Find(key);
  const bool* b = v ? std::get_if<bool>(v) : nullptr;
  return b ? *b : defaultValue;
}

std::int64_t RemoteConfigDocument::GetLong(std::string_view key, std::int64_t defaultValue) const {
  const Value* v = Find(key);
  if (!v) return defaultValue;
  if (const auto* i = std::get_if<std::int64_t>(v)) return *i;
  std::int64_t out = 0;
  // Only a double with no fraction is taken: 3.0 reads as 3, while 3.5 gives the default.
  if (const auto* d = std::get_if<double>(v); d && WholeInRange(*d, out)) return out;
  return defaultValue;
}

int RemoteConfigDocument::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = Find(key);
  if (!v) return defaultValue;
  if (const auto* i = std::get_if<std::int64_t>(v)) {
    // Checked before narrowing, so 3000000000 gives the default and not a wrapped negative number.
    if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(*i);
  }
  int out = 0;
  if (const auto* d = std::get_if<double>(v); d && WholeInRange(*d, out)) return out;
  return defaultValue;
}

float RemoteConfigDocument::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = Find(key);
  if (!v) return defaultValue;
  // Every int64 is within float range, so no check is needed, but large values round: 16777217
  // reads as 16777216.
  if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<float>(*i);
  const auto* d = std::get_if<double>(v);
  // A number past the float range has no float reading.
  if (!d || std::fabs(*d) > static_cast<double>(std::numeric_limits<float>::max())) return defaultValue;
  return static_cast<float>(*d);
}

std::string RemoteConfigDocument::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

// Names come out in the map's sorted order, not in the order of the document.
std::vector<std::string> RemoteConfigDocument::GetKeys() const {
  std::vector<std::string> out;
  out.reserve(keys_.size());
  for (const auto& [key, value] : keys_) out.push_back(key);
  return out;
}

void RemoteConfigDocument::Remove(std::string_view key) {
  const auto it = keys_.find(key);
  if (it != keys_.end()) keys_.erase(it);
}

}  // namespace Holdout::Services
