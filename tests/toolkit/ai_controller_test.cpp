/*
 * Checks how an AIController ties a brain to its agent and which events reach that agent.
 * ControllerWorld loads the sentry brain, and its tests change a controller's fields, run a frame
 * and look at the bound state. TwoAgents places two opposing copies of a soldier face to face and
 * attaches an EventRecorder to each state before their first frame. Its tests then cause a spawn,
 * a shot, a death or a revival and compare what each side was told.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/model/brain_file.h"
#include "ai/runtime/state_registry.h"
#include "body_test_support.h"
#include "toolkit/ai_controller.h"

namespace Flintmarch::BodyTest {
namespace {

using Holdout::Vector3;

// Every event an agent takes in, in order.
class EventRecorder : public AI::StateObserver {
 public:
  void OnTransition(const AI::TransitionRecord&) override {}
  // Stores a copy of the description, so the record stays valid after the call, together with
  // whether the event was heard or fed directly.
  void OnEventFed(const AI::State&, const AI::EventDesc& desc, bool isHeard) override {
    events.push_back({desc, isHeard});
  }
  void OnEventConsumed(const AI::State&, int, int, const AI::EventDesc&) override {}
  void OnActionResult(const AI::State&, int, int, const AI::AIResult&) override {}

  struct Fed {
    AI::EventDesc desc;
    bool isHeard;
  };
  std::vector<Fed> events;
  // The events of `type` fed so far.
  std::vector<Fed> Of(AI::AIEvent type) const {
    // Keeps the order of arrival, so index 0 in a test is the first event of that type. The result
    // is a copy and does not grow with later frames.
    std::vector<Fed> out;
    for (const Fed& f : events)
      if (f.desc.Type == type) out.push_back(f);
    return out;
  }
};

class ControllerWorld : public BodyWorld {
 protected:
  void SetUp() override {
    BuildYard();
    sentry = LoadSentry();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use sentry
    // without a null check.
    ASSERT_TRUE(sentry);
  }
  // Each call reads the file again and returns a separate Brain, which lets a test swap in one
  // with equal contents and a different address. On failure it records the error and returns null.
  static std::shared_ptr<const AI::Brain> LoadSentry() {
    std::string error;
    auto loaded = AI::LoadBrainFile(kDataRoot + "/brains/sentry.brain.json", error);
    EXPECT_TRUE(loaded) << error;
    return loaded ? std::make_shared<const AI::Brain>(std::move(*loaded)) : nullptr;
  }
  AIController* ControllerOf(const Soldier& s) { return s.object->GetComponent<AIController>(); }

  std::shared_ptr<const AI::Brain> sentry;
};

TEST_F(ControllerWorld, BindsItsStateWhenItWakesAndAgainWheneverTheBrainChanges) {
  Soldier s = Spawn({0, 0, 0}, 0);
  AIController* c = ControllerOf(s);
  ASSERT_TRUE(c && c->State());
  EXPECT_EQ(c->State()->Brain(), nullptr) << "the prefab's brain field is empty";
  EXPECT_EQ(c->State()->Actor(), s.actor);

  // Assigning the field does not bind by itself; the controller notices the change during the next
  // frame.
  c->Brain = sentry;
  Frames(1);
  EXPECT_EQ(c->State()->Brain(), sentry.get());
  EXPECT_EQ(c->State()->Layers.size(), sentry->Layers.size());

  // Same file, different object: the state has to follow the pointer, even though the contents are
  // equal.
  auto other = LoadSentry();
  c->Brain = other;
  Frames(1);
  EXPECT_EQ(c->State()->Brain(), other.get());

  c->Brain = nullptr;
  Frames(1);
  EXPECT_EQ(c->State()->Brain(), nullptr);
}

TEST_F(ControllerWorld, WritesItsViewSettingsIntoTheStateEveryFrame) {
  Soldier s = Spawn({0, 0, 0}, 0);
  AIController* c = ControllerOf(s);
  c->Brain = sentry;
  c->FieldOfView = 120.0f;
  c->ViewDistance = 25.0f;
  Frames(1);
  c->State()->FieldOfView = 10.0f;  // as a SetFieldOfView action would
  c->State()->ViewDistance = 5.0f;
  // The controller's own fields win again after one frame, so a lasting change has to be made on
  // the controller and not on its state.
  Frames(1);
  EXPECT_EQ(c->State()->FieldOfView, 120.0f);
  EXPECT_EQ(c->State()->ViewDistance, 25.0f);
}

TEST_F(ControllerWorld, IsListedForBroadcastsWhileEnabled) {
  Soldier s = Spawn({0, 0, 0}, 0);
  AIController* c = ControllerOf(s);
  AI::StateRegistry& registry = AI::StateRegistry::Of(world);
  EXPECT_EQ(registry.Find(s.object), c->State());
  c->SetEnabled(false);
  // Disabling takes effect at once, with no frame in between, and enabling again lists the same
  // state.
  EXPECT_EQ(registry.Find(s.object), nullptr);
  c->SetEnabled(true);
  EXPECT_EQ(registry.Find(s.object), c->State());
  world.DestroyImmediate(s.object);
  EXPECT_EQ(registry.Count(), 0u);
}

class TwoAgents : public ControllerWorld {
 protected:
  void SetUp() override {
    ControllerWorld::SetUp();
    // Copies of a template that carries the brain, as a pool makes them:
    // each binds its brain as it wakes.
    Soldier original = Spawn({0, 0, 0}, 0);
    // Switched off before it gets the brain, so the template takes no part in the tests and only
    // its two copies act as agents.
    original.object->SetActive(false);
    ControllerOf(original)->Brain = sentry;
    // The two stand 8 units apart on the z axis, facing each other, and their different sides make
    // them enemies.
    a = Copy(*original.object, {0, 0, -4}, 0, 0);
    b = Copy(*original.object, {0, 0, 4}, 1, 180);
    // Attached after waking, when the state exists, and before any frame runs, so the spawn events
    // of the first frame are recorded.
    ControllerOf(a)->State()->SetObserver(&seenByA);
    ControllerOf(b)->State()->SetObserver(&seenByB);
  }
  Soldier Copy(const Holdout::GameObject& original, Vector3 at, int side, float yaw) {
    Holdout::GameObject& go = world.Instantiate(original, at, Holdout::Quaternion::Euler(0, yaw, 0));
    go.SetActive(true);
    Soldier s = PartsOf(go);
    s.actor->Side = side;
    // Checked without running a frame: waking alone must bind the brain that was copied from the
    // template.
    EXPECT_EQ(ControllerOf(s)->State()->Brain(), sentry.get());
    return s;
  }
  // Fits events that carry their subject in Value0, as Spawned, Dead and Resurrected do here.
  // GetHit keeps a position there and its shooter in Value2.
  bool Names(const EventRecorder::Fed& f, const Soldier& s) const { return f.desc.Value0.SceneObject().Get() == s.object; }

  Soldier a, b;
  EventRecorder seenByA, seenByB;
};

TEST_F(TwoAgents, EveryAgentHearsOfEachSpawnOnceAtItsFirstFrame) {
  Frames(3);
  for (const EventRecorder* seen : {&seenByA, &seenByB}) {
    const auto spawns = seen->Of(AI::AIEvent::Spawned);
    // Two events, one for the agent itself and one for the other, and still two after three
    // frames. Their order is left open, so both positions are tried below.
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_TRUE(Names(spawns[0], a) || Names(spawns[1], a));
    EXPECT_TRUE(Names(spawns[0], b) || Names(spawns[1], b));
    EXPECT_FALSE(spawns[0].isHeard);
  }
}

TEST_F(TwoAgents, AHitIsFedWithWhereItLandedAndWhoFired) {
  Frames(2);
  // Aims and fires anew each frame and stops at the first recorded hit, so exactly one is
  // expected. The limit of 30 frames ends the test if no shot lands.
  for (int i = 0; i < 30 && seenByA.Of(AI::AIEvent::GetHit).empty(); ++i) {
    b.actor->InputAim(a.position() + Vector3(0, 1.2f, 0));
    b.actor->InputFireAvoidFriendly();
    world.Step(kFrame);
  }
  const auto hits = seenByA.Of(AI::AIEvent::GetHit);
  ASSERT_EQ(hits.size(), 1u);
  // The victim stands at z = -4, so a hit on its body lies below -3, and the surface normal must
  // point towards the shooter at z = 4.
  EXPECT_LT(hits[0].desc.Value0.Vector3().z, -3.0f) << "on the victim's body";
  EXPECT_GT(hits[0].desc.Value1.Vector3().z, 0.5f) << "the surface faces the shooter";
  EXPECT_EQ(hits[0].desc.Value2.SceneObject().Get(), b.object);
  EXPECT_TRUE(seenByB.Of(AI::AIEvent::GetHit).empty());

  // The shot was heard by the other side, not by the shooter itself.
  const auto heard = seenByA.Of(AI::AIEvent::HearEnemySound);
  ASSERT_FALSE(heard.empty());
  EXPECT_TRUE(heard[0].isHeard);
  EXPECT_EQ(heard[0].desc.Value1.SceneObject().Get(), &b.gun->gameObject());
  EXPECT_TRUE(seenByB.Of(AI::AIEvent::HearEnemySound).empty());
}

TEST_F(TwoAgents, DeathAndResurrectionAreBroadcastToEveryAgent) {
  Frames(2);
  a.health->Deal(1000);
  Frames(1);
  for (const EventRecorder* seen : {&seenByA, &seenByB}) {
    const auto deaths = seen->Of(AI::AIEvent::Dead);
    // Not compared with an exact count, because the same death can arrive twice: once as the
    // broadcast and once as an alert that is heard.
    ASSERT_FALSE(deaths.empty());
    EXPECT_TRUE(Names(deaths[0], a));
    EXPECT_FALSE(deaths[0].isHeard) << "the broadcast comes first, the death alert after";
  }
  // The victim is told of its own death by a separate event, on top of the Dead broadcast it
  // shares with the other agent.
  EXPECT_FALSE(seenByA.Of(AI::AIEvent::SelfDead).empty());
  a.health->Resurrect();
  Frames(1);
  for (const EventRecorder* seen : {&seenByA, &seenByB}) {
    const auto back = seen->Of(AI::AIEvent::Resurrected);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(Names(back[0], a));
  }
}

}  // namespace
}  // namespace Flintmarch::BodyTest
