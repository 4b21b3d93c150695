/*
 * Checks option text strictly: a number counts only if the whole text is consumed, so trailing
 * characters or spaces are refused. The validators return an empty string to accept a value and a
 * message to reject it, as CLI11 expects.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace HoldoutApp {

namespace {

// The whole of `text` as a finite number.
bool ParseFinite(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops quietly at the first character it cannot use, so "5x" would pass as 5 without
  // the end check. It also accepts "inf" and "nan", which isfinite turns away.
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace

CLI::Validator FiniteRange(double lo, double hi) {
  std::ostringstream range;
  range << "[" << lo << " - " << hi << "]";
  // Built once and copied into the validator, so help and error messages show the same bounds,
  // such as "[0 - 600]".
  const std::string description = range.str();
  return CLI::Validator(
      [lo, hi, description](std::string& text) -> std::string {
        double value = 0.0;
        if (!ParseFinite(text, value)) return "expected a finite number, got \"" + text + "\"";
        if (value < lo || value > hi) return "value " + text + " not in range " + description;
        return {};
      },
      "FLOAT in " + description);
}

CLI::Validator UnsignedInteger() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // For an unsigned type from_chars takes no sign, so "-1" and "+1" both fail, and
        // 18446744073709551616 is reported as out of range.
        if (text.empty() || ec != std::errc() || ptr != end)
          return "expected an integer from 0 to 18446744073709551615, got \"" + text + "\"";
        return {};
      },
      "UINT");
}

bool ParseWindow(const std::string& text, double& from, double& to) {
  // The search starts at the second character, so a leading minus belongs to the first number:
  // "-5-10" splits into -5 and 10 and is then refused because A is negative.
  const auto dash = text.find('-', 1);
  if (dash == std::string::npos) return false;
  return ParseFinite(text.substr(0, dash), from) && ParseFinite(text.substr(dash + 1), to) && from >= 0.0 &&
         to > from;
}

}  // namespace HoldoutApp
