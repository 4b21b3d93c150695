/*
 * Renders instants of the simulated clock as hours and text, and steps the clock forward in whole
 * microseconds.
 */
#include "engine/services/utc_clock.h"

#include <cmath>
#include <cstdio>

namespace Holdout::Services {

double TotalHours(UtcTime later, UtcTime earlier) {
  return std::chrono::duration<double, std::ratio<3600>>(later - earlier).count();
}

std::string FormatUtc(UtcTime t) {
  using namespace std::chrono;
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  // floor gives midnight of the day, so the remainder is never negative, even before 1970.
  const hh_mm_ss<microseconds> hms{t - day};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%06lldZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()), static_cast<long long>(hms.subseconds().count()));
  return buffer;
}

UtcTime UtcClock::DefaultStart() {
  using namespace std::chrono;
  return UtcTime{sys_days{year{2024} / January / 1}};
}

void UtcClock::Advance(double seconds) {
  // The negated test also stops NaN, which compares false with everything.
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  // Each call rounds to the nearest microsecond: 1/60 s adds 16667.
  now_ += std::chrono::microseconds(static_cast<long long>(std::llround(seconds * 1e6)));
}

}  // namespace Holdout::Services
