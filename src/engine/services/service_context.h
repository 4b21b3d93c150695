#pragma once
// What every simulated service shares: the main-thread callback queue, the
// call log, the reachability timeline and the UTC clock. The service hub owns
// one; a test may build one and hand it to a single service.
#include "engine/services/call_log.h"
#include "engine/services/callback_queue.h"
#include "engine/services/reachability_timeline.h"
#include "engine/services/utc_clock.h"

namespace Holdout::Services {

struct ServiceContext {
  CallbackQueue queue;
  CallLog log;
  ReachabilityTimeline reachability;
  UtcClock clock;

  double Now() const { return queue.Now(); }
  bool Online() const { return reachability.IsReachableAt(queue.Now()); }
};

}  // namespace Holdout::Services
