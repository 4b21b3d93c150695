/*
 * Walks agents over small levels and checks where they end up, what they report on the way, and
 * when they refuse orders. An agent must first be placed on a navigation mesh, which happens
 * during a world step, so tests step once before giving a destination. From then on each step
 * moves the agent and its object together, and the tests compare positions after a set time. A
 * separate crowd test sends 48 agents to one point to see how they share the space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Distance over the ground. Height is left out because the mesh may lie slightly above or below
// the colliders it was built from.
float Flat(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

// Open ground 40 x 40 m with a wall along z 0 that leaves a gap at x 4..8.
class AgentLevel : public ::testing::Test {
 protected:
  AgentLevel() {
    Box("ground", {0, -0.5f, 0}, {40, 1, 40});
    // The boxes are placed by their centres: this one covers x −8 ± 12, so −20 to 4, and the east
    // part 14 ± 6, so 8 to 20. The opening between them is the only way across.
    Box("wallWest", {-8, 1, 0}, {24, 2, 1});
    Box("wallEast", {14, 1, 0}, {12, 2, 1});
    Box("block", {14, 1.5f, 14}, {6, 3, 6});  // its top is mesh no agent can reach
    world.CreateGameObject("nav").AddComponent<NavMeshSurface>();
  }
  void Box(const char* name, Vector3 at, Vector3 size) {
    GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(at);
    go.AddComponent<BoxCollider>().SetSize(size);
  }
  NavMeshAgent& Agent(Vector3 at, const std::string& name = "agent") {
    GameObject& go = world.CreateGameObject(name);
    // Set before the agent is added, so that the agent starts from this place and not from the
    // origin.
    go.transform().SetPosition(at);
    return go.AddComponent<NavMeshAgent>();
  }
  void Run(float seconds) {
    // The cast drops a part frame, so the time simulated can fall slightly short of what was
    // asked.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) world.Step(kFrame);
  }
  World world;
};

TEST_F(AgentLevel, AnAgentWalksRoundTheWallToItsDestination) {
  NavMeshAgent& agent = Agent({-10, 0, -10});
  world.Step(kFrame);  // the mesh is built and the agent placed on the first frame
  ASSERT_TRUE(agent.isOnNavMesh());
  ASSERT_TRUE(agent.SetDestination({-10, 0, 10}));
  // Compared with a tolerance because the destination is a point on the mesh near the one asked
  // for.
  EXPECT_NEAR(agent.destination().z, 10.0f, 0.2f);
  // Lower than any x in the level, so the first position replaces it.
  float maxX = -100.0f;
  float topSpeed = 0.0f;
  // Stops early on arrival; the 1800 frames, 30 s, are there so that a stuck agent fails the test
  // instead of hanging it.
  for (int i = 0; i < 60 * 30 && Flat(agent.transform().position(), {-10, 0, 10}) > 0.2f; ++i) {
    world.Step(kFrame);
    maxX = std::max(maxX, agent.transform().position().x);
    topSpeed = std::max(topSpeed, agent.velocity().magnitude());
  }
  EXPECT_LT(Flat(agent.transform().position(), {-10, 0, 10}), 0.3f);
  EXPECT_GT(maxX, 3.0f);                  // it went through the gap
  EXPECT_NEAR(topSpeed, agent.speed, 0.2f);
  EXPECT_TRUE(agent.hasPath());
  EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_LT(agent.remainingDistance(), 0.3f);
  // It faces where it walked last: toward -x along the far side of the wall.
  EXPECT_LT(agent.transform().forward().x, 0.0f);
}

TEST_F(AgentLevel, RemainingDistanceFollowsThePathAndResetPathStops) {
  NavMeshAgent& agent = Agent({-10, 0, -10});
  world.Step(kFrame);
  ASSERT_TRUE(agent.SetDestination({-10, 0, 10}));
  // Half a second is enough for the path to be ready and for the agent to set off.
  Run(0.5f);
  EXPECT_FALSE(agent.pathPending());
  const float left = agent.remainingDistance();
  // The way through the gap is two legs of about hypot(15, 10) = 18 m, so 36 m. Taking off 4 m
  // allows for the distance already walked and for cut corners. The straight line is just 20 m, so
  // this bound tells the two apart.
  EXPECT_GT(left, 2 * std::hypot(15.0f, 10.0f) - 4.0f);
  agent.ResetPath();
  EXPECT_FALSE(agent.hasPath());
  // The first second lets the agent come to rest; the second one measures that it stays there.
  Run(1.0f);
  const Vector3 stopped = agent.transform().position();
  Run(1.0f);
  EXPECT_LT(Flat(agent.transform().position(), stopped), 0.01f);
  EXPECT_EQ(agent.remainingDistance(), 0.0f);
}

TEST_F(AgentLevel, StoppingDistanceAndIsStoppedHoldTheAgentBack) {
  NavMeshAgent& agent = Agent({-10, 0, -10});
  agent.stoppingDistance = 2.0f;
  world.Step(kFrame);
  ASSERT_TRUE(agent.SetDestination({-10, 0, -2}));
  Run(6.0f);
  const float gap = Flat(agent.transform().position(), {-10, 0, -2});
  // The lower bound proves that it halted before the goal, the upper one that it came as close as
  // the stopping distance allows.
  EXPECT_GT(gap, 1.4f);
  EXPECT_LT(gap, 2.1f);

  // With the distance at 0 the agent would walk the last 2 m, so if it stays, isStopped is what
  // holds it.
  agent.stoppingDistance = 0.0f;
  agent.isStopped = true;
  const Vector3 held = agent.transform().position();
  Run(2.0f);
  EXPECT_LT(Flat(agent.transform().position(), held), 0.05f);
  EXPECT_TRUE(agent.hasPath());
  // The path was kept while it stood, so it walks on without a new SetDestination.
  agent.isStopped = false;
  Run(3.0f);
  EXPECT_LT(Flat(agent.transform().position(), {-10, 0, -2}), 0.3f);
}

TEST_F(AgentLevel, AnUnreachableDestinationGivesAPartialPathToTheNearestPoint) {
  NavMeshAgent& agent = Agent({14, 0, 5});
  world.Step(kFrame);
  // The target is on the mesh, on top of the block, so the order is accepted even though no route
  // leads there.
  ASSERT_TRUE(agent.SetDestination({14, 3, 14}));
  Run(8.0f);
  EXPECT_FALSE(agent.pathPending());
  EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
  // It waits at the foot of the block, as close as the mesh lets it come.
  const Vector3 p = agent.transform().position();
  EXPECT_NEAR(p.y, 0.0f, 0.2f);
  // The near face of the block is at z 11, 3 m from its centre, and the agent's radius adds about
  // 0.5: some 3.5 m, with slack.
  EXPECT_LT(Flat(p, {14, 0, 14}), 4.5f);
}

TEST_F(AgentLevel, AnAgentOffTheMeshSaysSoAndCanBeWarpedBack) {
  // Created before the agent, whose warning comes when placing it fails.
  LogCapture log;
  NavMeshAgent& agent = Agent({100, 0, 100});
  world.Step(kFrame);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Failed to create agent because it is not close enough to the NavMesh"));
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination({0, 0, -10}));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."));
  // No mesh lies near this point, so the warp fails and the agent stays unplaced. The next one
  // starts 0.3 m above the ground and settles on it.
  EXPECT_FALSE(agent.Warp({200, 0, 200}));
  ASSERT_TRUE(agent.Warp({-5, 0.3f, -5}));
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.2f);
  EXPECT_TRUE(agent.SetDestination({-5, 0, -8}));
  // A destination nowhere near the mesh is refused.
  EXPECT_FALSE(agent.SetDestination({100, 0, 100}));
}

TEST_F(AgentLevel, DisabledAgentsLeaveTheCrowdAndMovedObjectsArePlacedWhereTheyAre) {
  NavMeshAgent& agent = Agent({-10, 0, -10});
  world.Step(kFrame);
  auto& nav = world.System<NavMeshSystem>();
  EXPECT_EQ(nav.agentCount(), 1u);
  // Takes effect at once, with no step in between: the agent leaves the crowd and refuses orders.
  // Enabling it again places it just as directly, since the mesh already exists.
  agent.SetEnabled(false);
  EXPECT_EQ(nav.agentCount(), 0u);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination({-10, 0, -5}));
  agent.SetEnabled(true);
  EXPECT_TRUE(agent.isOnNavMesh());

  // A pool puts the object somewhere else: the agent carries on from there.
  ASSERT_TRUE(agent.SetDestination({-10, 0, -5}));
  // Moves the object behind the agent's back. The next step must notice the difference and follow
  // the object, not drag it back, and the destination given before must survive.
  agent.transform().SetPosition({-15, 0, -15});
  world.Step(kFrame);
  EXPECT_LT(Flat(agent.nextPosition(), {-15, 0, -15}), 0.2f);
  Run(6.0f);
  EXPECT_LT(Flat(agent.transform().position(), {-10, 0, -5}), 0.3f);
}

TEST_F(AgentLevel, AgentsWaitForAMeshBuiltLater) {
  // A world of its own, because the fixture's already has a surface.
  World open;
  GameObject& ground = open.CreateGameObject("ground");
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
  GameObject& go = open.CreateGameObject("agent");
  auto& agent = go.AddComponent<NavMeshAgent>();
  // There is no surface yet. Being added too early must not leave the agent unplaced for good.
  EXPECT_FALSE(agent.isOnNavMesh());
  open.CreateGameObject("nav").AddComponent<NavMeshSurface>();
  open.Step(kFrame);
  EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(AgentLevel, AKinematicEnemyAgentCarriesItsColliderAlong) {
  NavMeshAgent& agent = Agent({-10, 0, -10}, "enemy");
  agent.gameObject().AddComponent<SphereCollider>().SetCenter({0, 1, 0});
  // Kinematic, so the agent moves the object and physics does not push or drop it.
  agent.gameObject().AddComponent<Rigidbody>().isKinematic = true;
  world.Step(kFrame);
  ASSERT_TRUE(agent.SetDestination({-10, 0, -4}));
  Run(3.0f);
  const Bounds b = agent.GetComponent<SphereCollider>()->bounds();
  EXPECT_NEAR(b.center.z, agent.transform().position().z, 1e-3f);
  // The start was at z −10, so this shows that the agent really walked; two things standing still
  // would also agree on their position.
  EXPECT_GT(b.center.z, -5.0f);
}

// Whatever avoidance quality the level allows, the crowd spreads round the
// point it chases instead of stacking; without avoidance only separation
// keeps agents apart, and they stand closer.
TEST(AgentCrowd, ACrowdChasingOnePointSpreadsAroundItInsteadOfStackingAtEveryAvoidanceLimit) {
  // Agents that just touch stand 1 m apart. The limits are lower because a crowd pressing toward
  // one point may squeeze together a little.
  const struct {
    ObstacleAvoidanceType limit;
    float closestAllowed;  // [m] between two agents' centres (radius 0.5 each)
  } cases[] = {
      {ObstacleAvoidanceType::NoObstacleAvoidance, 0.4f},
      {ObstacleAvoidanceType::LowQualityObstacleAvoidance, 0.6f},
      {ObstacleAvoidanceType::HighQualityObstacleAvoidance, 0.6f},
  };
  for (const auto& [limit, closestAllowed] : cases) {
    // The enum value is used as an index, so this needs values that count from 0 in the order of
    // the name table.
    SCOPED_TRACE(EnumNames(limit)[static_cast<std::size_t>(limit)]);
    World world;
    GameObject& ground = world.CreateGameObject("ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({60, 1, 60});
    // Set before the first step, so the crowd starts out with this limit.
    world.CreateGameObject("nav").AddComponent<NavMeshSurface>().crowdAvoidance = limit;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 48; ++i) {
      GameObject& go = world.CreateGameObject("a" + std::to_string(i));
      // Eight columns 3 m apart and six rows 2 m apart, x −12 to 9 and z −20 to −10, so no two
      // agents overlap at the start.
      go.transform().SetPosition(
          {-12.0f + 3.0f * static_cast<float>(i % 8), 0, -20.0f + 2.0f * static_cast<float>(i / 8)});
      agents.push_back(&go.AddComponent<NavMeshAgent>());
    }
    world.Step(kFrame);
    EXPECT_EQ(world.System<NavMeshSystem>().avoidanceLimit(), limit) << "the level's surface sets the limit";
    const Vector3 goal(0, 0, 15);
    // 25 s for a way of at most about 37 m, from (−12, −20) to (0, 15), plus time to settle.
    for (int frame = 0; frame < 60 * 25; ++frame) {
      // Re-targeted every frame, as the enemies chase the player.
      for (NavMeshAgent* a : agents) a->SetDestination(goal);
      world.Step(kFrame);
    }
    // Starting values that a real measurement replaces: the ground's diagonal is about 85 m, so
    // any pair standing on it is closer than 100.
    float worst = 0.0f, closestPair = 100.0f;
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const Vector3 p = agents[i]->transform().position();
      worst = std::max(worst, Flat(p, goal));
      // Starting at i + 1 visits each pair once and never compares an agent with itself.
      for (std::size_t j = i + 1; j < agents.size(); ++j)
        closestPair = std::min(closestPair, Flat(p, agents[j]->transform().position()));
    }
    EXPECT_LT(worst, 6.0f);        // everybody arrived around the point
    EXPECT_GT(closestPair, closestAllowed);  // and nobody stands on another
  }
}

}  // namespace
}  // namespace Holdout
