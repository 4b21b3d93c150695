#pragma once
// The ad SDK's application-state notifier: tells subscribers when the app
// goes to the background or comes back to the foreground. The simulation
// drives it: SetAppState (now) or ScheduleAppState (at a time of the
// timeline); subscribers hear of each change through the service pump on a
// later frame, and only of real changes (foreground to foreground is none).
#include <memory>
#include <vector>

#include "engine/services/callback_queue.h"
#include "engine/services/service_event.h"

namespace Holdout::Services {

enum class AppState { Background, Foreground };
const char* AppStateName(AppState state);  // "Background", "Foreground"

class AppStateEventNotifier {
 public:
  explicit AppStateEventNotifier(CallbackQueue& queue) : queue_(queue) {}
  AppStateEventNotifier(const AppStateEventNotifier&) = delete;
  AppStateEventNotifier& operator=(const AppStateEventNotifier&) = delete;

  Event<AppState> AppStateChanged;

  // The state subscribers were last told (the app starts in the foreground).
  AppState state() const { return state_; }

  // The app changes state now; subscribers hear of it on the next pump.
  void SetAppState(AppState state) { ScheduleAppState(queue_.Now(), state); }
  // The app changes state at `unscaledTimeSeconds` (now when that has passed).
  void ScheduleAppState(double unscaledTimeSeconds, AppState state);
  // The app goes to the background at `from` and comes back at `to`.
  void ScheduleBackgroundWindow(double from, double to);

  // Every change delivered so far, in order.
  const std::vector<AppState>& history() const { return history_; }

 private:
  CallbackQueue& queue_;
  AppState state_ = AppState::Foreground;
  std::vector<AppState> history_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Holdout::Services
