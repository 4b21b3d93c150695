#pragma once
// The device's UTC clock, injectable so that rules over wall-clock spans
// (an app-open ad is stale four hours after it loaded) can be run in a test
// in no time. It starts at a fixed instant and advances with the simulation:
// the service hub moves it on by the unscaled time of each frame, and tests
// may set it or jump it forward.
#include <chrono>
#include <string>

namespace Holdout::Services {

using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

// Hours from `earlier` to `later` (negative when `later` is earlier), like a
// time span's TotalHours.
double TotalHours(UtcTime later, UtcTime earlier);
// "2024-01-01T00:00:00.000000Z"
std::string FormatUtc(UtcTime t);

class UtcClock {
 public:
  // 2024-01-01T00:00:00Z: a fixed start, so runs are reproducible.
  static UtcTime DefaultStart();

  UtcClock() : now_(DefaultStart()) {}
  explicit UtcClock(UtcTime start) : now_(start) {}

  UtcTime UtcNow() const { return now_; }
  void Set(UtcTime t) { now_ = t; }
  // Moves the clock on; a negative span is ignored (the clock never goes back).
  void Advance(double seconds);
  void AdvanceHours(double hours) { Advance(hours * 3600.0); }

 private:
  UtcTime now_;
};

}  // namespace Holdout::Services
