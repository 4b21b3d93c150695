/*
 * Ties suspended coroutines to the task that schedules them: a wait stores on the task which
 * coroutine stopped, on which frame and what it waits for. A nested routine shares its parent's
 * task and passes control back to the parent when it ends.
 */
#include "engine/scene/routine.h"

#include <string>

#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Holdout {

namespace {
void Suspend(Routine::Handle h, RoutineWait wait) {
  RoutineTask* task = h.promise().task;
  if (!task) return;
  task->current = h;
  task->wait = wait;
  task->suspendFrame = task->world->time().frameCount;
}
}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  // Returning the parent's handle resumes it directly; a top-level routine has no parent, so
  // control goes back to whoever resumed it.
  if (auto parent = h.promise().continuation) return parent;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine stopped by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Routine stopped by an exception");
  }
  if (task) task->stop = true;
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
  // Set before the child first runs, because its waits find the task through its own promise.
  handle_.promise().task = parent.promise().task;
  handle_.promise().continuation = parent;
  return handle_;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  const RoutineTask* task = h.promise().task;
  Suspend(h, {RoutineWait::Kind::ScaledTime, task ? task->world->time().time + seconds : 0.0});
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  const RoutineTask* task = h.promise().task;
  Suspend(h, {RoutineWait::Kind::UnscaledTime, task ? task->world->time().unscaledTime + seconds : 0.0});
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept { Suspend(h, {RoutineWait::Kind::Frame, 0.0}); }

}  // namespace Holdout
