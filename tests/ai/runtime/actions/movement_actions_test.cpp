/*
 * Drives the movement, cover, turning and rolling actions one update at a time against a recording
 * body and checks what they ask of it and what they report. A test installs an action with Use,
 * fills its parameters, puts the body somewhere with Place, runs Frame, then reads the motor's
 * lists. Those lists hold the requests of the latest Frame, so they must be read before the next
 * one. The body does not move by itself: walking, rolling, looking and taking cover are played by
 * the test through Place and the motor's fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ai/runtime/actions/action_harness.h"
#include "ai/runtime/actions/approach.h"
#include "ai/runtime/actions/cover_actions.h"
#include "ai/runtime/actions/follow_waypoints.h"
#include "ai/runtime/actions/movement_actions.h"
#include "ai/runtime/actions/random_move_actions.h"
#include "ai/runtime/actions/roll_actions.h"
#include "ai/runtime/actions/turn_actions.h"
#include "ai/spatial/waypoints.h"

namespace Flintmarch::AI::ActionTest {
namespace {

// Inherits the rig, so a TEST_F body calls Use, Place and Frame directly and starts with a new
// agent and scene. Tests that loop over cases build a local ActionRig per case instead, so no
// action state carries over from one case to the next.
class Movement : public ::testing::Test, public ActionRig {};

AI::Value Point(Vector3 p) { return AI::Value(p, ValueType::Vector3); }

// One distance and the command expected there. The distances sit in pairs close to the band edges:
// 2.6 still runs and 2.4 does nothing, 1.1 does nothing and 0.9 walks away.
struct BandCase {
  float distance;
  // 'S' sprint to the target, 'R' run to it, 'W' walk straight away, '-' nothing.
  char command;
};

TEST(MaintainDistance, CommandsByTheBandTheDistanceFallsIn) {
  const BandCase cases[] = {{10, 'S'}, {6.5f, 'S'}, {5.9f, 'R'}, {4, 'R'}, {2.6f, 'R'},
                            {2.4f, '-'}, {2, '-'}, {1.1f, '-'}, {0.9f, 'W'}, {0.5f, 'W'}};
  for (const BandCase& c : cases) {
    ActionRig r;
    MaintainDistance& action = r.Use<MaintainDistance>();
    action.Position = Point({0, 0, 0});
    r.Place({0, 0, c.distance});
    // The body stays where it is, so the same single request must come back on all three frames.
    // This shows that the action repeats its command and does not rely on an earlier one.
    for (int frame = 0; frame < 3; ++frame) {
      EXPECT_EQ(r.Frame().Type, AIResultType::Hold) << "never ends";
      switch (c.command) {
        case 'S':
        case 'R':
          ASSERT_EQ(r.motor->moves.size(), 1u) << c.distance;
          EXPECT_EQ(r.motor->moves[0].first, Vector3(0, 0, 0));
          // The second member of a move is its speed: 2 for a sprint, 1 for a run and, in other
          // tests here, 0.5 for a walk.
          EXPECT_EQ(r.motor->moves[0].second, c.command == 'S' ? 2.0f : 1.0f) << c.distance;
          EXPECT_TRUE(r.motor->movements.empty());
          break;
        case 'W':
          ASSERT_EQ(r.motor->movements.size(), 1u) << c.distance;
          // The point is the origin and the body stands on +z, so away from the point is +z.
          EXPECT_EQ(r.motor->movements[0].Direction, Vector3(0, 0, 1)) << "straight away";
          EXPECT_EQ(r.motor->movements[0].Magnitude, 0.5f);
          EXPECT_FALSE(r.motor->movements[0].IsSlowedDown);
          EXPECT_TRUE(r.motor->moves.empty());
          break;
        default:
          EXPECT_TRUE(r.motor->moves.empty() && r.motor->movements.empty()) << c.distance;
      }
    }
  }
}

TEST_F(Movement, MoveDistanceFromCountsOnlyProgressAwayFromThePoint) {
  MoveDistanceFrom& action = Use<MoveDistanceFrom>();
  // Far enough that the away direction hardly turns: +z.
  action.Position = Point({0, 0, -1000});
  action.Distance = AI::Value(3.0f);
  // The path is far longer than 3, but its progress along +z is 1.1 + 0 + 1.1 = 2.2. An action
  // that measured path length would finish too early here.
  const Vector3 steps[] = {{2, 0, 1.1f}, {-5, 0, 0}, {2, 0, 1.1f}};
  Vector3 at(0, 0, 0);
  for (const Vector3& step : steps) {
    EXPECT_EQ(Frame().Type, AIResultType::Hold);
    ASSERT_EQ(motor->movements.size(), 1u);
    EXPECT_NEAR(motor->movements[0].Direction.z, 1.0f, 1e-4f);
    EXPECT_EQ(motor->movements[0].Magnitude, 0.5f);
    // The step is made after the frame, so its progress is first seen by the next Frame. That is
    // why one more Frame follows the loop before the total of 2.2 is judged.
    at += step;
    Place(at);
  }
  EXPECT_EQ(Frame().Type, AIResultType::Hold) << "2.2 made good, the sideways steps add nothing";
  // Brings the progress to 2.2 + 0.81 = 3.01, just over the Distance of 3.
  Place(at + Vector3(0, 0, 0.81f));
  EXPECT_EQ(Frame().Type, AIResultType::Finish);
}

TEST_F(Movement, MoveToFinishesOnArrivalWithinAStepAndAHandbreadth) {
  struct Case {
    Vector3 body;
    bool arrived;
  };
  // The tolerance differs by axis. Sideways 0.29 counts as arrived and 0.31 does not, while in
  // height 0.99 is accepted and 1.01 is not.
  const Case cases[] = {{{5.29f, 0, 5}, true}, {{5.31f, 0, 5}, false}, {{5, 0.99f, 5}, true}, {{5, 1.01f, 5}, false}};
  for (const Case& c : cases) {
    ActionRig r;
    MoveTo& action = r.Use<MoveTo>();
    action.Position = Point({5, 0, 5});
    action.Speed = AI::Value(CharacterSpeed::Run);
    r.Place(c.body);
    const AIResult result = r.Frame();
    EXPECT_EQ(result.Type, c.arrived ? AIResultType::Finish : AIResultType::Hold) << c.body;
  }
}

TEST_F(Movement, ApproachTowardAPointInTheOpenStopsAtTheStopDistanceAndWalksTheLastStretch) {
  Approach& action = Use<Approach>();
  action.Position = Point({0, 0, 20});
  action.StopDistance = AI::Value(2.0f);
  Frame();
  ASSERT_EQ(motor->moves.size(), 1u);
  EXPECT_EQ(motor->moves[0].first, Vector3(0, 0, 20));
  EXPECT_EQ(motor->moves[0].second, 1.0f) << "runs while farther than WalkDistance";
  // 20 - 14.5 leaves 5.5 to go, under the 6 at which running gives way to walking.
  Place({0, 0, 14.5f});
  Frame();
  EXPECT_EQ(motor->moves[0].second, 0.5f) << "walks within 6";
  // 2.2 away is outside the stop distance plus its slack of 0.1, so the action goes on. At 17.95
  // the 2.05 left is inside it, although still more than StopDistance itself.
  Place({0, 0, 17.8f});
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  Place({0, 0, 17.95f});
  EXPECT_EQ(Frame().Type, AIResultType::Finish) << "within 2.1";
}

// One layout of open cover sides and body position. Zero can stand for "straight to the point" in
// sideX because the side spots lie at x -5 and 5.
struct RoundCase {
  const char* name;
  float bodyX;
  bool openLeft, openRight;
  // x of the side spot headed for first, or 0 when the body heads straight for the point.
  float sideX;
};

// A tall cover at the origin turned to face the body (forward -z); the
// point stands right behind it, at its rear face. Seen from the body the
// cover's right-hand corner is at x -2 and its left at x +2.
TEST(Approach, GoesRoundTheNearerOpenSideOfACoverInTheWay) {
  const RoundCase cases[] = {
      {"both open, nearer its right", -2, true, true, -5},
      {"both open, nearer its left", 2, true, true, 5},
      {"only the left open, nearer it", 2, true, false, 5},
      {"only the left open, nearer the right", -2, true, false, 0},
      {"only the right open, nearer it", -2, false, true, -5},
      {"neither open", -2, false, false, 0},
  };
  const Vector3 point(0, 0, 1.2f);
  for (const RoundCase& c : cases) {
    ActionRig r;
    Cover& cover = r.scene.AddCover({0, 0, 0}, 180, 4, 2, c.openLeft, c.openRight);
    // Checks the layout before the action runs, so that a wrongly placed point shows up here and
    // not as a puzzling heading later.
    ASSERT_TRUE(cover.IsInFront(point, false));
    Approach& action = r.Use<Approach>();
    action.Position = Point(point);
    r.Place({c.bodyX, 0, -15});
    r.Frame();
    ASSERT_EQ(r.motor->moves.size(), 1u) << c.name;
    const Vector3 heading = r.motor->moves[0].first;
    if (c.sideX == 0) {
      EXPECT_EQ(heading, point) << c.name;
      continue;
    }
    // The cover is 4 wide, so its corners are at x -2 and 2, and a side spot at 5 lies 3 beyond
    // the corner.
    EXPECT_NEAR(heading.x, c.sideX, 0.2f) << c.name << ": CoverSideDistance beyond the corner";
    EXPECT_NEAR(heading.z, 0.9f, 0.2f) << c.name;
    EXPECT_TRUE(r.Values().ApproachCover == &cover) << c.name;

    // Within 0.5 of the side spot it turns to the point itself.
    r.Place(heading + Vector3(0.3f, 0, 0.3f));
    r.Frame();
    // Reaching the side spot clears ApproachCover in this frame. The new heading is read after one
    // more frame.
    EXPECT_FALSE(r.Values().ApproachCover) << c.name;
    r.Frame();
    EXPECT_EQ(r.motor->moves[0].first, point) << c.name;
  }
}

TEST(Approach, RePlansWhenThePointMovesHalfAMetre) {
  ActionRig r;
  r.scene.AddCover({0, 0, 0}, 180, 4, 2);
  Approach& action = r.Use<Approach>();
  action.Position = Point({0, 0, 10});
  r.Place({-2, 0, -15});
  r.Frame();
  // The straight line passes the cover's plane at about x -0.8, well inside its width, yet no
  // detour is planned because the point is far behind the cover, not close to it.
  EXPECT_EQ(r.motor->moves[0].first, Vector3(0, 0, 10));
  // The point jumps by 8.8, over the limit of 0.5, so the plan made for the old point must be
  // dropped.
  action.Position = Point({0, 0, 1.2f});
  r.Frame();
  EXPECT_NEAR(r.motor->moves[0].first.x, -5, 0.2f) << "the new point is behind the cover";
  action.Position = Point({0.4f, 0, 1.2f});
  r.Frame();
  EXPECT_NEAR(r.motor->moves[0].first.x, -5, 0.2f) << "less than 0.5 keeps the plan";
}

TEST_F(Movement, TakeCoverWalksToTheCoverPointAndTakesItThere) {
  Cover& cover = scene.AddCover({0, 0, 10}, 0, 4, 1);
  TakeCover& action = Use<TakeCover>();
  action.Cover = AI::Value(&cover.gameObject());
  Place({1, 0, 0});
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  ASSERT_EQ(motor->moves.size(), 1u);
  const Vector3 point = motor->moves[0].first;
  // The cover point keeps the body's own x, since 1 lies within the 4 wide cover centred on x 0.
  EXPECT_NEAR(point.x, 1, 1e-4f);
  EXPECT_NEAR(point.z, 10 - 0.9f - 0.1f, 1e-4f) << "0.1 behind the rear face";
  EXPECT_EQ(motor->takeCovers, 0);

  Place(point + Vector3(0, 0, -0.6f));
  // Plays the body's side of the exchange: with a cover to take, the request is granted and the
  // action can finish. The body may still be 0.6 short of the point.
  motor->coverToTake = &cover;
  EXPECT_EQ(Frame().Type, AIResultType::Finish);
  EXPECT_EQ(motor->takeCovers, 1);
}

TEST_F(Movement, TakeCoverFailsForANonCoverAndAfterASecondByTheCoverWithoutTakingIt) {
  TakeCover& action = Use<TakeCover>();
  action.Cover = AI::Value(&scene.Solid("crate", {3, 0.5f, 3}, {1, 1, 1}));
  // An object without a cover fails on the first update, with no walking toward it.
  EXPECT_EQ(Frame().Type, AIResultType::Failure);

  ActionRig r;
  Cover& cover = r.scene.AddCover({0, 0, 10}, 0, 4, 1);
  r.Use<TakeCover>().Cover = AI::Value(&cover.gameObject());
  // The cover point is at z 9, so the body starts 0.1 from it and asks at once. coverToTake is
  // left unset, so the request is not granted and the time limit has to end the action.
  r.Place({0, 0, 8.9f});
  int frames = 0;
  AIResult result;
  do {
    // 0.125 is exact in binary, so eight steps add up to exactly 1 and the frame count can be
    // compared exactly. Frame 1 starts the clock and frames 2 to 9 fill the second. The limit of
    // 20 ends the loop if the failure does not come.
    result = r.Frame(0.125f);
    ++frames;
    if (result.Type != AIResultType::Failure) {
      EXPECT_EQ(r.motor->takeCovers, 1) << "asks every frame by the cover";
    }
  } while (result.Type != AIResultType::Failure && frames < 20);
  EXPECT_EQ(frames, 9) << "the first frame by the cover starts the second";
}

TEST(FollowWaypoints, WalksThroughShortPausesWaitsOutLongOnesAndLoops) {
  ActionRig r;
  auto& route = r.agent->gameObject().AddComponent<Waypoints>();
  // Each entry is a position, a flag that makes the walk to it a run (speed 1 instead of 0.5), and
  // a pause in seconds.
  route.Points = {{{0, 0, 5}, false, 0}, {{5, 0, 5}, true, 2}, {{5, 0, 0}, false, 0}};
  r.Use<FollowWaypoints>();
  r.Place({0, 0, 4});
  r.Frame();
  ASSERT_EQ(r.motor->moves.size(), 1u);
  EXPECT_EQ(r.motor->moves[0], std::make_pair(Vector3(0, 0, 5), 0.5f)) << "starts at the nearest, walking";
  // 0.5 short of the first point already counts as reached. With no pause there, the same frame
  // heads for the second.
  r.Place({0, 0, 4.5f});
  r.Frame();
  EXPECT_EQ(r.motor->moves[0], std::make_pair(Vector3(5, 0, 5), 1.0f)) << "no stop at a point without pause";
  r.Place({4.6f, 0, 5});
  float waited = 0;
  // This frame reaches the second point and begins its pause, so it is not counted in waited. Four
  // more frames of 0.5 use up the 2 s, and the fifth starts the walk, giving 2.5.
  r.Frame(0.5f);
  while (r.motor->moves.empty() && waited < 5) {
    r.Frame(0.5f);
    waited += 0.5f;
  }
  EXPECT_FLOAT_EQ(waited, 2.5f) << "2 s of pause, then the walk starts at the following update";
  EXPECT_EQ(r.motor->moves[0].first, Vector3(5, 0, 0));
  r.Place({5, 0, 0.2f});
  r.Frame();
  EXPECT_EQ(r.motor->moves[0].first, Vector3(0, 0, 5)) << "loops back to the first";
}

TEST(FollowWaypoints, ASinglePointIsWalkedToAndKeptAndNoRouteFails) {
  ActionRig r;
  r.Use<FollowWaypoints>();
  EXPECT_EQ(r.Frame().Type, AIResultType::Failure);
  auto& route = r.agent->gameObject().AddComponent<Waypoints>();
  EXPECT_EQ(r.Frame().Type, AIResultType::Failure) << "an empty route";
  route.Points = {{{3, 0, 3}, false, 0}};
  // Enters the action anew, so the filled route is judged from a fresh start and not from the
  // state left by the failures.
  r.Restart();
  r.Frame();
  EXPECT_EQ(r.motor->moves.size(), 1u);
  r.Place({3, 0, 3});
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.Frame().Type, AIResultType::Hold);
    // Looping over one point leads back to that point, so standing still and being sent to it
    // again are both accepted.
    EXPECT_TRUE(r.motor->moves.empty() || r.motor->moves[0].first == Vector3(3, 0, 3));
  }
}

TEST_F(Movement, RollAsksUntilTheBodyRollsAndFinishesWhenItStops) {
  Roll& action = Use<Roll>();
  action.Direction = Point({1, 0, 0});
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  ASSERT_EQ(motor->rolls.size(), 1u);
  // Angles are in degrees from +z toward +x, so the direction (1, 0, 0) is 90.
  EXPECT_FLOAT_EQ(motor->rolls[0], 90.0f);
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  EXPECT_EQ(motor->rolls.size(), 1u) << "asked again until rolling";
  // The action has to tell "not rolling yet" from "no longer rolling". The flag is therefore
  // raised for some frames first, and clearing it afterwards means the end.
  motor->rolling = true;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Frame().Type, AIResultType::Hold);
    EXPECT_TRUE(motor->rolls.empty());
  }
  motor->rolling = false;
  EXPECT_EQ(Frame().Type, AIResultType::Finish);
}

TEST(RollFrom, TurnsToAnOpenDirectionAndDoesNotRollWhenEveryWayIsBlocked) {
  {
    ActionRig r;
    // A wall right behind the body: straight away from the point is blocked.
    // Its kept-clear margin ends 0.2 behind the body, so turning 30 and 60
    // degrees still runs into it and 90 is the first open way (to the left
    // of the way back is tried first).
    r.scene.Solid("wall", {0, 1, -0.9f}, {1.4f, 2, 0.4f});
    r.Use<RollFrom>().Position = Point({0, 0, 5});
    r.Frame();
    ASSERT_EQ(r.motor->rolls.size(), 1u);
    // The way back from the point is 180, and 90 less than that is +x, which the wall leaves open.
    EXPECT_FLOAT_EQ(r.motor->rolls[0], 90.0f);
  }
  {
    ActionRig r;
    // A platform too small to roll a metre on in any direction.
    r.scene.Solid("platform", {20, 2.5f, 20}, {2.5f, 1, 2.5f});
    r.Use<RollFrom>().Position = Point({20, 3, 25});
    // The platform's top is at 2.5 + 0.5 = 3 and its edges are 1.25 from the centre, so the body
    // stands on it with a drop on all sides.
    r.Place({20, 3, 20});
    EXPECT_EQ(r.Frame().Type, AIResultType::Finish);
    EXPECT_TRUE(r.motor->rolls.empty());
  }
}

TEST_F(Movement, TurnSucceedsOnceTheBodyLooksAlongTheDirection) {
  Turn& action = Use<Turn>();
  action.Direction = Point({1, 0, 0});
  motor->lookTarget = Vector3(0, 0, 10);
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  ASSERT_EQ(motor->looks.size(), 1u);
  // The look request is a far point, 100 along the wanted direction from the body at the origin.
  EXPECT_EQ(motor->looks[0], Vector3(100, 0, 0));
  // About 3 degrees off the +x axis, which is close enough to count as turned. The earlier target
  // was 90 degrees off.
  motor->lookTarget = Vector3(10, 0, 0.5f);
  EXPECT_EQ(Frame().Type, AIResultType::Success);
}

}  // namespace
}  // namespace Flintmarch::AI::ActionTest

namespace Flintmarch::AI::ActionTest {
namespace {

// A closed room 3 x 3 m round the agent: no spot of the ring outside it can be walked to.
void WallIn(ActionRig& r) {
  r.scene.Solid("north", {0, 1.5f, 2}, {4.4f, 3, 0.4f});
  r.scene.Solid("south", {0, 1.5f, -2}, {4.4f, 3, 0.4f});
  r.scene.Solid("east", {2, 1.5f, 0}, {0.4f, 3, 3.6f});
  r.scene.Solid("west", {-2, 1.5f, 0}, {0.4f, 3, 3.6f});
}

TEST(MoveToRandom, PicksAReachableSpotInTheRingOnceAndWalksThere) {
  for (const bool from : {false, true}) {
    ActionRig r;
    if (from) {
      auto& a = r.Use<MoveToRandomFrom>();
      a.Target = Point({0, 0, -20});
      a.MinDistance = AI::Value(4.0f);
      a.MaxDistance = AI::Value(6.0f);
    } else {
      auto& a = r.Use<MoveToRandomAgainst>();
      // No sight point is given here, so the view requirement is switched off and the ring alone
      // decides.
      a.MaintainSight = AI::Value(false);
      a.MinDistance = AI::Value(4.0f);
      a.MaxDistance = AI::Value(6.0f);
    }
    EXPECT_EQ(r.Frame().Type, AIResultType::Hold);
    ASSERT_EQ(r.motor->moves.size(), 1u);
    const Vector3 spot = r.motor->moves[0].first;
    // The agent stands at the origin, so the length of the spot is its distance from the agent.
    // The bounds allow 0.1 on either side of the ring.
    const float d = std::hypot(spot.x, spot.z);
    EXPECT_GE(d, 3.9f);
    EXPECT_LE(d, 6.1f);
    EXPECT_EQ(r.motor->moves[0].second, from ? 1.0f : 0.5f);
    // One metre off the spot is not an arrival, and a choice made again from here would very
    // likely land elsewhere.
    r.Place({spot.x + 1, 0, spot.z});
    r.Frame();
    EXPECT_EQ(r.motor->moves[0].first, spot) << "chosen once per entry";
    r.Place(spot);
    EXPECT_EQ(r.Frame().Type, AIResultType::Finish);
  }
}

TEST(MoveToRandom, WithNoSpotToReachFromFailsAndAgainstFinishesWhereItStands) {
  for (const bool from : {false, true}) {
    ActionRig r;
    WallIn(r);
    if (from) {
      auto& a = r.Use<MoveToRandomFrom>();
      // The ring begins at 5, well outside the walls at 2.2, so no candidate lies in the room.
      a.MinDistance = AI::Value(5.0f);
      a.MaxDistance = AI::Value(7.0f);
    } else {
      auto& a = r.Use<MoveToRandomAgainst>();
      a.MaintainSight = AI::Value(false);
      a.MinDistance = AI::Value(5.0f);
      a.MaxDistance = AI::Value(7.0f);
    }
    // The two actions differ when nothing can be reached: From reports a failure, while Against
    // treats staying put as done.
    EXPECT_EQ(r.Frame().Type, from ? AIResultType::Failure : AIResultType::Finish);
  }
}

TEST(MoveToRandomAgainst, KeepsTheSightPointInViewAndAvoidsBusySpotsUnlessTheRangeIsZero) {
  // A wall west of the agent: spots behind it cannot see the sight point.
  ActionRig r;
  // The wall spans z -15 to 15 and the ring ends at 8, so no spot behind it can see round its
  // ends.
  r.scene.Solid("wall", {-3, 1.5f, 0}, {0.4f, 3, 30});
  auto& a = r.Use<MoveToRandomAgainst>();
  a.SightGround = Point({10, 0, 0});
  a.MinDistance = AI::Value(4.0f);
  a.MaxDistance = AI::Value(8.0f);
  // The spot is random, so one entry could pass by luck. Restart makes the action choose again.
  for (int entry = 0; entry < 8; ++entry) {
    r.Restart();
    r.Frame();
    ASSERT_EQ(r.motor->moves.size(), 1u);
    EXPECT_GT(r.motor->moves[0].first.x, -3) << "never behind the wall";
  }

  // Every spot of a tight ring is crowded: with an avoid range nothing is
  // acceptable (it stays put), with none the crowd does not matter.
  for (const float avoid : {2.0f, 0.0f}) {
    ActionRig c;
    for (int i = 0; i < 12; ++i) {
      // Twelve actors stand 30 degrees apart on the circle of radius 3. A spot midway between two
      // of them is about 0.78 from both, well within the avoid range of 2.
      const float t = static_cast<float>(i) * 3.14159265f / 6.0f;
      c.scene.AddActor("crowd", {3 * std::sin(t), 0, 3 * std::cos(t)});
    }
    auto& m = c.Use<MoveToRandomAgainst>();
    m.MaintainSight = AI::Value(false);
    // Equal bounds shrink the ring to the very circle the crowd stands on, leaving no free radius
    // to escape to.
    m.MinDistance = AI::Value(3.0f);
    m.MaxDistance = AI::Value(3.0f);
    m.AvoidRange = AI::Value(avoid);
    EXPECT_EQ(c.Frame().Type, avoid > 0 ? AIResultType::Finish : AIResultType::Hold) << avoid;
  }
}

}  // namespace
}  // namespace Flintmarch::AI::ActionTest

namespace Flintmarch::AI::ActionTest {
namespace {

// The one-line actions: what each asks of the body on its first update and
// what it reports. The agent stands at the origin; the point is at (0, 0, 4).
struct CommandCase {
  const char* name;
  std::function<void(ActionRig&)> use;
  std::function<void(const TestMotor&)> check;
  AIResultType result;
};

TEST(SimpleActions, AskTheBodyOnceAFrameAndReportAsTheyShould) {
  const Vector3 point(0, 0, 4);
  const CommandCase cases[] = {
      {"MoveTowards steers at the point",
       [&](ActionRig& r) { r.Use<MoveTowards>().Position = Point(point); },
       [](const TestMotor& m) {
         ASSERT_EQ(m.movements.size(), 1u);
         EXPECT_EQ(m.movements[0].Direction, Vector3(0, 0, 1));
       },
       AIResultType::Hold},
      {"MoveFrom steers away and never ends",
       [&](ActionRig& r) { r.Use<MoveFrom>().Position = Point(point); },
       [](const TestMotor& m) {
         ASSERT_EQ(m.movements.size(), 1u);
         EXPECT_EQ(m.movements[0].Direction, Vector3(0, 0, -1));
         EXPECT_EQ(m.movements[0].Magnitude, 0.5f);
       },
       AIResultType::Hold},
      {"Move steers along a relative direction",
       [](ActionRig& r) { r.Use<Move>().Direction = AI::Value(AI::Direction::Backward); },
       [](const TestMotor& m) {
         ASSERT_EQ(m.movements.size(), 1u);
         // The body looks along +x in this test, yet Backward gives -z, so the relative direction
         // does not follow the look target.
         EXPECT_NEAR(m.movements[0].Direction.z, -1.0f, 1e-5f);
       },
       AIResultType::Hold},
      {"TurnTowards looks at the point",
       [&](ActionRig& r) { r.Use<TurnTowards>().Position = Point(point); },
       [](const TestMotor& m) {
         ASSERT_EQ(m.looks.size(), 1u);
         EXPECT_EQ(m.looks[0], Vector3(0, 0, 100));
       },
       AIResultType::Hold},
      {"TurnFrom looks away from the point",
       [&](ActionRig& r) { r.Use<TurnFrom>().Position = Point(point); },
       [](const TestMotor& m) {
         ASSERT_EQ(m.looks.size(), 1u);
         EXPECT_EQ(m.looks[0], Vector3(0, 0, -100));
       },
       AIResultType::Hold},
      {"Aim aims at the point and never ends",
       [&](ActionRig& r) { r.Use<Aim>().Target = Point(point); },
       [&](const TestMotor& m) { EXPECT_EQ(m.aims, std::vector<Vector3>{point}); },
       AIResultType::Hold},
      {"Crouch crouches and never ends", [](ActionRig& r) { r.Use<Crouch>(); },
       [](const TestMotor& m) { EXPECT_EQ(m.crouches, 1); }, AIResultType::Hold},
      {"LeaveCover asks once and finishes", [](ActionRig& r) { r.Use<LeaveCover>(); },
       [](const TestMotor& m) { EXPECT_EQ(m.leaveCovers, 1); }, AIResultType::Finish},
      {"RollTowards rolls toward the point",
       [&](ActionRig& r) { r.Use<RollTowards>().Position = Point({4, 0, 0}); },
       [](const TestMotor& m) { EXPECT_EQ(m.rolls, std::vector<float>{90.0f}); }, AIResultType::Hold},
  };
  for (const CommandCase& c : cases) {
    ActionRig r;
    c.use(r);
    // Looking along +x is 90 degrees off both +z and -z. Without it a turning action could find
    // itself already aligned and end on the first frame, where Hold is expected.
    r.motor->lookTarget = Vector3(10, 0, 0);  // looking along +x
    EXPECT_EQ(r.Frame().Type, c.result) << c.name;
    // Must come before the second Frame below, which replaces the recorded requests.
    c.check(*r.motor);
    // Actions expected to go on must report the same again. One that has finished is not run a
    // second time.
    if (c.result == AIResultType::Hold) {
      EXPECT_EQ(r.Frame().Type, c.result) << c.name << ", second frame";
    }
  }
}

}  // namespace
}  // namespace Flintmarch::AI::ActionTest
