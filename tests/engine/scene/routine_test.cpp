/*
 * Checks how coroutines started on a behaviour begin, wait, resume and stop as the world is
 * stepped. Each test gets a fresh world holding one Runner, starts routines that append to a list
 * of strings, and calls Frames to advance time. What is in the list then shows how far each
 * routine got, so the delays below are counted in steps of 0.1 s unless a test passes another
 * step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

class Runner : public Behaviour {
  HOLDOUT_CLASS(Runner, Behaviour)
 public:
  std::vector<std::string> log;
};
HOLDOUT_REGISTER_CLASS(Runner, "RoutineRunner", nullptr)

Routine Inner(std::vector<std::string>* log) {
  log->push_back("inner start");
  co_await WaitForSeconds{0.5f};
  log->push_back("inner end");
}

Routine Outer(std::vector<std::string>* log) {
  log->push_back("outer start");
  co_await Inner(log);
  log->push_back("after inner");
  co_await NextFrame{};
  log->push_back("next frame");
}

// The routine keeps only the pointer, so the list must outlive every step that could resume it.
Routine Waits(std::vector<std::string>* log, float seconds) {
  co_await WaitForSeconds{seconds};
  log->push_back("waited");
}

Routine RealtimeWaits(std::vector<std::string>* log, float seconds) {
  co_await WaitForSecondsRealtime{seconds};
  log->push_back("waited");
}

struct RoutineTest : testing::Test {
  World world;
  // Uses world in its initialiser, so world has to stay declared above it.
  Runner& runner = world.CreateGameObject("r").AddComponent<Runner>();
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
};

TEST_F(RoutineTest, NestedRoutinesRunStepByStep) {
  runner.StartRoutine(Outer(&runner.log));
  EXPECT_EQ(runner.log, (std::vector<std::string>{"outer start", "inner start"})) << "runs at once to its first wait";
  // Four steps make 0.4 s, short of the 0.5 s wait.
  Frames(4);
  EXPECT_EQ(runner.log.size(), 2u);
  Frames(1);  // 0.5 s of game time reached
  EXPECT_EQ(runner.log, (std::vector<std::string>{"outer start", "inner start", "inner end", "after inner"}));
  // Inner's end resumed Outer within the same step; NextFrame then holds it for one more.
  Frames(1);
  EXPECT_EQ(runner.log.back(), "next frame");
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, GameTimeWaitsFreezeAtTimeScaleZeroButRealtimeOnesDoNot) {
  std::vector<std::string> scaled, real;
  runner.StartRoutine(Waits(&scaled, 0.2f));
  runner.StartRoutine(RealtimeWaits(&real, 0.2f));
  world.time().timeScale = 0.0f;
  // Ten steps are 1.0 s of real time but no game time at scale 0.
  Frames(10);
  EXPECT_TRUE(scaled.empty());
  EXPECT_EQ(real.size(), 1u);
  world.time().timeScale = 1.0f;
  Frames(3);
  EXPECT_EQ(scaled.size(), 1u);
}

TEST_F(RoutineTest, DisablingOrDestroyingStopsRoutines) {
  std::vector<std::string> log;
  runner.StartRoutine(Waits(&log, 0.1f));
  runner.SetEnabled(false);
  Frames(3);
  EXPECT_TRUE(log.empty());
  runner.SetEnabled(true);
  // The behaviour is enabled again, so this time only the destruction can keep the list empty.
  runner.StartRoutine(Waits(&log, 0.1f));
  world.Destroy(&runner.gameObject());
  Frames(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(world.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOne) {
  std::vector<std::string> a, b;
  RoutineHandle ha = runner.StartRoutine(Waits(&a, 0.1f));
  runner.StartRoutine(Waits(&b, 0.1f));
  runner.StopRoutine(ha);
  Frames(3);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.size(), 1u);
}

TEST_F(RoutineTest, ZeroWaitResumesOnTheNextFrameNotTheSameOne) {
  std::vector<std::string> log;
  runner.StartRoutine(Waits(&log, 0.0f));
  EXPECT_TRUE(log.empty());
  Frames(1);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(RoutineTest, InvokeRunsAfterTheDelayAndCanBeCancelled) {
  int calls = 0;
  runner.Invoke([&] { ++calls; }, 0.25f);
  // Two steps reach 0.2 s, below the 0.25 s delay; the third reaches 0.3 s.
  Frames(2);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
  runner.Invoke([&] { ++calls; }, 0.1f);
  runner.CancelInvoke();
  Frames(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectIsRefusedWithAWarning) {
  // Must exist before StartRoutine, or the warning would be missed.
  LogCapture log;
  runner.gameObject().SetActive(false);
  std::vector<std::string> out;
  EXPECT_FALSE(runner.StartRoutine(Waits(&out, 0.1f)));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace Holdout
