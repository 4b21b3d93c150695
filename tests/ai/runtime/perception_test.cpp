// How events reach an agent and what the target record does with them.
#include <functional>

#include "ai/spatial/generated_alert.h"
#include "runtime_fixture.h"

namespace Flintmarch::AI::RuntimeTest {
namespace {

using E = AIEvent;

// An agent with a body at the origin looking along +z, on side 0, running a
// one-layer brain whose only node does nothing.
class Perception : public BrainFixture {
 protected:
  Actor& self = AddBody(world, Vector3(0, 0, 0), 0, "self");
  // Runs before the constructor body, which needs the layer id. The brain lives in the base class
  // and so already exists.
  int layer = AddLayer();
  int idle = 0;

  Perception() {
    AddScripted(layer, 0, idle);
    // Links the layer's entry to the idle node, so the first frame has somewhere to go.
    Target(InitOf(layer), idle);
    state.Setup(&brain, &self);
    StateRegistry::Of(world).Register(state, self.gameObject());
  }
  // The derived destructor runs before the base members go, so both the world and the state still
  // exist when the registry lets go of the state.
  ~Perception() override { StateRegistry::Of(world).Unregister(state); }

  // Position in the recorder's list of fed events. Take it just before the step under test and
  // pass it to FedSince, which then leaves out everything that setup and earlier steps raised.
  std::size_t Mark() const { return recorder.fed.size(); }
  AI::Value Object(Actor& a) { return AI::Value(&a.gameObject()); }
  AI::Value Point(Vector3 p) { return AI::Value(p, ValueType::Vector3); }
};

TEST_F(Perception, AHitByAnUnseenEnemyTargetsIt) {
  Frame();
  Actor& enemy = AddBody(world, Vector3(0, 0, -6), 1, "enemy");  // behind the agent
  const std::size_t m = Mark();
  state.Feed(E::GetHit, Point({0, 1, 0}), Point({0, 0, 1}), Object(enemy), false);
  // The order matters: the raw event is recorded first, then what the agent concludes from it. The
  // enemy stands at z = -6 while the agent looks along +z, so the new target is also reported as
  // invisible.
  EXPECT_EQ(recorder.FedSince(m), (std::vector<E>{E::GetHit, E::NewTarget, E::NewTargetPosition, E::TargetInvisible}));
  EXPECT_EQ(state.Target.Get(), &enemy.gameObject());
  EXPECT_EQ(state.TargetActor.Get(), &enemy);
  // The position is that of the enemy's body, not the hit point (0, 1, 0) passed with the event.
  EXPECT_EQ(state.TargetPosition, Vector3(0, 0, -6));
  EXPECT_FALSE(state.IsTargetVisible);
}

TEST_F(Perception, AHitByAVisibleEnemyRaisesNoInvisibility) {
  Frame();
  // Added after the frame on purpose. An enemy in view during an update could be taken as the
  // target by the scan, and the hit would then raise no NewTarget.
  Actor& enemy = AddBody(world, Vector3(0, 0, 6), 1, "enemy");
  const std::size_t m = Mark();
  state.Feed(E::GetHit, Point({}), Point({}), Object(enemy), false);
  EXPECT_EQ(recorder.FedSince(m), (std::vector<E>{E::GetHit, E::NewTarget, E::NewTargetPosition}));
  EXPECT_TRUE(state.IsTargetVisible);
}

TEST_F(Perception, HitsFromThingsThatAreNotActorsStartASearchWhenThereIsNoTarget) {
  Frame();
  Holdout::GameObject& trap = world.CreateGameObject("trap");
  const std::size_t m = Mark();
  // The trap has no Actor and cannot become the target, so the agent searches at the place of the
  // hit instead.
  state.Feed(E::GetHit, Point({3, 0, 3}), Point({}), AI::Value(&trap), false);
  EXPECT_EQ(recorder.FedSince(m), (std::vector<E>{E::GetHit, E::Search}));
  EXPECT_TRUE(state.WasSearchTriggered);
  // Feeding happens between updates, so the derived Search lands in CurrentEvents rather than
  // FutureEvents, and as the latest event it is at the back.
  EXPECT_EQ(state.Layers[0].CurrentEvents.back().Value0.Vector, Vector3(3, 0, 3));
  // A friend's hit changes nothing.
  Actor& mate = AddBody(world, Vector3(2, 0, 0), 0, "mate");
  const std::size_t m2 = Mark();
  state.Feed(E::GetHit, Point({}), Point({}), Object(mate), false);
  EXPECT_EQ(recorder.FedSince(m2), std::vector<E>{E::GetHit});
}

TEST_F(Perception, SoundsFromNonActorsOnlyMoveASearchUnderWay) {
  Frame();
  Holdout::GameObject& bottle = world.CreateGameObject("bottle");
  const std::size_t m = Mark();
  // With no search running, the sound is passed on to the brain but leads to nothing further.
  state.Feed(E::HearEnemySound, Point({5, 0, 5}), AI::Value(&bottle), false);
  EXPECT_EQ(recorder.FedSince(m), std::vector<E>{E::HearEnemySound});
  // Feeding Search by hand puts a search under way at (1, 0, 1). The same sound as before now
  // raises a second Search, which carries the sound's position (5, 0, 5).
  state.Feed(E::Search, Point({1, 0, 1}), false);
  const std::size_t m2 = Mark();
  state.Feed(E::HearEnemySound, Point({5, 0, 5}), AI::Value(&bottle), false);
  EXPECT_EQ(recorder.FedSince(m2), (std::vector<E>{E::HearEnemySound, E::Search}));
  EXPECT_EQ(state.Layers[0].CurrentEvents.back().Value0.Vector, Vector3(5, 0, 5));
}

TEST_F(Perception, AlertsOfTheOtherSideAreHeardAsEnemySounds) {
  Frame();
  Actor& enemy = AddBody(world, Vector3(0, 0, -8), 1, "enemy");
  GeneratedAlert alert;
  alert.Position = Vector3(0, 0, -8);
  alert.Type = AlertType::Gunshot;
  alert.Object = &enemy.gameObject();
  alert.Actor = &enemy;
  const std::size_t m = Mark();
  state.Feed(alert);
  ASSERT_FALSE(recorder.FedSince(m).empty());
  // Only the first event is pinned down, since taking the source as the target raises more events
  // after it.
  EXPECT_EQ(recorder.FedSince(m)[0], E::HearEnemySound);
  EXPECT_EQ(state.Target.Get(), &enemy.gameObject()) << "an unseen sound source with an actor becomes the target";
  Actor& mate = AddBody(world, Vector3(1, 0, 0), 0, "mate");
  // The alert is reused with its type and position unchanged, so the side of its actor is what
  // makes the difference.
  alert.Actor = &mate;
  alert.Object = &mate.gameObject();
  const std::size_t m2 = Mark();
  state.Feed(alert);
  EXPECT_TRUE(recorder.FedSince(m2).empty()) << "a friend's shot is not an enemy sound";
}

TEST_F(Perception, TheAgentsOwnDeathIsDeliveredWithItsSelfEvent) {
  Frame();
  const std::size_t m = Mark();
  state.Feed(E::Dead, Object(self), false);
  const std::vector<E> fed = recorder.FedSince(m);
  ASSERT_GE(fed.size(), 2u);
  // Other events may come between these two. With no target and default switches, for instance, a
  // Search is raised there, as the switch table further down shows.
  EXPECT_EQ(fed[0], E::Dead);
  EXPECT_EQ(fed.back(), E::SelfDead);
}

TEST_F(Perception, AnUnseenDeathWaitsUntilTheBodyIsInSight) {
  Frame();
  Actor& enemy = AddBody(world, Vector3(0, 0, -10), 1, "enemy");
  enemy.OnDead();
  const std::size_t m = Mark();
  // The body lies behind the agent, so the death is held in PendingDeaths and not even the raw
  // Dead event reaches the observer.
  state.Feed(E::Dead, Object(enemy), false);
  EXPECT_TRUE(recorder.FedSince(m).empty());
  ASSERT_EQ(state.PendingDeaths().size(), 1u);
  state.Feed(E::Dead, Object(enemy), false);
  EXPECT_EQ(state.PendingDeaths().size(), 1u) << "not added twice";
  // Time alone must not release a waiting death: 0.6 s pass here with the body still out of sight.
  Frame(0.3f);
  Frame(0.3f);
  EXPECT_TRUE(recorder.FedSince(m).empty());
  // Moving the body in front of the agent is what releases the death. The frames that follow give
  // the update time to notice it.
  Place(enemy, Vector3(0, 0, 10));
  for (int i = 0; i < 3; ++i) Frame(0.3f);
  const std::vector<E> fed = recorder.FedSince(m);
  ASSERT_GE(fed.size(), 2u);
  EXPECT_EQ(fed[0], E::Dead);
  EXPECT_NE(std::find(fed.begin(), fed.end(), E::EnemyDead), fed.end());
  EXPECT_TRUE(state.PendingDeaths().empty());
  // A heard death passes the gate at once.
  Actor& other = AddBody(world, Vector3(0, 0, -12), 1, "other");
  const std::size_t m2 = Mark();
  // This actor is behind the agent too and OnDead was not called on it. The final true is enough
  // to let the event through without waiting.
  state.Feed(E::Dead, Object(other), true);
  ASSERT_FALSE(recorder.FedSince(m2).empty());
  EXPECT_EQ(recorder.FedSince(m2)[0], E::Dead);
}

TEST_F(Perception, EventsAboutNothingAreDropped) {
  Frame();
  const std::size_t m = Mark();
  // The cast gives the value the type of an object reference that happens to be null, which is the
  // case these three events must reject.
  for (E e : {E::Dead, E::Resurrected, E::Spawned}) state.Feed(e, AI::Value(static_cast<Holdout::GameObject*>(nullptr)), false);
  EXPECT_TRUE(recorder.FedSince(m).empty());
}

TEST_F(Perception, SetTargetAtNothingClearsTheTargetButStillMovesThePosition) {
  Frame();
  Actor& enemy = AddBody(world, Vector3(0, 0, 5), 1, "enemy");
  state.SetTarget(&enemy.gameObject());
  const std::size_t m = Mark();
  state.SetTargetAt(nullptr, Vector3(7, 0, 7));
  EXPECT_EQ(state.Target.Get(), nullptr);
  EXPECT_EQ(state.TargetPosition, Vector3(7, 0, 7));
  const std::vector<E> fed = recorder.FedSince(m);
  ASSERT_GE(fed.size(), 2u);
  // Losing the target is reported before the position moves, so a brain reacting in order learns
  // first that the old target is gone.
  EXPECT_EQ(fed[0], E::NoTarget);
  EXPECT_EQ(fed[1], E::NewTargetPosition);
  // The same target again: no NewTarget, but its position is refreshed.
  state.SetTarget(&enemy.gameObject());
  // Marked after the target is set again, because that call does raise NewTarget. Only the
  // repeated call, with the enemy moved from z = 5 to z = 6, is measured.
  const std::size_t m2 = Mark();
  Place(enemy, Vector3(0, 0, 6));
  state.SetTarget(&enemy.gameObject());
  EXPECT_EQ(recorder.FedSince(m2), std::vector<E>{E::NewTargetPosition});
}

TEST_F(Perception, ATargetLostInTheOpenRaisesInvestigateOnce) {
  brain.TriggerTargetTooClose = false;
  Frame();
  Actor& enemy = AddBody(world, Vector3(0, 0, 6), 1, "enemy");
  state.SetTarget(&enemy.gameObject());
  ASSERT_TRUE(state.IsTargetVisible);
  // Jumping from z = 6 to z = -6 takes the target out of the field of view while it stays the
  // target.
  Place(enemy, Vector3(0, 0, -6));
  const std::size_t m = Mark();
  // Thirty frames make 3 s, long enough for the timer to raise Investigate and then to show that
  // WasInvestigationTriggered keeps it from doing so again.
  for (int i = 0; i < 30; ++i) Frame(0.1f);
  const std::vector<E> fed = recorder.FedSince(m);
  EXPECT_EQ(std::count(fed.begin(), fed.end(), E::TargetInvisible), 1);
  EXPECT_EQ(std::count(fed.begin(), fed.end(), E::Investigate), 1);
  EXPECT_TRUE(state.WasInvestigationTriggered);
  EXPECT_FALSE(state.WasTargetLastSeenNearCover);
  // A new position clears the latch, so the timer may raise it again.
  state.SetTargetPosition(Vector3(0, 0, -7));
  EXPECT_FALSE(state.WasInvestigationTriggered);
}

TEST_F(Perception, SharingWithNoFriendsFailsAndKeepsTheTimerRunning) {
  Frame();
  Actor& enemy = AddBody(world, Vector3(0, 0, 6), 1, "enemy");
  state.SetTarget(&enemy.gameObject());
  EXPECT_FALSE(state.SpreadTargetToFriends(20.0f));
  // Together the frames add 1.4 s. The timer can pass CommunicateDelay because a share that
  // reaches nobody does not reset it, whereas the successful share in the next test sets it to 0.
  Frame(0.7f);
  Frame(0.7f);
  EXPECT_GT(state.TargetSendTimer, brain.CommunicateDelay);
}

TEST_F(Perception, FriendsShareTargetsButNotOnesTheyAlreadySee) {
  Actor& mateBody = AddBody(world, Vector3(3, 0, 0), 0, "mate");
  // A second agent on the same brain and world. It needs its own observer, since the fixture's
  // recorder hears only the fixture's state.
  State mate(world);
  mate.Setup(&brain, &mateBody);
  // Registration has to come before the first frame, because the friend scan in that frame must
  // already find the mate.
  StateRegistry::Of(world).Register(mate, mateBody.gameObject());
  Recorder mateRecorder;
  mate.SetObserver(&mateRecorder);
  Frame();  // the first frame scans for friends
  // Frame updates only the fixture's own state, so the mate has to be updated by hand.
  mate.Update();
  ASSERT_EQ(state.FriendCount(), 1);
  EXPECT_EQ(state.Friend(0), &mate);

  Actor& enemy = AddBody(world, Vector3(0, 0, 8), 1, "enemy");
  state.SetTarget(&enemy.gameObject());  // tells the friend, who takes the target
  EXPECT_EQ(mate.Target.Get(), &enemy.gameObject());
  EXPECT_NE(std::find(mateRecorder.fed.begin(), mateRecorder.fed.end(), E::HearFriendTarget), mateRecorder.fed.end());
  // Precondition for the share below: a friend who sees the target is counted as told but gets no
  // event. If the mate could not see it, the unchanged event count would mean something else.
  ASSERT_TRUE(mate.IsTargetVisible);
  const std::size_t m = mateRecorder.fed.size();
  EXPECT_TRUE(state.SpreadTargetToFriends(20.0f)) << "a friend who sees the target counts as told";
  EXPECT_EQ(mateRecorder.fed.size(), m) << "without being fed";
  EXPECT_FLOAT_EQ(state.TargetSendTimer, 0.0f);
  // Done while the mate still exists, so the registry does not outlive a local State it refers to.
  // The friend slot then reads as null, and sharing fails as it does with no friends.
  StateRegistry::Of(world).Unregister(mate);
  EXPECT_EQ(state.Friend(0), nullptr) << "an unregistered friend reads as none";
  EXPECT_FALSE(state.SpreadTargetToFriends(20.0f));
}

TEST_F(Perception, AVisibleEnemyIsTakenAsTargetWhenThereIsNone) {
  // Switched off so that the choice comes from having no target, not from the rule that prefers
  // very close enemies.
  brain.SetVeryCloseTargets = false;
  Actor& far = AddBody(world, Vector3(0, 0, 15), 1, "far");
  Actor& near = AddBody(world, Vector3(2, 0, 9), 1, "near");
  // The mate is the nearest body at 4 m but on the agent's own side, so it must be passed over. Of
  // the enemies, near is about 9.2 m away and far is 15 m.
  AddBody(world, Vector3(0, 0, 4), 0, "mate");
  (void)far;
  Frame();
  EXPECT_EQ(state.Target.Get(), &near.gameObject());
}

TEST_F(Perception, AVeryCloseEnemyReplacesAFarTarget) {
  Actor& far = AddBody(world, Vector3(0, 0, 20), 1, "far");
  Frame();
  state.SetTarget(&far.gameObject());
  // Added once the far target is set, so the agent has to change its mind rather than choose
  // between the two.
  Actor& close = AddBody(world, Vector3(0, 0, 5), 1, "close");
  // At most ten frames of 0.1 s, or 1 s in all, which covers the 0.8 s scan interval. The loop
  // ends as soon as the target changes.
  for (int i = 0; i < 10 && state.Target.Get() != &close.gameObject(); ++i) Frame(0.1f);
  EXPECT_EQ(state.Target.Get(), &close.gameObject()) << "within 0.8 s of the next scan";
}

TEST_F(Perception, FirstFrameWithoutContinuingOnResurrectionResetsTargetAndLayers) {
  brain.ContinueOnResurrection = false;
  // All of this is set before any frame has run, so the first update finds leftovers to clear.
  state.TargetPosition = Vector3(4, 0, 4);
  state.WasSearchTriggered = true;
  state.Layers[0].CurrentNode = idle;
  // Makes the layer look as if it were already in the idle node. Without the reset it would simply
  // stay there, so the single Init transition checked below proves that it went back through the
  // entry.
  state.Layers[0].IsEntry = false;
  state.Feed(E::Investigate, false);
  Frame();
  EXPECT_EQ(state.TargetPosition, Vector3());
  EXPECT_FALSE(state.WasSearchTriggered);
  EXPECT_EQ(Current(), idle) << "re-entered through the entry";
  EXPECT_EQ(recorder.transitions.size(), 1u);
  EXPECT_EQ(recorder.transitions[0].Kind, TransitionKind::Init);
}

TEST_F(Perception, ADeadAgentWithStopOnDeathIsSuspended) {
  Frame();
  self.OnDead();
  const std::size_t m = Mark();
  Frame();
  Frame();
  // The frame before the death lasted 0.1 s, and none of that may remain in the count.
  EXPECT_FLOAT_EQ(state.TimeAlive(), 0.0f);
  EXPECT_TRUE(recorder.FedSince(m).empty());
  brain.StopOnDeath = false;
  Frame();
  EXPECT_FLOAT_EQ(state.TimeAlive(), 0.0f) << "time alive only counts while alive";
  self.OnResurrect();
  // One frame of 0.25 s gives exactly 0.25, so the count starts again from zero after the
  // resurrection.
  Frame(0.25f);
  EXPECT_FLOAT_EQ(state.TimeAlive(), 0.25f);
}


// Runs each reaction twice, with its switch on and then off, and compares the complete list of fed
// events. No frame runs inside the loop, so the lists hold only what the feed raises directly.
TEST_F(Perception, BehaviourSwitchesTurnTheirReactionsOff) {
  Frame();
  Actor& enemy = AddBody(world, Vector3(0, 0, -6), 1, "enemy");
  Holdout::GameObject& trap = world.CreateGameObject("trap");
  // One row of the table: a pointer to the brain's switch, the stimulus, and the exact events
  // expected with the switch on and off. The stimulus captures by reference and so sees the brain
  // as it is when called.
  struct Case {
    const char* name;
    bool Brain::*flag;
    std::function<void()> feed;
    std::vector<E> on, off;
  };
  const std::vector<Case> cases = {
      {"HandleReceivedHits", &Brain::HandleReceivedHits,
       [&] { state.Feed(E::GetHit, Point({}), Point({}), AI::Value(&trap), false); }, {E::GetHit, E::Search},
       {E::GetHit}},
      {"SearchIfUnknownEnemies", &Brain::SearchIfUnknownEnemies,
       [&] { state.Feed(E::GetHit, Point({}), Point({}), AI::Value(&trap), false); }, {E::GetHit, E::Search},
       {E::GetHit}},
      {"SetAttackerAsTarget", &Brain::SetAttackerAsTarget,
       [&] { state.Feed(E::GetHit, Point({}), Point({}), Object(enemy), false); },
       {E::GetHit, E::NewTarget, E::NewTargetPosition, E::TargetInvisible}, {E::GetHit}},
      {"ReactToEnemySounds", &Brain::ReactToEnemySounds,
       [&] { state.Feed(E::HearEnemySound, Point({}), Object(enemy), false); },
       {E::HearEnemySound, E::NewTarget, E::NewTargetPosition, E::TargetInvisible}, {E::HearEnemySound}},
      {"ReactToFriendTargets", &Brain::ReactToFriendTargets,
       [&] { state.Feed(E::HearFriendTarget, Object(enemy), Point({0, 0, -6}), AI::Value(true), false); },
       {E::HearFriendTarget, E::NewTarget, E::NewTargetPosition, E::TargetInvisible}, {E::HearFriendTarget}},
      {"SetFriendTargetIfNone", &Brain::SetFriendTargetIfNone,
       [&] { state.Feed(E::HearFriendTarget, Object(enemy), Point({0, 0, -6}), AI::Value(true), false); },
       {E::HearFriendTarget, E::NewTarget, E::NewTargetPosition, E::TargetInvisible}, {E::HearFriendTarget}},
      {"GenerateSpecificDeathEvents", &Brain::GenerateSpecificDeathEvents,
       [&] { state.Feed(E::Dead, Object(self), false); }, {E::Dead, E::Search, E::SelfDead}, {E::Dead, E::Search}},
      {"GenerateSpecificSpawnEvents", &Brain::GenerateSpecificSpawnEvents,
       [&] { state.Feed(E::Spawned, Object(self), false); }, {E::Spawned, E::SelfSpawned}, {E::Spawned}},
      {"OnlyVisibleDeath", &Brain::OnlyVisibleDeath,
       [&] {
         // These would add further events after Dead and blur the off case. They are set inside
         // the stimulus because the loop resets the brain first, and the next reset restores them.
         brain.GenerateSpecificDeathEvents = false;
         brain.SearchIfFindDeathWithNoTarget = false;
         state.Feed(E::Dead, Object(enemy), false);
       },
       {}, {E::Dead}},
  };
  for (const Case& c : cases) {
    for (const bool on : {true, false}) {
      // Back to default switches, so a case differs from the defaults only in what it sets itself.
      // This also discards the layers, hence the new layer and the repeated Setup before anything
      // is fed.
      brain = Brain();
      const int l = brain.AddLayer("L");
      (void)l;
      brain.*c.flag = on;
      state.Setup(&brain, &self);
      // Clears what the previous run left behind. If the enemy were still the target, hitting
      // again would refresh its position but raise no NewTarget.
      state.UnsetTarget();
      state.WasSearchTriggered = false;
      state.TargetPosition = Vector3();
      // Taken after the clean-up, so events raised by UnsetTarget are not counted.
      const std::size_t m = Mark();
      c.feed();
      EXPECT_EQ(recorder.FedSince(m), on ? c.on : c.off) << c.name << (on ? " on" : " off");
    }
  }
}

}  // namespace
}  // namespace Flintmarch::AI::RuntimeTest
