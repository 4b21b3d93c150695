#pragma once
// A scripted network-reachability timeline: a base reachability and windows
// [from, to) of unscaled time during which the device reports another one
// ("offline from 10 s to 25 s"). Later windows win where windows overlap.
#include <string>
#include <vector>

#include "engine/app/application.h"

namespace Holdout::Services {

class ReachabilityTimeline {
 public:
  struct Window {
    double from = 0.0;  // [s] unscaled, inclusive
    double to = 0.0;    // [s] unscaled, exclusive
    NetworkReachability reachability = NetworkReachability::NotReachable;
  };

  NetworkReachability baseReachability() const { return base_; }
  void SetBaseReachability(NetworkReachability r) { base_ = r; }

  // An empty or inverted window (to <= from) changes nothing and is dropped.
  void AddWindow(double from, double to, NetworkReachability r = NetworkReachability::NotReachable);
  void AddOfflineWindow(double from, double to) { AddWindow(from, to, NetworkReachability::NotReachable); }
  void ClearWindows() { windows_.clear(); }
  const std::vector<Window>& windows() const { return windows_; }

  NetworkReachability At(double unscaledTimeSeconds) const;
  bool IsReachableAt(double unscaledTimeSeconds) const {
    return At(unscaledTimeSeconds) != NetworkReachability::NotReachable;
  }

 private:
  NetworkReachability base_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::vector<Window> windows_;
};

}  // namespace Holdout::Services
