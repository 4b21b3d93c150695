/*
 * Runs an agent's search for a target over simulated frames and checks which points it visits,
 * sees or skips. Publish builds the world's shared search space, Begin copies it into the agent's
 * AISearchState together with the initial position, and each Tick advances the search and walks
 * the body to where it was sent. Some tests bypass Begin and use startSearch, addPoint and
 * setPoint, so that the search holds just the points they add. The last fixture drives the same
 * search through a Search node in a brain. Zones have to be published before a search starts,
 * since a running one keeps its copy.
 */
#include "ai/spatial/ai_search_state.h"

#include <gtest/gtest.h>

#include <set>

#include "ai/model/brain.h"
#include "ai/runtime/actions/flow_actions.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actions/search.h"
#include "ai/spatial/global_search_cache.h"
#include "search_fixture.h"

namespace Flintmarch::AI::SearchTest {
namespace {

// These values go into the calls to Advance, and the last three equal the defaults of the Search
// action, which the final test checks.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kVerifyHeight = 0.7f;
constexpr float kFieldOfView = 90.0f;
constexpr float kWalkDistance = 8.0f;
// [m/s] how fast the test body walks at speed 1.
constexpr float kBodySpeed = 3.0f;

Value V3(float x, float y, float z) { return Value(Vector3(x, y, z), ValueType::Vector3); }

// Owns a level with ground and one agent at the origin that carries a search component. The
// pointers refer to objects inside the level and live as long as it does.
struct SearchStateTest : testing::Test {
  Level level;
  Actor* actor = nullptr;
  // Stays null in SearchActionTest, whose SetUp replaces this one. Tick and RunToEnd dereference
  // it, so they cannot be used there.
  AISearchState* search = nullptr;

