/*
 * Pins down the timing rules of a queue that runs posted callbacks when it is pumped with a time,
 * and the rules of an event that calls a list of handlers. The queue tests pass explicit times, so
 * frame boundaries are exact and no real clock is involved. The event tests change the handler
 * list between raises or in the middle of one, by destroying an owner, removing a handler or
 * clearing everything.
 */
#include "engine/services/callback_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/services/service_event.h"

namespace Holdout::Services {
namespace {

TEST(CallbackQueueTest, NeverRunsACallbackAtTheTimeItWasPosted) {
  CallbackQueue q;
  int ran = 0;
  q.Post(0.0, [&] { ++ran; });
  EXPECT_EQ(ran, 0) << "posting runs nothing";
  EXPECT_EQ(q.Pump(0.0), 0u) << "a pump at the posting time is the same frame";
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(q.Pump(1.0 / 60.0), 1u);
  EXPECT_EQ(ran, 1);
}

TEST(CallbackQueueTest, DeliversInDueOrderWithTiesInPostingOrder) {
  CallbackQueue q;
  std::vector<std::string> order;
  q.Post(0.3, [&] { order.push_back("c"); });
  q.Post(0.1, [&] { order.push_back("a1"); });
  q.Post(0.2, [&] { order.push_back("b"); });
  q.Post(0.1, [&] { order.push_back("a2"); });
  // At 0.15 only the two callbacks posted with 0.1 are due, and they run in the order they were
  // posted although "c" went in before them.
  q.Pump(0.15);
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2"}));
  q.Pump(1.0);
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "b", "c"}));
  EXPECT_EQ(q.pending(), 0u);
}

TEST(CallbackQueueTest, CallbacksPostedWhilePumpingWaitForALaterPump) {
  CallbackQueue q;
  std::vector<int> order;
  q.Post(0.0, [&] {
    order.push_back(1);
    // Posted with no delay while the pump at 0.1 is running, so it belongs to that same time and
    // has to wait for the pump at 0.2. Running it at once would let a callback that reposts itself
    // loop forever.
    q.Post(0.0, [&] { order.push_back(2); });
  });
  q.Pump(0.1);
  EXPECT_EQ(order, (std::vector<int>{1}));
  q.Pump(0.2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(CallbackQueueTest, TimeSourceMakesACallInAFrameWaitForTheNextFrame) {
  CallbackQueue q;
  double frameTime = 0.5;
  // With a time source the post is stamped with the current frame, 0.5, so the pump at 0.5 counts
  // as the same frame and runs nothing.
  q.SetTimeSource([&] { return frameTime; });
  int ran = 0;
  q.Post(0.0, [&] { ++ran; });  // made during the frame at 0.5, before its pump
  q.Pump(0.5);
  EXPECT_EQ(ran, 0);
  frameTime = 0.52;
  q.Pump(0.52);
  EXPECT_EQ(ran, 1);
}

TEST(CallbackQueueTest, TimeNeverGoesBack) {
  CallbackQueue q;
  q.Pump(1.0);
  int ran = 0;
  q.Post(0.5, [&] { ++ran; });
  q.Pump(0.2);  // an earlier time counts as the last pump's
  EXPECT_EQ(q.lastPumpTime(), 1.0);
  q.Pump(1.5);
  EXPECT_EQ(ran, 1);
}

class Probe : public Behaviour {
  HOLDOUT_CLASS(Probe, Behaviour)
};
HOLDOUT_REGISTER_CLASS(Probe, "ServiceEventProbe", nullptr)

TEST(ServiceEventTest, DropsHandlersWhoseOwnerWasDestroyed) {
  World world;
  GameObject& go = world.CreateGameObject("owner");
  Probe& probe = go.AddComponent<Probe>();
  Event<int> e;
  int owned = 0;
  int free = 0;
  // The second argument names the owner whose destruction silences the handler. The handler added
  // with += has no owner and stays.
  e.Add([&](int v) { owned += v; }, &probe);
  e += [&](int v) { free += v; };
  e.Invoke(1);
  world.DestroyImmediate(&go);
  // Only the ownerless handler hears this raise: free becomes 1 + 2 = 3 while owned stays at 1.
  e.Invoke(2);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(free, 3);
  EXPECT_EQ(e.Count(), 1u);
}

TEST(ServiceEventTest, AHandlerRemovedDuringARaiseIsNotCalledByIt) {
  Event<> e;
  std::vector<std::string> calls;
  // Declared before the first handler, which captures it by reference and reads the id that is
  // assigned only when the second handler is added.
  int second = 0;
  e += [&] {
    calls.push_back("first");
    e.Remove(second);
  };
  second = e += [&] { calls.push_back("second"); };
  e += [&] { calls.push_back("third"); };
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}

TEST(ServiceEventTest, AHandlerMayRemoveItselfAndClearTheEvent) {
  Event<> e;
  int calls = 0;
  e += [&] {
    ++calls;
    // Clearing during the raise also stops the handler that has not yet had its turn, and the
    // second Invoke finds none, so calls stays at 1.
    e.Clear();
  };
  e += [&] { ++calls; };
  e.Invoke();
  e.Invoke();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace Holdout::Services
