#pragma once
// Routines: timed behaviour written as a list of steps and waits, on C++20
// coroutines. A routine function returns Routine and may
//   co_await WaitForSeconds{s};          // game time: frozen while timeScale is 0
//   co_await WaitForSecondsRealtime{s};  // unscaled time
//   co_await NextFrame{};
//   co_await OtherRoutine(...);          // runs it to its end, then continues
// A routine is started on a behaviour (Behaviour::StartRoutine) and resumed by
// its world after Update; it never resumes in the frame it suspended.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace Holdout {

class RoutineScheduler;
struct RoutineTask;

// The wait a suspended routine is blocked on.
struct RoutineWait {
  enum class Kind { None, Frame, ScaledTime, UnscaledTime } kind = Kind::None;
  double until = 0.0;
};

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;              // the scheduled top-level task
    std::coroutine_handle<> continuation;     // the routine awaiting this one
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it as a nested step of the current one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Names a started routine so it can be stopped; 0 is none.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace Holdout
