#include "engine/services/callback_queue.h"

#include <algorithm>

namespace Holdout::Services {

void CallbackQueue::Post(double delaySeconds, std::function<void()> fn) {
  const double now = Now();
  const double due = now + std::max(0.0, delaySeconds);
  heap_.push_back(Entry{due, now, nextSequence_++, std::move(fn)});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

std::size_t CallbackQueue::Pump(double unscaledTimeSeconds) {
  const double t = std::max(unscaledTimeSeconds, lastPump_);
  lastPump_ = t;
  std::size_t ran = 0;
  // Sequence numbers grow with posting time, so the first entry posted at `t`
  // itself ends the run: everything after it was posted at `t` too or is due
  // later.
  while (!heap_.empty() && heap_.front().due <= t && heap_.front().postedAt < t) {
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    Entry entry = std::move(heap_.back());
    heap_.pop_back();
    entry.fn();
    ++ran;
  }
  return ran;
}

bool CallbackQueue::NextDue(double& due) const {
  if (heap_.empty()) return false;
  due = heap_.front().due;
  return true;
}

void CallbackQueue::Clear() { heap_.clear(); }

}  // namespace Holdout::Services
