/*
 * Exercises the actions that feed AI events to agents: to those inside a radius, to named targets,
 * or to the acting agent itself. A case builds a rig, gives one action its settings, runs a single
 * frame and then reads the result type the action returned and the events each listener recorded.
 * The settings must be in place before the frame, because the feeding happens during it. Several
 * cases also check listeners that must stay silent, so an area or team filter that lets too much
 * through is noticed too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ai/runtime/actions/action_harness.h"
#include "ai/runtime/actions/signal_actions.h"

namespace Flintmarch::AI::ActionTest {
namespace {

bool Got(const std::vector<EventDesc>& fed, AIEvent type) {
  return std::any_of(fed.begin(), fed.end(), [&](const EventDesc& d) { return d.Type == type; });
}

// The result points into `fed` and is null when no event of the type was recorded. It stays usable
// only while that vector is unchanged, so the tests call it after the frame.
const EventDesc* Find(const std::vector<EventDesc>& fed, AIEvent type) {
  const auto it = std::find_if(fed.begin(), fed.end(), [&](const EventDesc& d) { return d.Type == type; });
  return it == fed.end() ? nullptr : &*it;
}

// The agent (side 0) at the origin; a friend inside the area, a friend
// outside it, an enemy inside it and a character without an AI inside it.
struct AreaRig : ActionRig {
  // Members are initialised in this order, after the ActionRig base that supplies AddAgent and the
  // scene. Their distances from the agent are 5, 15, 4 and 3. The default radius has to lie
  // between 5 and 15 for the tests that leave it unset.
  Listener& inside = AddAgent("friend inside", {5, 0, 0}, 0);
  Listener& outside = AddAgent("friend outside", {15, 0, 0}, 0);
  Listener& enemy = AddAgent("enemy inside", {0, 0, 4}, 1);
  Actor& avatar = scene.AddActor("player", {-3, 0, 0}, 1);
};

class Area : public ::testing::Test, public AreaRig {};

struct TeamCase {
  ActorTeam team;
  bool friendFed, enemyFed;
};

TEST(SendEventInArea, ReachesOnlyTheAIAgentsOfTheTeamInsideTheArea) {
  const TeamCase cases[] = {{ActorTeam::Friendly, true, false}, {ActorTeam::Enemy, false, true}, {ActorTeam::All, true, true}};
  for (const TeamCase& c : cases) {
    // A new rig per case keeps the recorded events apart; with a shared one, the event of the
    // Friendly case would still be found on the friend in the Enemy case.
    AreaRig r;
    auto action = std::make_unique<SendEventInArea>(AIEvent::HearEnemySound);
    action->Team = AI::Value(c.team);
    action->Value0 = AI::Value(Vector3(1, 2, 3), ValueType::Vector3);
    r.Use(std::move(action));
    EXPECT_EQ(r.Frame().Type, AIResultType::Finish);
    EXPECT_EQ(Got(r.inside.fed, AIEvent::HearEnemySound), c.friendFed);
    EXPECT_EQ(Got(r.enemy.fed, AIEvent::HearEnemySound), c.enemyFed);
    EXPECT_FALSE(Got(r.outside.fed, AIEvent::HearEnemySound)) << "outside the radius";
    EXPECT_FALSE(Got(r.SelfFed(), AIEvent::HearEnemySound)) << "not itself unless asked";
    // Reads a listener the case expects to be fed; with All this is the friend. The condition
    // avoids a null dereference when the expectations above have already reported a missing event.
    if (const EventDesc* d = Find(c.friendFed ? r.inside.fed : r.enemy.fed, AIEvent::HearEnemySound)) {
      EXPECT_EQ(d->Value0.Vector3(), Vector3(1, 2, 3));
      EXPECT_EQ(d->ID, 0);
    }
  }
}

TEST_F(Area, SendEventInAreaFailsWhenOnlyCharactersWithoutAnAIAreInRange) {
  SendEventInArea& action = Use<SendEventInArea>();
  action.Team = AI::Value(ActorTeam::Enemy);
  // 3.5 falls between the player at 3 and the enemy at 4, so the area holds a character of the
  // wanted side but nobody who can receive the event. That counts as a failure, not as an empty
  // success.
  action.Radius = AI::Value(3.5f);
  EXPECT_EQ(Frame().Type, AIResultType::Failure) << "the player has no AI and the enemy is 4 away";
  EXPECT_FALSE(Got(enemy.fed, AIEvent::Investigate));
}

TEST_F(Area, SendEventInAreaCanIncludeTheAgentItself) {
  SendEventInArea& action = Use<SendEventInArea>();
  action.IncludeSelf = AI::Value(true);
  // The nearest other character is 3 away, so with a radius of 1 the agent is the only possible
  // receiver, and feeding it alone is enough for Finish.
  action.Radius = AI::Value(1.0f);
  EXPECT_EQ(Frame().Type, AIResultType::Finish);
  EXPECT_TRUE(Got(SelfFed(), AIEvent::Investigate));
}

TEST_F(Area, SetOffInAreaSendsTheTriggerByItsNameInTheSendersBrain) {
  const int regroup = brain.AddTrigger("Regroup");
  brain.GetTrigger(regroup)->AddValue("Where", ValueType::Vector3);
  // The trigger's argument has to be added before this constructor runs, since the action takes
  // its value types from the trigger here.
  auto action = std::make_unique<SetOffInArea>(brain, regroup);
  EXPECT_EQ(action->Value0.Type, ValueType::Vector3) << "takes the trigger's argument types";
  EXPECT_EQ(action->GetTrigger(brain), brain.GetTrigger(regroup));
  action->Value0 = AI::Value(Vector3(4, 0, 4), ValueType::Vector3);
  Use(std::move(action));
  EXPECT_EQ(Frame().Type, AIResultType::Finish);
  const EventDesc* d = Find(inside.fed, AIEvent::Trigger);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name, "Regroup");
  EXPECT_EQ(d->ID, 0) << "receivers match it by name";
  EXPECT_EQ(d->Value0.Vector3(), Vector3(4, 0, 4));
  EXPECT_FALSE(Got(outside.fed, AIEvent::Trigger));
}

TEST_F(Area, SetOffForFeedsOnlyTheNamedAgentsOverTheArraysWholeStorage) {
  Listener& far = AddAgent("far friend", {40, 0, 40}, 0);
  const int alarm = brain.AddTrigger("Alarm");
  SetOffFor& action = Use<SetOffFor>();
  action.Trigger.ID = alarm;
  // One element in use, but the storage's second element is fed too.
  auto storage = std::make_shared<ValueList>();
  storage->push_back(AI::Value(&world.Find("far friend")->transform().gameObject()));
  storage->push_back(AI::Value(&avatar.gameObject()));
  storage->push_back(AI::Value(&world.Find("enemy inside")->transform().gameObject()));
  // The count is 1 while the storage holds three elements: the far friend, the player without an
  // AI, and the enemy. The enemy being fed shows that the walk ignores the count and that a target
  // without an AI in between does not stop it.
  action.Target = AI::Value(storage, 1, ValueType::SceneObject);
  EXPECT_EQ(Frame().Type, AIResultType::Finish);
  EXPECT_TRUE(Got(far.fed, AIEvent::Trigger)) << "named, though 56 away";
  EXPECT_TRUE(Got(enemy.fed, AIEvent::Trigger)) << "past the count in use";
  EXPECT_FALSE(Got(inside.fed, AIEvent::Trigger)) << "not named";
  EXPECT_EQ(Find(far.fed, AIEvent::Trigger)->Name, "Alarm");
}

TEST(SendEventTo, FailsLikeSetOffForWithoutAnAIToFeed) {
  enum class Target { Avatar, Nothing, Number };
  // Three unusable targets, each tried with both actions: a character without an AI, a null object
  // and a number, which is no object at all.
  for (const Target t : {Target::Avatar, Target::Nothing, Target::Number}) {
    for (const bool trigger : {false, true}) {
      AreaRig r;
      const AI::Value target = t == Target::Avatar    ? AI::Value(&r.avatar.gameObject())
                               : t == Target::Nothing ? AI::Value(static_cast<Holdout::GameObject*>(nullptr))
                                                      : AI::Value(3.0f);
      if (trigger)
        r.Use<SetOffFor>().Target = target;
      else
        r.Use<SendEventTo>().Target = target;
      EXPECT_EQ(r.Frame().Type, AIResultType::Failure) << static_cast<int>(t) << (trigger ? " SetOffFor" : " SendEventTo");
    }
  }
}

TEST_F(Area, SendEventToFeedsTheEventWithItsValues) {
  SendEventTo& action = Use<SendEventTo>();
  action.Event = AIEvent::Search;
  // The target is what Find returns rather than its game object. The friend is fed although it is
  // 15 away, because no radius applies to a named target.
  action.Target = AI::Value(world.Find("friend outside"));
  action.Value0 = AI::Value(Vector3(9, 0, 9), ValueType::Vector3);
  EXPECT_EQ(Frame().Type, AIResultType::Finish);
  const EventDesc* d = Find(outside.fed, AIEvent::Search);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Value0.Vector3(), Vector3(9, 0, 9));
  EXPECT_FALSE(Got(inside.fed, AIEvent::Search));
}

TEST(SetOff, FeedsTheAgentItselfByTriggerIdentifierOrAsInvestigationAndSearch) {
  {
    ActionRig r;
    const int id = r.brain.AddTrigger("Fall Back");
    SetOff& action = r.Use<SetOff>();
    action.Trigger.ID = id;
    action.Value1 = AI::Value(2.0f);
    EXPECT_EQ(r.Frame().Type, AIResultType::Finish);
    const EventDesc* d = Find(r.SelfFed(), AIEvent::Trigger);
    ASSERT_NE(d, nullptr);
    // The agent's own brain knows the trigger, so the event carries its identifier; SetOffInArea
    // sends 0 and a name instead.
    EXPECT_EQ(d->ID, id);
    EXPECT_EQ(d->Value1.Float(), 2.0f);
  }
  // Both actions differ only in the event type; each delivers its Position in the event's Value0.
  for (const AIEvent e : {AIEvent::Investigate, AIEvent::Search}) {
    ActionRig r;
    const AI::Value where(Vector3(7, 0, -2), ValueType::Vector3);
    if (e == AIEvent::Investigate)
      r.Use<SetOffInvestigate>().Position = where;
    else
      r.Use<SetOffSearch>().Position = where;
    EXPECT_EQ(r.Frame().Type, AIResultType::Finish);
    const EventDesc* d = Find(r.SelfFed(), e);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Value0.Type, ValueType::Vector3);
    EXPECT_EQ(d->Value0.Vector3(), Vector3(7, 0, -2));
  }
}

}  // namespace
}  // namespace Flintmarch::AI::ActionTest