  void SetUp() override {
    level.Ground();
    actor = &level.AddActor({0, 0, 0});
    search = &actor->gameObject().AddComponent<AISearchState>();
  }
  RecordingMotor& motor() { return Level::MotorOf(*actor); }
  // Placed objects are pushed into physics before the cache is restarted, and a frame passes
  // before it is updated. Calling this again rebuilds the space instead of adding to it: two zones
  // of 9 points give 18 after the second call, not 27.
  void Publish() {
    Holdout::Physics::SyncTransforms(level.world);
    GlobalSearchCache& cache = GlobalSearchCache::Of(level.world);
    cache.Restart();
    level.Frame();
    cache.Update();
  }
  // One update of the search, one frame, then the body walks toward where
  // it was sent, facing its way.
  bool Tick(float dt = kDt) {
    // Drops the orders of earlier updates, so that afterwards the motor holds what this one
    // Advance asked for. Tests rely on this when they check that no move was made.
    motor().Forget();
    const bool searching = search->Advance(*actor, dt, kVerifyHeight, kFieldOfView, kWalkDistance);
    level.world.Step(dt);
    if (!motor().moves.empty()) {
      const RecordingMotor::Move move = motor().moves.back();
      const Vector3 self = actor->transform().position();
      Vector3 to = move.target - self;
      // Walking is horizontal: the body keeps its own height whatever the height of the target.
      to.y = 0;
      const float step = kBodySpeed * move.speed * dt;
      const Vector3 direction = to.normalized();
      // At speed 1 a step is 3 / 60 = 0.05 m. A target within one step is landed on exactly;
      // otherwise the body would overshoot and swing around it.
      level.Place(*actor, to.magnitude() <= step ? Vector3(move.target.x, self.y, move.target.z)
                                                 : self + direction * step);
      // A body already on its target has no direction to walk in and keeps its last facing. The
      // facing matters because it decides what the next update can see.
      if (direction != Vector3::zero()) motor().moveDirection = motor().head = direction;
    }
    return searching;
  }
  // Updates until the search ends; the number of updates, or -1 past `limit`.
  int RunToEnd(int limit, std::set<int>* chosen = nullptr) {
    // The count includes the update that ended the search. The point chosen by Begin is recorded
    // only if it is still current after the first update.
    for (int i = 1; i <= limit; ++i) {
      if (!Tick()) return i;
      if (chosen && search->HasPoint()) chosen->insert(search->CurrentPointIndex());
    }
    return -1;
  }
};

// The current point is taken out of the waiting ones, so a search with a single point has none
// left from the start. Finishing that point and ending the search are separate updates: the first
// Tick still returns true, the second false.
TEST_F(SearchStateTest, WithNothingPublishedOnlyTheInitialPositionIsSearched) {
  Publish();
  search->Begin(*actor, {0, 0, 4}, kWalkDistance);
  ASSERT_TRUE(search->HasPoint());
  EXPECT_EQ(search->CurrentPoint().Position, Vector3(0, 0, 4));
  EXPECT_EQ(search->PointsLeft(), 0) << "the initial point is being looked at, not waiting";
  EXPECT_TRUE(Tick()) << "seen at once without aiming";
  EXPECT_FALSE(search->HasPoint());
  EXPECT_FALSE(Tick()) << "and the search ends on the update after";
}

TEST_F(SearchStateTest, PointsSeenOnTheWayCountAsSearchedAndTheSearchEndsWhenNothingIsLeft) {
  level.AddSearchZone({0, 0, 12}, {8, 3, 8});  // 3 × 3 points, 4 m apart
  Publish();
  const std::size_t published = GlobalSearchCache::Of(level.world).GeneratedPoints.Points.size();
  ASSERT_EQ(published, 9u);
  search->Begin(*actor, {0, 0, 6}, kWalkDistance);
  std::set<int> chosen;
  // The limit is 3600 updates of 1/60 s, one simulated minute. Running past it gives -1, which
  // fails the check below.
  const int updates = RunToEnd(60 * 60, &chosen);
  ASSERT_GT(updates, 0) << "the search ends";
  EXPECT_EQ(search->PointsLeft(), 0);
  EXPECT_FALSE(search->HasPoint());
  EXPECT_LT(chosen.size(), published) << "some points were searched by a look on the way, not by walking there";
  // Counts the points marked in the blocks. It may exceed the 9 published ones, because the
  // initial position is a tenth point of the search.
  int investigated = 0;
  for (const SearchBlock& block : search->InvestigatedBlocks())
    investigated += static_cast<int>(block.InvestigatedIndices->size());
  EXPECT_GE(investigated, static_cast<int>(published));
}

// Each zone holds 9 points. The corners of the near zone are about 2.8 m from the agent and so
// count as searched at once, while the far zone begins at z 18. The initial position is the
// current point and is not counted either.
TEST_F(SearchStateTest, WhatLiesAroundTheAgentTowardTheInitialPositionIsSearchedAtTheStart) {
  level.AddSearchZone({0, 0, 0}, {4, 3, 4});   // around the agent
  level.AddSearchZone({0, 0, 20}, {4, 3, 4});  // beyond the initial position
  Publish();
  search->Begin(*actor, {0, 0, 10}, kWalkDistance);
  EXPECT_EQ(search->PointsLeft(), 9) << "only the far zone is left: the near one lies within 6 m";
}

TEST_F(SearchStateTest, ARepublishedSpaceReachesTheSearcherAtItsNextStart) {
  level.AddSearchZone({0, 0, 20}, {4, 3, 4});
  Publish();
  search->Begin(*actor, {0, 0, 1}, kWalkDistance);
  const int before = search->Points().Count();
  level.AddSearchZone({20, 0, 0}, {4, 3, 4});
  Publish();
  ASSERT_EQ(GlobalSearchCache::Of(level.world).GeneratedPoints.Points.size(), 18u);
  Tick();
  EXPECT_EQ(search->Points().Count(), before) << "a running search keeps its own copy";
  search->Begin(*actor, {0, 0, 1}, kWalkDistance);
  EXPECT_EQ(search->Points().Count(), 18 + 1);
}

TEST_F(SearchStateTest, APointBehindItsSurfaceIsApproachedFirstAndTheMoveWaitsForTheFirstDecision) {
  Publish();
  // Starts an empty search without Begin, so no initial position competes with the point added
  // here.
  search->startSearch();
  // Facing +z and seen from its back, too far to be seen: the agent first goes to (3, 0, 20).
  const int index = search->addPoint(SearchPoint({0, 0, 20}, {3, 0, 20}, {0, 0, 1}, false));
  search->setPoint(index, kWalkDistance);
  ASSERT_TRUE(search->shouldApproach(search->CurrentPoint()));
  // These 29 updates make up 0.483 s. The thirtieth reaches 0.5 s and is the first to give a move
  // order.
  for (int frame = 1; frame < 30; ++frame) {
    Tick();
    EXPECT_TRUE(motor().moves.empty()) << "frame " << frame << ": the move decision is still false";
  }
  Tick();
  ASSERT_FALSE(motor().moves.empty());
  EXPECT_EQ(motor().moves.back().target, Vector3(3, 0, 20));

  // This is 0.2 from the approach position, so the next order has to lead to the point itself.
  level.Place(*actor, {2.8f, 0, 20});
  Tick();
  ASSERT_FALSE(motor().moves.empty());
  EXPECT_EQ(motor().moves.back().target, Vector3(0, 0, 20)) << "within 0.3 of the approach: on to the point";
}

// One row for the sight check: a point straight ahead at the given distance, and whether it counts
// as searched from the origin.
struct ReachCase {
  const char* name;
  bool requiresReaching;
  float distance;
  bool searched;
};

class ReachTest : public SearchStateTest, public testing::WithParamInterface<ReachCase> {};

TEST_P(ReachTest, APointThatMustBeReachedIsNotSearchedBySight) {
  const ReachCase& c = GetParam();
  Publish();
  // The point lies along the agent's view with nothing in between, so the result depends on the
  // distance and the flag alone. At 3 m an ordinary point is searched by sight, but one that must
  // be reached is not; at 0.4 m it is.
  const SearchPoint point({0, 0, c.distance}, c.requiresReaching);
  EXPECT_EQ(search->canBeInvestigated(*actor, point, AISearchState::VerifyDistance, kVerifyHeight, kFieldOfView),
            c.searched);
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Reach, ReachTest,
                         testing::Values(ReachCase{"seen", false, 3.0f, true},
                                         ReachCase{"must_reach_far", true, 3.0f, false},
                                         ReachCase{"must_reach_near", true, 0.4f, true},
                                         ReachCase{"too_far", false, 20.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchStateTest, ABlockedViewKeepsTheAgentMovingAndWithin1ItAimsStraightAtThePoint) {
  level.Wall({0, 1, 4}, {6, 2, 0.2f});
  Publish();
  search->startSearch();
  search->setPoint(search->addPoint(SearchPoint({0, 0, 8}, false)), kWalkDistance);
  // Sideways to the point, so that aiming along the way and aiming at the point give clearly
  // different results.
  motor().moveDirection = Vector3(1, 0, 0);
  EXPECT_FALSE(search->aim(*actor, kVerifyHeight)) << "the wall hides the point";
  EXPECT_EQ(motor().aims.back(), Vector3(8, kVerifyHeight, 0)) << "aims ahead along its way, at the point's height";
  EXPECT_TRUE(search->shouldMove(*actor, 16.0f, kVerifyHeight)) << "within 16 but blocked: keeps moving";

  level.Place(*actor, {0, 0, 4.3f});  // the wall between, yet within 1 of a point at 5
  search->setPoint(search->addPoint(SearchPoint({0, 0, 5}, false)), kWalkDistance);
  level.Wall({0, 1, 4.6f}, {6, 2, 0.1f});
  // The agent and the wall have just been placed without a frame in between. Without this the ray
  // casts could miss the new wall, and the aim would succeed for the wrong reason.
  Holdout::Physics::SyncTransforms(level.world);
  EXPECT_TRUE(search->aim(*actor, kVerifyHeight));
  EXPECT_EQ(motor().aims.back(), Vector3(0, kVerifyHeight, 5));
}

// The length of the second update, and whether the wide look has happened by its end.
struct LookAroundCase {
  float secondFrame;
  bool lookedAround;
};

class LookAroundTest : public SearchStateTest, public testing::WithParamInterface<LookAroundCase> {};

TEST_P(LookAroundTest, TheWideLookAroundComesWhenTheWaitRunsOut) {
  Publish();
  search->Begin(*actor, {0, 0, 20}, kWalkDistance);  // too far to be seen yet
  Tick(0.25f);  // the first update looks around at once and waits 0.25 s
  // A point to the side: outside the action's 90° view, inside the look-around's 180°.
  search->addPoint(SearchPoint({6, 0, 0.5f}, false));
  // The initial position is the current point, so the one left is the point just added. Seen from
  // the origin it lies about 85 degrees off +z: beyond the 45 to each side of a 90 degree view,
  // within the 90 of a 180 degree one.
  ASSERT_EQ(search->PointsLeft(), 1);
  Tick(GetParam().secondFrame);
  EXPECT_EQ(search->PointsLeft(), GetParam().lookedAround ? 0 : 1);
}

// The wait after the first update is 0.25 s. A second update of 0.25 s uses it up, while one of
// 0.2 s leaves 0.05 s to go.
INSTANTIATE_TEST_SUITE_P(Waits, LookAroundTest,
                         testing::Values(LookAroundCase{0.25f, true}, LookAroundCase{0.2f, false}));

// A link to the next corner outweighs distance: with it, point 2 at 2.5 m is chosen over point 1
// at 1 m, and without it the nearer one wins. The link is a point index, so it depends on the
// order in which the points are added after startSearch.
TEST_F(SearchStateTest, TheNeighbourAlongTheSameCoverComesBeforeANearerPoint) {
  Publish();
  for (bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "linked" : "not linked");
    search->startSearch();
    SearchPoint corner({0, 0, 0}, {0, 0, -1}, false);
    if (linked) corner.Right = 2;
    search->addPoint(corner);                            // 0: searched last
    search->addPoint(SearchPoint({0, 0, 1}, false));     // 1: nearer
    search->addPoint(SearchPoint({2.5f, 0, 0}, false));  // 2: the next corner of the chain
    search->setPoint(0, kWalkDistance);
    // The radius of 0.1 covers the corner alone, which leaves points 1 and 2 as candidates.
    search->MarkInvestigatedInRegion({0, 0, 0}, 0.1f);
    ASSERT_EQ(search->Blocks().size(), 1u);
    int position = -1;
    float value = 0.0f;
    ASSERT_TRUE(search->findBestPoint(*actor, search->Blocks()[0], position, value));
    // findBestPoint gives a position within the block's list, which has to be looked up there to
    // get the point's index.
    EXPECT_EQ((*search->Blocks()[0].Indices)[static_cast<std::size_t>(position)], linked ? 2 : 1);
  }
}

// Set takes a value, the time passed and the interval. Two calls of 0.25 fill the interval of 0.5,
// and the value changes on the second. The timer then starts again, so 0.4 changes nothing and the
// following 0.1 completes the next interval.
TEST(SustainedBoolTest, TakesTheSampledValueOnlyEveryInterval) {
  SustainedBool b;
  b.Set(true, 0.25f, 0.5f);
  EXPECT_FALSE(b.Value);
  b.Set(true, 0.25f, 0.5f);
  EXPECT_TRUE(b.Value);
  b.Set(false, 0.4f, 0.5f);
  EXPECT_TRUE(b.Value) << "0.4 s into the next interval";
  b.Set(false, 0.1f, 0.5f);
  EXPECT_FALSE(b.Value);
  EXPECT_NEAR(b.Timer, 0.0f, 1e-6f);
}

}  // namespace
}  // namespace Flintmarch::AI::SearchTest

namespace Flintmarch::AI::SearchTest {
namespace {

// The graph action over an agent's State: a brain whose entry leads to a
// Search node, and whose "Done" leads to a plain Hold.
struct SearchActionTest : SearchStateTest {
  Brain brain;
  // Declared after the brain it was set up with, so it is destroyed first; the level in the base
  // class outlives both.
  std::unique_ptr<State> state;
  int searchNode = 0;
  int afterNode = 0;

