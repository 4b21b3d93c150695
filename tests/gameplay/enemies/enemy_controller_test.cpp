/*
 * Checks when an enemy orders its navigation agent to chase the player, to stop, or to keep its
 * path, depending on the distance between them. The fixture builds the navigation mesh before any
 * enemy is spawned, so agents have ground to plan on. A first start holds the agent off for two
 * seconds, so tests that watch orders wait 2.1 s first. The last test uses a bare level with no
 * player.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/nav_mesh_surface.h"
#include "gameplay/enemies/gameplay_test_world.h"

namespace Kestrivane {
namespace {

using Holdout::LogLevel;
using Holdout::NavMeshAgent;
using Holdout::Vector3;
using testing_support::GameplayWorld;
using testing_support::kGroundMask;

// Compares positions on the ground plane only, so a height difference between the mesh and the
// requested point does not count.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// An enemy with an agent on a navigation mesh, the player standing still at
// the origin. The agent's speed is 0, so distances stay as placed while the
// orders are watched.
class EnemyControllerTest : public testing::Test, protected GameplayWorld {
 protected:
  void SetUp() override {
    Holdout::GameObject& ground = Ground();
    Holdout::NavMeshSurface& surface = ground.AddComponent<Holdout::NavMeshSurface>();
    surface.layerMask = kGroundMask;
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without a mesh.
    ASSERT_TRUE(surface.Build());
    player = &Player({0, 0, 0});
  }
  // Hides the base class function of the same name, which is why the call inside is qualified.
  EnemyController& Enemy(Vector3 at) {
    Holdout::GameObject& tpl = EnemyTemplate(true);
    // Set on the template so that the spawned enemy has it from its first frame.
    tpl.GetComponent<NavMeshAgent>()->speed = 0.0f;
    EnemyHealthCustom& enemy = GameplayWorld::Enemy(tpl, at);
    return *enemy.GetComponent<EnemyController>();
  }
  static NavMeshAgent& Agent(EnemyController& enemy) { return *enemy.GetComponent<NavMeshAgent>(); }

  Flintmarch::CharacterHealth* player = nullptr;
};

TEST_F(EnemyControllerTest, FirstStartFindsThePlayerAndKeepsTheAgentOffForTwoSeconds) {
  EnemyController& enemy = Enemy({5, 0, 0});
  Frames(1);
  EXPECT_EQ(enemy.player.Get(), &player->transform());
  EXPECT_EQ(enemy.navMeshAgent.Get(), &Agent(enemy));
  EXPECT_FALSE(Agent(enemy).enabled());
  // Together with the frame above this stays just short of two seconds; the 0.3 s that follow
  // cross the limit.
  Seconds(1.8f);
  EXPECT_FALSE(Agent(enemy).enabled());
  Seconds(0.3f);
  EXPECT_TRUE(Agent(enemy).enabled());

  // A later activation (the pool's next spawn) turns the agent on at once.
  enemy.gameObject().SetActive(false);
  enemy.gameObject().SetActive(true);
  Frames(1);
  EXPECT_TRUE(Agent(enemy).enabled());
}

TEST_F(EnemyControllerTest, WithinChaseRangeTheEnemyReTargetsThePlayerEveryFrame) {
  EnemyController& enemy = Enemy({5, 0, 0});
  Seconds(2.1f);
  Frames(1);
  EXPECT_TRUE(Agent(enemy).hasPath() || Agent(enemy).pathPending());
  EXPECT_LT(Flat(Agent(enemy).destination(), {0, 0, 0}), 0.2f);
  // All three places are within about 5.4 units of the enemy, so it stays in chase range. One
  // frame each shows the order is renewed every frame.
  for (Vector3 step : {Vector3{0, 0, 1}, Vector3{0, 0, 2}, Vector3{1, 0, 2}}) {
    player->transform().SetPosition(step);
    Frames(1);
    EXPECT_LT(Flat(Agent(enemy).destination(), step), 0.2f);
  }
}

TEST_F(EnemyControllerTest, WithinAttackRangeTheAgentKeepsItsCurrentPath) {
  EnemyController& enemy = Enemy({0.5f, 0, 0});
  Seconds(2.1f);
  // Far from the player, so a chase order would visibly replace this destination.
  const Vector3 elsewhere = {8, 0, 8};
  ASSERT_TRUE(Agent(enemy).SetDestination(elsewhere));
  Frames(5);
  EXPECT_LT(Flat(Agent(enemy).destination(), elsewhere), 0.2f) << "no chase order within attackRange";
  EXPECT_TRUE(Agent(enemy).hasPath() || Agent(enemy).pathPending());
}

TEST_F(EnemyControllerTest, BeyondChaseRangeTheEnemyStops) {
  EnemyController& enemy = Enemy({15, 0, 0});
  Seconds(2.1f);
  // Gives the agent an order first, so that the stop has something to cancel.
  ASSERT_TRUE(Agent(enemy).SetDestination({0, 0, 0}));
  Frames(1);
  EXPECT_FALSE(Agent(enemy).hasPath());
  EXPECT_FALSE(Agent(enemy).pathPending());

  // Walking into range starts the chase.
  enemy.chaseRange = 20;
  Frames(1);
  EXPECT_TRUE(Agent(enemy).hasPath() || Agent(enemy).pathPending());
}

TEST_F(EnemyControllerTest, DeadEnemyNoLongerChases) {
  EnemyController& enemy = Enemy({5, 0, 0});
  Seconds(2.1f);
  enemy.GetComponent<EnemyHealthCustom>()->TakeDamage(1000);
  // No frame is run in between: TakeDamage itself must switch off both the controller and the
  // agent.
  EXPECT_FALSE(enemy.enabled());
  EXPECT_FALSE(Agent(enemy).enabled());
  player->transform().SetPosition({0, 0, 3});
  Frames(3);
  // The destination may stay at the old player position, 3 units from the new one; a further chase
  // order would bring this close to 0.
  EXPECT_GT(Flat(Agent(enemy).destination(), {0, 0, 3}), 1.0f);
}

TEST(EnemyControllerWithoutPlayerTest, EnemyWithoutAPlayerInTheLevelStandsAndSaysWhy) {
  GameplayWorld level;
  // Player is never called on this level, so the search by tag finds nothing. The enemy must keep
  // running and leave its player reference empty.
  EnemyHealthCustom& enemy = level.Enemy(level.EnemyTemplate(false), {0, 0, 0});
  level.Frames(3);
  EXPECT_TRUE(level.log.Contains(LogLevel::Warning, "EnemyController on enemy: no object is tagged \"Player\"."));
  EXPECT_FALSE(enemy.GetComponent<EnemyController>()->player);
}

}  // namespace
}  // namespace Kestrivane
