/*
 * Runs the pools demo scene from the source tree in fixed steps of 1/60 second and checks its
 * spawn counts, its log and its repeatability. Each test loads the scene file, registers it with a
 * world, loads it by name and then steps the world. Every enemy type has its own static pool list,
 * so each run ends by clearing all three.
 */
#include <gtest/gtest.h>

#include "core/generic_pool_manager.h"
#include "core/pool_demo_driver.h"
#include "engine/app/log.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "engine/scene/world_hash.h"

namespace Kestrivane {
namespace {

TEST(PoolsDemoScene, SpawnsAndReturnsEveryKindWithoutExhaustingAPool) {
  Holdout::LogCapture log;
  Holdout::World world;
  std::string error;
  auto scene = Holdout::SceneFile::Load(std::string(HOLDOUT_SOURCE_DIR) + "/data/scenes/pools_demo.scene.json", error);
  ASSERT_TRUE(scene) << error;
  scene->Register(world);
  ASSERT_TRUE(world.LoadSceneNow(scene->name(), error)) << error;
  // 600 steps of 1/60 second make ten seconds of simulated time.
  for (int i = 0; i < 600; ++i) world.Step(1.0f / 60);

  auto* driver = world.Find("PoolDemoDriver")->GetComponent<PoolDemoDriver>();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->spawned, 20);
  // With 20 spawned, up to four may still be out when the run stops.
  EXPECT_GE(driver->despawned, 16);
  for (const char* kind : {"Enemy", "EnemyEG2", "EnemyEG3"}) {
    // The spawn point may differ from run to run, so any of the three places will do for each
    // kind.
    EXPECT_TRUE(log.Contains(Holdout::LogLevel::Info, std::string("PoolDemo: spawned ") + kind + " at SpawnNorth") ||
                log.Contains(Holdout::LogLevel::Info, std::string("PoolDemo: spawned ") + kind + " at SpawnEast") ||
                log.Contains(Holdout::LogLevel::Info, std::string("PoolDemo: spawned ") + kind + " at SpawnSouth"))
        << kind;
  }
  // An exhausted pool logs a warning, so a count of zero shows that no pool ran dry.
  EXPECT_EQ(log.CountLevel(Holdout::LogLevel::Warning), 0u);
  EXPECT_EQ(log.CountLevel(Holdout::LogLevel::Error), 0u);
  GenericPoolManager<Enemy>::ClearAllPools();
  GenericPoolManager<EnemyEG2>::ClearAllPools();
  GenericPoolManager<EnemyEG3>::ClearAllPools();
}

std::uint64_t RunDemo(std::uint64_t seed, int frames) {
  Holdout::World world;
  // Seeded before the scene loads, so that random draws made during loading come from the seed
  // too.
  world.random().InitState(seed);
  std::string error;
  auto scene = Holdout::SceneFile::Load(std::string(HOLDOUT_SOURCE_DIR) + "/data/scenes/pools_demo.scene.json", error);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(scene) << error;
  scene->Register(world);
  EXPECT_TRUE(world.LoadSceneNow(scene->name(), error)) << error;
  for (int i = 0; i < frames; ++i) world.Step(1.0f / 60);
  const std::uint64_t hash = Holdout::HashWorld(world);
  GenericPoolManager<Enemy>::ClearAllPools();
  GenericPoolManager<EnemyEG2>::ClearAllPools();
  GenericPoolManager<EnemyEG3>::ClearAllPools();
  return hash;
}

TEST(PoolsDemoScene, TwoRunsOfTheSameSeedEndInTheSameWorld) {
  const std::uint64_t a = RunDemo(7, 300);
  EXPECT_EQ(a, RunDemo(7, 300));
  // Guards the check above: a hash that ignored the world's state would pass the first comparison
  // but fail this one.
  EXPECT_NE(a, RunDemo(7, 301)) << "the fingerprint must notice one more frame";
}

}  // namespace
}  // namespace Kestrivane
