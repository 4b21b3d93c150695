/*
 * Posts requested state changes to the callback queue and compares each with the current state on
 * delivery, so repeats are dropped.
 */
#include "engine/services/app_state_event_notifier.h"

namespace Holdout::Services {

const char* AppStateName(AppState state) { return state == AppState::Foreground ? "Foreground" : "Background"; }

void AppStateEventNotifier::ScheduleAppState(double unscaledTimeSeconds, AppState state) {
  // Queued callbacks may outlive the notifier; an expired pointer stops them before they touch a
  // member.
  std::weak_ptr<bool> alive = alive_;
  queue_.Post(unscaledTimeSeconds - queue_.Now(), [this, alive, state] {
    if (alive.expired() || state == state_) return;
    state_ = state;
    history_.push_back(state);
    AppStateChanged.Invoke(state);
  });
}

void AppStateEventNotifier::ScheduleBackgroundWindow(double from, double to) {
  // An empty, reversed or NaN window schedules nothing.
  if (!(to > from)) return;
  ScheduleAppState(from, AppState::Background);
  ScheduleAppState(to, AppState::Foreground);
}

}  // namespace Holdout::Services