  // A body without a search component of its own.
  void SetUp() override {
    level.Ground();
    actor = &level.AddActor({0, 0, 0});
  }
  // Builds the graph completely before the State is set up with it. Call it once per test, after
  // Publish if the search is to find any zones.
  void Build(Value initialPosition) {
    brain.AddLayer("Main");
    auto action = std::make_unique<Search>();
    action->InitialPosition = initialPosition;
    searchNode = brain.AddAction(0, 0, std::move(action), {});
    afterNode = brain.AddAction(0, 0, std::make_unique<Hold>(), {});
    brain.GetNodeTrigger(brain.Layers[0].Entry.Init)->Target = searchNode;
    // The action now belongs to the brain, so its trigger is reached through the node number
    // instead of the moved-from pointer.
    brain.GetNodeTrigger(brain.GetAction(searchNode)->SuccessTrigger)->Target = afterNode;
    state = std::make_unique<State>(level.world);
    state->Setup(&brain, actor);
  }
  // Unlike Tick, this does not move the body; a test that wants the agent to arrive has to place
  // it.
  void Frame() {
    state->Update();
    level.Frame();
  }
};

TEST_F(SearchActionTest, EnteringStartsASearchAndDoneFollowsWhenNothingIsLeft) {
  level.AddSearchZone({0, 0, 8}, {4, 3, 4});
  Publish();
  Build(V3(0, 0, 3));
  level.Frame();
  Frame();
  EXPECT_EQ(state->GetCurrentNode(0), searchNode);
  AISearchState* added = actor->GetComponent<AISearchState>();
  ASSERT_NE(added, nullptr) << "the agent gets the component it lacked";
  EXPECT_EQ(added->Points().Count(), 9 + 1) << "the published zone and the initial position";
  for (int i = 0; i < 60 * 60 && state->GetCurrentNode(0) == searchNode; ++i) {
    Frame();
    // Follows the latest move order by 0.05 m per frame, the step that Tick takes at speed 1. The
    // ordered speed and the facing are left out here.
    const auto moves = Level::MotorOf(*actor).moves;
    if (!moves.empty())
      level.Place(*actor, Vector3::MoveTowards(actor->transform().position(), moves.back().target, 0.05f));
  }
  EXPECT_EQ(state->GetCurrentNode(0), afterNode) << "\"Done\" once every point is searched";
  EXPECT_EQ(added->PointsLeft(), 0);
}

// The strings and the number of parameters are what tools see of the action, so a change to them
// shows up here. An initial position that was not set has the type Unknown.
TEST_F(SearchActionTest, ItIsDescribedForTheBrainTools) {
  const AttachmentClass* c = FindAttachmentClass("Flintmarch.AI.Search");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Folder, "Complex");
  EXPECT_EQ(c->Success, "Done");
  EXPECT_EQ(c->AllowCrouch, true);
  ASSERT_EQ(c->Parameters.size(), 4u);
  Search defaults;
  EXPECT_EQ(defaults.InitialPosition.Type, ValueType::Unknown);
  EXPECT_EQ(defaults.VerifyHeight.Float(), 0.7f);
  EXPECT_EQ(defaults.FieldOfView.Float(), 90.0f);
  EXPECT_EQ(defaults.WalkDistance.Float(), 8.0f);
}

}  // namespace
}  // namespace Flintmarch::AI::SearchTest
