#pragma once
// Small helpers shared by the service tests: a context and a frame clock.
#include <cstddef>

#include "engine/services/service_context.h"

namespace Holdout::Services::Testing {

// Steps a context's queue in frames of 1/60 s of unscaled time.
class FrameClock {
 public:
  explicit FrameClock(ServiceContext& ctx) : ctx_(ctx) {}
  static constexpr double kFrame = 1.0 / 60.0;

  double now() const { return t_; }
  // One frame; returns how many callbacks ran.
  std::size_t Step() {
    t_ += kFrame;
    return ctx_.queue.Pump(t_);
  }
  // Frames until `seconds` of unscaled time have passed.
  void Run(double seconds) {
    const double end = t_ + seconds - 1e-9;
    while (t_ < end) Step();
  }

 private:
  ServiceContext& ctx_;
  double t_ = 0.0;
};

}  // namespace Holdout::Services::Testing
