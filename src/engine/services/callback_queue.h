#pragma once
// The main-thread queue through which every simulated platform service
// delivers its callbacks. A service posts a callback with a delay; Pump(t),
// called once per frame with the unscaled time, runs the callbacks that are
// due, in due order (ties in posting order). A callback is never run by a pump
// at the time it was posted, so no callback runs inside the call that caused
// it, nor in the frame of that call: it always arrives on a later frame.
//
// Not thread-safe: post and pump from the main thread only. Work done on a
// worker thread hands its result to a service that polls it from its Pump.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Holdout::Services {

class CallbackQueue {
 public:
  // "Now" for posting: the time source when one is set (the world's unscaled
  // clock, read at the moment of the call), else the time of the last pump.
  double Now() const { return timeSource_ ? timeSource_() : lastPump_; }
  void SetTimeSource(std::function<double()> source) { timeSource_ = std::move(source); }

  // Runs `fn` at the first pump whose time is at least Now() + delay and later
  // than Now(). A negative delay counts as zero.
  void Post(double delaySeconds, std::function<void()> fn);

  // Runs every callback due at `unscaledTimeSeconds`; callbacks posted while
  // pumping wait for a later pump. Returns how many ran. Time never goes back:
  // an earlier time than the last pump is taken as the last pump's time.
  std::size_t Pump(double unscaledTimeSeconds);

  double lastPumpTime() const { return lastPump_; }
  std::size_t pending() const { return heap_.size(); }
  // Due time of the earliest pending callback; false when none is pending.
  bool NextDue(double& due) const;
  // Drops every pending callback (teardown).
  void Clear();

 private:
  struct Entry {
    double due;
    double postedAt;
    std::uint64_t sequence;
    std::function<void()> fn;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
  };

  std::vector<Entry> heap_;  // a heap under Later: the earliest entry at the front
  std::function<double()> timeSource_;
  double lastPump_ = 0.0;
  std::uint64_t nextSequence_ = 0;
};

}  // namespace Holdout::Services
