/*
 * Places covers, walls and threats around an agent and runs the cover searches for a frame,
 * checking which cover is chosen or that none is. FindClosestCover needs only a free position
 * within its maximum distance. FindCoverAgainst also keeps a minimum and a maximum distance from
 * the threat and needs a line of fire to it, while FindCoverFrom accepts far threats and blocked
 * fire. The walk to the cover matters too: it has to exist and must not lead past the threat. Most
 * distances are measured from the ground position behind a cover, not from its centre, so the
 * tests correct for that offset.
 */
#include <gtest/gtest.h>

#include "ai/runtime/actions/action_harness.h"
#include "ai/spatial/actions/find_cover.h"

namespace Flintmarch::AI::ActionTest {
namespace {

// The type is given explicitly so that the actions read the value as a position.
AI::Value Point(Vector3 p) { return AI::Value(p, ValueType::Vector3); }

// Distance from a cover's centre to the ground position behind it. For a cover at z 10 with no
// turn, that position lies at z 10 - kRear.
constexpr float kRear = Testing::kCoverDepth * 0.5f + Testing::kCoverReach;

// The limit is the default of 30, bracketed by 29 and 31. Adding kRear to the cover's centre puts
// the ground position itself at the tested distance, so a change in cover depth does not move the
// test off the limit.
TEST(FindClosestCover, FindsNothingBeyondTheMaximumDistance) {
  for (const float distance : {29.0f, 31.0f}) {
    ActionRig r;
    // A low cover facing away, its rear face `distance` ahead of the agent.
    Cover& cover = r.scene.AddCover({0, 0, distance + kRear}, 0, 4, 1);
    r.Use<FindClosestCover>();
    const AIResult result = r.Frame();
    if (distance < 30) {
      ASSERT_EQ(result.Type, AIResultType::Success) << distance;
      ASSERT_EQ(result.Values.size(), 2u);
      EXPECT_EQ(result.Values[0].SceneObject(), Holdout::ObjectRef(&cover.gameObject())) << "Object";
      EXPECT_EQ(result.Values[1].Type, ValueType::Vector3);
      EXPECT_NEAR(result.Values[1].Vector3().z, distance, 1e-4f) << "Position";
    } else {
      EXPECT_EQ(result.Type, AIResultType::Failure) << distance;
      EXPECT_TRUE(result.Values.empty());
    }
  }
}

TEST(FindClosestCover, TakesTheNearestFreePositionAndPassesOverTakenOnes) {
  ActionRig r;
  Cover& near = r.scene.AddCover({0, 0, 6}, 0, 2, 2);
  Cover& far = r.scene.AddCover({0, 0, 12}, 0, 2, 2);
  // The other actor's body stays far from both covers. What takes a cover is the position it
  // registers there, not where it stands.
  Actor& other = r.scene.AddActor("other", {20, 0, 20});
  r.Use<FindClosestCover>();
  AIResult result = r.Frame();
  ASSERT_EQ(result.Type, AIResultType::Success);
  EXPECT_EQ(result.Values[0].SceneObject(), Holdout::ObjectRef(&near.gameObject()));
  // Both corners of the near (tall) cover taken within 2: the far one it is.
  near.RegisterUser(other, near.LeftCorner(0, -0.3f) + Vector3(1.0f, 0, 0));
  // Restarting makes the action search anew, so that it sees the changed registrations.
  r.Restart();
  result = r.Frame();
  ASSERT_EQ(result.Type, AIResultType::Success);
  EXPECT_EQ(result.Values[0].SceneObject(), Holdout::ObjectRef(&far.gameObject()));
  // The agent's own registration never counts against it.
  near.UnregisterUser(other);
  // Without this exception an agent already sitting at its best cover would be sent away from it
  // by its own record.
  near.RegisterUser(*r.agent, near.RightCorner(0, -0.3f));
  r.Restart();
  result = r.Frame();
  EXPECT_EQ(result.Values[0].SceneObject(), Holdout::ObjectRef(&near.gameObject()));
}

struct ThreatCase {
  const char* name;
  float threatBeyond;  // distance of the threat past the ground position
  bool found;
};

// The limits are 5 and 30, each tested 0.1 to either side. The threat is placed from the ground
// position, at 10 - kRear + threatBeyond, so the gap is exactly the number in the table.
TEST(FindCoverAgainst, KeepsTheDistanceLimitsFromTheThreat) {
  const ThreatCase cases[] = {{"4.9 from the threat", 4.9f, false},
                              {"5.1 from the threat", 5.1f, true},
                              {"29.9 from the threat", 29.9f, true},
                              {"30.1 from the threat", 30.1f, false}};
  for (const ThreatCase& c : cases) {
    ActionRig r;
    r.scene.AddCover({0, 0, 10}, 0, 4, 1);
    FindCoverAgainst& action = r.Use<FindCoverAgainst>();
    action.EnemyPosition = Point({0, 0, 10 - kRear + c.threatBeyond});
    // Zero takes the rule about walking past the threat out of play, leaving the two distance
    // limits to decide.
    action.AvoidDistance = AI::Value(0.0f);
    EXPECT_EQ(r.Frame().Type, c.found ? AIResultType::Success : AIResultType::Failure) << c.name;
  }
}

// A threat 80 past the ground position is well over the maximum of 30 that FindCoverAgainst keeps;
// FindCoverFrom has no such limit at that range.
TEST(FindCoverFrom, AcceptsAFarThreatThatFindCoverAgainstRefuses) {
  for (const bool from : {false, true}) {
    ActionRig r;
    r.scene.AddCover({0, 0, 10}, 0, 4, 1);
    const AI::Value threat = Point({0, 0, 10 - kRear + 80});
    if (from)
      r.Use<FindCoverFrom>().EnemyPosition = threat;
    else
      r.Use<FindCoverAgainst>().EnemyPosition = threat;
    EXPECT_EQ(r.Frame().Type, from ? AIResultType::Success : AIResultType::Failure);
  }
}

// The wall is 4 high and 8 wide, between the cover at 10 and the threat at 20. The threat is
// within both distance limits, so the blocked shot is what makes FindCoverAgainst fail.
TEST(FindCoverAgainst, NeedsALineOfFireWhileFindCoverFromDoesNot) {
  for (const bool from : {false, true}) {
    ActionRig r;
    r.scene.AddCover({0, 0, 10}, 0, 4, 1);
    r.scene.Solid("wall", {0, 2, 13}, {8, 4, 0.4f});
    const AI::Value threat = Point({0, 0, 20});
    if (from)
      r.Use<FindCoverFrom>().EnemyPosition = threat;
    else
      r.Use<FindCoverAgainst>().EnemyPosition = threat;
    EXPECT_EQ(r.Frame().Type, from ? AIResultType::Success : AIResultType::Failure);
  }
}

// The near cover is 6 away and the other about 12. The wall covers x from -2 to 2 at z 8: the shot
// from the near cover toward (4, 0, 30) crosses it, while the one from x 8 passes clear. The
// search must go on to the next cover instead of giving up after the nearest.
TEST(FindCoverAgainst, TakesTheNearestCoverThatPassesEveryTest) {
  for (const bool blockNear : {false, true}) {
    ActionRig r;
    Cover& near = r.scene.AddCover({0, 0, 6}, 0, 3, 1);
    Cover& far = r.scene.AddCover({8, 0, 9}, 0, 3, 1);
    // A wall in front of the near cover only: no line of fire from it.
    if (blockNear) r.scene.Solid("wall", {0, 2, 8}, {4, 4, 0.4f});
    r.Use<FindCoverAgainst>().EnemyPosition = Point({4, 0, 30});
    const AIResult result = r.Frame();
    ASSERT_EQ(result.Type, AIResultType::Success);
    EXPECT_EQ(result.Values[0].SceneObject(), Holdout::ObjectRef(&(blockNear ? far : near).gameObject()));
  }
}

struct WalkCase {
  const char* name;
  Vector3 agent, threat;
  bool found;
};

// A tall cover 20 ahead facing back toward the agent: its ground positions
// are on the far side, so the walk goes round the block, past the threat.
TEST(FindCoverFrom, RejectsACoverWhoseWalkPassesNearTheThreat) {
  // Walking from the origin passes (0, 0, 10), which is 3 from the first threat and 12 from the
  // second. In the last case the agent starts at (0, 0, 7), about 4.24 from the threat. Being
  // inside 4.5 already, it is let through, since otherwise an agent surprised at close range could
  // never leave for cover.
  const WalkCase cases[] = {
      {"the walk passes 3 from the threat", {0, 0, 0}, {3, 0, 10}, false},
      {"the walk keeps well away", {0, 0, 0}, {12, 0, 10}, true},
      {"already within 4.5 of the threat", {0, 0, 7}, {3, 0, 10}, true},
  };
  for (const WalkCase& c : cases) {
    ActionRig r;
    r.scene.AddCover({0, 0, 20}, 180, 4, 2);
    r.Place(c.agent);
    r.Use<FindCoverFrom>().EnemyPosition = Point(c.threat);
    EXPECT_EQ(r.Frame().Type, c.found ? AIResultType::Success : AIResultType::Failure) << c.name;
  }
}

// East and west walls run from z 5.8 to 13.2 and so close the corners with the other two, leaving
// no gap to walk through. The cover is otherwise acceptable, so only the missing path can make the
// search fail.
TEST(FindCoverFrom, RejectsACoverNoWalkableWayLeadsTo) {
  ActionRig r;
  r.scene.AddCover({0, 0, 10}, 0, 4, 1);
  // A box of walls round the cover.
  r.scene.Solid("north", {0, 1.5f, 13}, {12, 3, 0.4f});
  r.scene.Solid("south", {0, 1.5f, 6}, {12, 3, 0.4f});
  r.scene.Solid("east", {6, 1.5f, 9.5f}, {0.4f, 3, 7.4f});
  r.scene.Solid("west", {-6, 1.5f, 9.5f}, {0.4f, 3, 7.4f});
  FindCoverFrom& action = r.Use<FindCoverFrom>();
  action.EnemyPosition = Point({0, 0, 25});
  EXPECT_EQ(r.Frame().Type, AIResultType::Failure);
}

}  // namespace
}  // namespace Flintmarch::AI::ActionTest
