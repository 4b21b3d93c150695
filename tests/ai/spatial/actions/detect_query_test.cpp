/*
 * Runs each detect and query action for a frame in a small level and checks the result type and
 * the objects it reports. The detect actions need a line of sight, apart from actors standing very
 * close, while the query actions go by distance and team and ignore walls. A result carries the
 * found list first and the closest object second, except for DetectSingleActor, which gives the
 * one actor alone; finding nothing is a Failure. Where the order of a list is not part of the
 * rule, both sides are sorted before they are compared. The grenade tests depend on a component
 * that enters itself in the world's grenade list while it is enabled.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/runtime/actions/action_harness.h"
#include "ai/spatial/actions/detect_actions.h"
#include "ai/spatial/actions/query_actions.h"
#include "ai/spatial/grenade_list.h"

namespace Flintmarch::AI::ActionTest {
namespace {

// A grenade the test lights and times by hand.
class TestGrenade : public Holdout::Behaviour, public IGrenade {
  // Registration is tied to enabling, so the list does not keep a grenade that has been disabled.
  // The state is held in plain public fields, which a test sets after adding the component and
  // before it runs the frame.
  HOLDOUT_CLASS(TestGrenade, Holdout::Behaviour)
 public:
  bool activated = true;
  float timeLeft = 1.0f;
  // The default of 4 decides the threatening cases below: an agent 3 away is inside the blast, one
  // 6 away is outside.
  float radius = 4.0f;
  void OnEnable() override { GrenadeList::Of(world()).Register(*this); }
  void OnDisable() override { GrenadeList::Of(world()).Unregister(*this); }
  Holdout::GameObject& GetGrenadeObject() const override { return gameObject(); }
  bool IsActivated() const override { return activated; }
  float TimeLeft() const override { return timeLeft; }
  float GetTimer() const override { return 4.0f; }
  float GetExplosionRadius() const override { return radius; }
  float GetBounciness() const override { return 0.5f; }
};

HOLDOUT_REGISTER_CLASS(TestGrenade, "DetectTestGrenade", nullptr)

// The found objects of a success, in order.
std::vector<Holdout::GameObject*> Objects(const AIResult& r) {
  std::vector<Holdout::GameObject*> out;
  if (r.Values.empty() || r.Values[0].Type != ValueType::Array) return out;
  // Bounded by the value's own count, because the shared array behind it may be longer than the
  // number of objects found.
  for (int i = 0; i < r.Values[0].Count(); ++i)
    out.push_back(static_cast<Holdout::GameObject*>((*r.Values[0].Array)[static_cast<std::size_t>(i)].SceneObject().Get()));
  return out;
}

// The agent stands at the origin looking along +z; a wall crosses in front
// of it 0.5 away.
struct WallRig : ActionRig {
  // The wall fills z from 0.4 to 0.6, x from -5 to 5 and y from 0 to 3, so nothing placed straight
  // ahead past 0.6 can be seen.
  WallRig() { scene.Solid("wall", {0, 1.5f, 0.5f}, {10, 3, 0.2f}); }
  Holdout::GameObject* Add(const std::string& name, Vector3 at, int side) {
    return &scene.AddActor(name, at, side).gameObject();
  }
};

// The actor at 0.9 is behind the wall but near enough to be noticed without sight. The one at 6 is
// hidden by the same wall and must be missing, which shows that the exception is for distance
// alone.
TEST(DetectActors, SeesNothingThroughAWallButWhatStandsWithinTheIgnoreDistance) {
  WallRig r;
  Holdout::GameObject* close = r.Add("close", {0, 0, 0.9f}, 1);
  r.Add("far", {1, 0, 6}, 1);
  r.Use<DetectActors>();
  const AIResult result = r.Frame();
  ASSERT_EQ(result.Type, AIResultType::Success);
  EXPECT_EQ(Objects(result), std::vector<Holdout::GameObject*>{close});
}

TEST(QueryActors, ReportsActorsBehindWallsAndOfTheTeamOnly) {
  WallRig r;
  Holdout::GameObject* close = r.Add("close", {0, 0, 0.9f}, 1);
  Holdout::GameObject* far = r.Add("far", {1, 0, 6}, 1);
  r.Add("friend", {-1, 0, 6}, 0);
  r.Add("beyond", {0, 0, 40}, 1);
  QueryActors& action = r.Use<QueryActors>();
  // The team is judged from the agent's side, so side 1 counts as enemy here and the actor on side
  // 0 drops out even though it is as near as "far".
  action.Team = AI::Value(ActorTeam::Enemy);
  const AIResult result = r.Frame();
  ASSERT_EQ(result.Type, AIResultType::Success);
  std::vector<Holdout::GameObject*> found = Objects(result);
  // Sorted by address on both sides, since the order in which actors are found is not what is
  // tested. The closest one is checked separately below.
  std::sort(found.begin(), found.end());
  std::vector<Holdout::GameObject*> expected{close, far};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected) << "the friend and the actor 40 away are left out";
  EXPECT_EQ(result.Values[1].SceneObject(), Holdout::ObjectRef(close)) << "Closest";
}

TEST(DetectActors, AveragesTheVisibleOnesAndFailsWhenNoneOfTheTeamIsSeen) {
  ActionRig r;
  // Spans x from -3 to 3 at z 10, so it hides the actor at z 14 but stands beyond both visible
  // ones.
  r.scene.Solid("wall", {0, 1.5f, 10}, {6, 3, 0.2f});
  // Two in sight, one behind the wall, one behind the agent, one out of view distance.
  Holdout::GameObject* a = &r.scene.AddActor("a", {4, 0, 6}, 1).gameObject();
  Holdout::GameObject* b = &r.scene.AddActor("b", {-2, 0, 3}, 1).gameObject();
  r.scene.AddActor("hidden", {0, 0, 14}, 1);
  r.scene.AddActor("behind", {0, 0, -5}, 1);
  r.scene.AddActor("distant", {0, 0, -45}, 1);
  r.Use<DetectActors>();
  AIResult result = r.Frame();
  ASSERT_EQ(result.Type, AIResultType::Success);
  ASSERT_EQ(result.Values.size(), 3u);
  EXPECT_EQ(result.Values[0].Count(), 2);
  // The actor at (-2, 0, 3) is about 3.6 away, against about 7.2 for the one at (4, 0, 6).
  EXPECT_EQ(result.Values[1].SceneObject(), Holdout::ObjectRef(b)) << "Closest";
  EXPECT_EQ(result.Values[2].Type, ValueType::Vector3);
  // The average counts only the two visible actors: (4, 0, 6) and (-2, 0, 3) give (1, 0, 4.5).
  // Including a hidden one would shift it.
  EXPECT_EQ(result.Values[2].Vector3(), (a->transform().position() + b->transform().position()) * 0.5f);

  // A second rig whose only actor is in plain sight but on the agent's own side. The team filter
  // leaves nobody, and a failure must carry no values at all.
  ActionRig lonely;
  lonely.scene.AddActor("friend", {0, 0, 3}, 0);
  lonely.Use<DetectActors>().Team = AI::Value(ActorTeam::Enemy);
  result = lonely.Frame();
  EXPECT_EQ(result.Type, AIResultType::Failure);
  EXPECT_TRUE(result.Values.empty());
}

TEST(DetectSingleActor, ReportsTheClosestVisibleActorAlone) {
  ActionRig r;
  r.scene.AddActor("far", {0, 0, 9}, 1);
  // About 3.6 away against 9, and added second, so the first actor registered cannot pass as the
  // closest.
  Holdout::GameObject* near = &r.scene.AddActor("near", {2, 0, 3}, 1).gameObject();
  r.Use<DetectSingleActor>();
  const AIResult result = r.Frame();
  ASSERT_EQ(result.Type, AIResultType::Success);
  ASSERT_EQ(result.Values.size(), 1u);
  EXPECT_EQ(result.Values[0].SceneObject(), Holdout::ObjectRef(near));
}

// The grenade's position is relative to an agent at the origin, so its z is also its distance.
struct GrenadeCase {
  const char* name;
  bool activated;
  float timeLeft;
  Vector3 at;
  bool onlyThreatening;
  bool reported;
};

// The time limit includes 2 and excludes 2.5. With onlyThreatening the agent must also be inside
// the grenade's radius of 4. The cases differ from a reported one in a single respect where they
// can, so a failure points at the rule that broke.
TEST(DetectGrenades, ReportsLitVisibleGrenadesDueWithinTheThreshold) {
  const GrenadeCase cases[] = {
      {"due in 2", true, 2.0f, {0, 0, 3}, true, true},
      {"due in 2.5", true, 2.5f, {0, 0, 3}, true, false},
      {"not lit", false, 1.0f, {0, 0, 3}, true, false},
      {"outside its own blast", true, 1.0f, {0, 0, 6}, true, false},
      {"outside its blast, threatening or not", true, 1.0f, {0, 0, 6}, false, true},
      {"behind a wall", true, 1.0f, {0, 0, 12}, false, false},
  };
  for (const GrenadeCase& c : cases) {
    // Each case gets its own rig, so a grenade from the case before cannot be found again.
    ActionRig r;
    r.scene.Solid("wall", {0, 1.5f, 10}, {6, 3, 0.2f});
    Holdout::GameObject& object = r.world.CreateGameObject("grenade");
    object.transform().SetPosition(c.at);
    TestGrenade& grenade = object.AddComponent<TestGrenade>();
    grenade.activated = c.activated;
    grenade.timeLeft = c.timeLeft;
    // The wall case passes false here: at 12 the grenade would be refused as harmless anyway, and
    // only without that filter does the wall decide.
    r.Use<DetectGrenades>().OnlyThreatening = AI::Value(c.onlyThreatening);
    const AIResult result = r.Frame();
    EXPECT_EQ(result.Type, c.reported ? AIResultType::Success : AIResultType::Failure) << c.name;
    if (c.reported) {
      EXPECT_EQ(Objects(result), std::vector<Holdout::GameObject*>{&object}) << c.name;
    }
  }
}

// The wall at z 2 hides the cover at 8, which is still listed because sight plays no part. With
// the distance set to 20, covers at 8 and 12 are in and the one at 40 is out; the one at 8 is also
// the closest.
TEST(QueryCovers, ListsEachCoverVolumeWithinTheDistanceSeenOrNot) {
  ActionRig r;
  r.scene.Solid("wall", {0, 1.5f, 2}, {10, 3, 0.2f});
  Cover& near = r.scene.AddCover({0, 0, 8}, 0, 4, 1);
  Cover& side = r.scene.AddCover({-12, 0, 0}, 90, 4, 2);
  r.scene.AddCover({0, 0, 40}, 0, 4, 1);
  QueryCovers& action = r.Use<QueryCovers>();
  action.Distance = AI::Value(20.0f);
  const AIResult result = r.Frame();
  ASSERT_EQ(result.Type, AIResultType::Success);
  std::vector<Holdout::GameObject*> found = Objects(result);
  std::sort(found.begin(), found.end());
  std::vector<Holdout::GameObject*> expected{&near.gameObject(), &side.gameObject()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(result.Values[1].SceneObject(), Holdout::ObjectRef(&near.gameObject()));

  // With no cover in the level the query fails. The same rig pins the default distance of 30,
  // which applies when a brain sets none.
  ActionRig empty;
  EXPECT_EQ(empty.Use<QueryCovers>().Distance.Float(), 30.0f);
  EXPECT_EQ(empty.Frame().Type, AIResultType::Failure);
}

}  // namespace
}  // namespace Flintmarch::AI::ActionTest
