/*
 * Answers a time by searching the added windows newest first, falling back to the base
 * reachability.
 */
#include "engine/services/reachability_timeline.h"

namespace Holdout::Services {

void ReachabilityTimeline::AddWindow(double from, double to, NetworkReachability r) {
  // Written as a negation so that a NaN bound, which fails every comparison, is dropped too.
  if (!(to > from)) return;
  windows_.push_back(Window{from, to, r});
}

NetworkReachability ReachabilityTimeline::At(double t) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (t >= it->from && t < it->to) return it->reachability;
  return base_;
}

}  // namespace Holdout::Services
