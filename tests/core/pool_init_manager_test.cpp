/*
 * Checks how pools are made from scene data and how TestPoolManager spawns and returns enemies
 * from them. The first fixture builds scene documents in JSON, loads them, and steps the world so
 * that PoolInitManager can turn each listed configuration into a pool of the matching enemy type.
 * The second creates the pools directly and calls the manager's methods. Every enemy type has a
 * pool list of its own, so results are read from three separate GenericPoolManager types.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/generic_pool_manager.h"
#include "core/pool_init_manager.h"
#include "core/test_pool_manager.h"
#include "engine/app/log.h"
#include "engine/scene/scene_file.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;

// A scene with three inactive enemy templates and one PoolInitManager.
nlohmann::json SceneWith(nlohmann::json configurations) {
  // The id doubles as the object's name, so a test can tell by name which template a reference
  // resolved to. The objects are inactive, as templates for pooling are.
  auto enemy = [](const char* id, const char* type) {
    return nlohmann::json{{"id", id}, {"name", id}, {"active", false}, {"components", {{{"type", type}}}}};
  };
  // The configurations sit inside the enemyPoolData field of the manager, and the paths in the
  // loader's error messages are checked from poolConfigurations onwards.
  return {{"format", "holdout.scene/1"},
          {"name", "Pools"},
          {"objects",
           {enemy("enemy", "Enemy"),
            enemy("enemy2", "EnemyEG2"),
            enemy("enemy3", "EnemyEG3"),
            {{"id", "init"},
             {"name", "PoolInit"},
             {"components",
              {{{"type", "PoolInitManager"},
                {"fields", {{"enemyPoolData", {{"poolConfigurations", configurations}}}}}}}}}}}};
}

nlohmann::json Config(const char* scriptName, const char* prefab, int size, bool preSeed) {
  // The prefab is a reference by object id, which the loader resolves to the template in the same
  // scene.
  return {{"scriptName", scriptName}, {"prefab", {{"ref", prefab}}}, {"poolSize", size}, {"preSeed", preSeed}};
}

class PoolInitTest : public testing::Test {
 protected:
  // False means that either parsing or loading failed, with the reason in error. The name passed
  // to LoadSceneNow has to match the one SceneWith writes into the document.
  bool Load(const nlohmann::json& doc, std::string& error) {
    auto scene = Holdout::SceneFile::FromJson(doc, "pools.scene.json", error);
    if (!scene) return false;
    scene->Register(world);
    return world.LoadSceneNow("Pools", error);
  }

  Holdout::World world;
  Holdout::LogCapture log;
};

TEST_F(PoolInitTest, CreatesTheListedPoolsAndSkipsUnresolvableNames) {
  std::string error;
  // The two bad entries fail differently: NoSuchEnemy is no registered class, while Transform is a
  // class without a pool manager. EnemyEG2 stands between them, so its pool shows that a bad entry
  // does not stop the ones after it.
  ASSERT_TRUE(Load(SceneWith({Config("Enemy", "enemy", 2, true), Config("NoSuchEnemy", "enemy", 4, true),
                              Config("EnemyEG2", "enemy2", 3, false), Config("Transform", "enemy3", 1, true)}),
                   error))
      << error;
  EXPECT_TRUE(GenericPoolManager<Enemy>::Pools().empty()) << "pools are made when the manager starts";
  world.Step(1.0f / 60.0f);

  EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to get Type for script: NoSuchEnemy"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to get pool manager for script: Transform"));
  EXPECT_EQ(GenericPoolManager<Enemy>::GetPoolSize("Enemy"), 2);
  EXPECT_EQ(GenericPoolManager<Enemy>::Pools().at(0).instances.size(), 2u);
  const GameObject* prefab = GenericPoolManager<Enemy>::GetPoolPrefab("Enemy");
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefab->name(), "enemy") << "the reference in the asset resolves to the scene's template";
  EXPECT_EQ(GenericPoolManager<EnemyEG2>::GetPoolSize("EnemyEG2"), 3);
  // Configured with size 3 but without seeding, so the size is known while no copy exists yet.
  EXPECT_TRUE(GenericPoolManager<EnemyEG2>::Pools().at(0).instances.empty());
  EXPECT_TRUE(GenericPoolManager<EnemyEG3>::Pools().empty());
}

TEST_F(PoolInitTest, WithoutAnAssetItDoesNothing) {
  // The component is added in code and its enemyPoolData is left unset, which counts as nothing to
  // do rather than as an error.
  world.CreateGameObject("init").AddComponent<PoolInitManager>();
  world.Step(1.0f / 60.0f);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(GenericPoolManager<Enemy>::Pools().empty());
}

TEST_F(PoolInitTest, AMisspeltConfigurationFieldRejectsTheScene) {
  nlohmann::json bad = Config("Enemy", "enemy", 2, true);
  // The correct poolSize stays in the document, so the rejection is due to the extra key and not
  // to a missing one. Field names are case-sensitive.
  bad["poolsize"] = 2;
  std::string error;
  EXPECT_FALSE(Load(SceneWith({bad}), error));
  EXPECT_NE(error.find("poolConfigurations[0].poolsize"), std::string::npos) << error;
  EXPECT_NE(error.find("unknown field"), std::string::npos) << error;
  EXPECT_TRUE(world.RootObjects().empty()) << "nothing half-loaded";
}

TEST_F(PoolInitTest, PoolSizesBeyondTheLimitRejectTheSceneBeforeAnythingIsBuilt) {
  struct Case {
    nlohmann::json size;
    bool accepted;
  };
  // Covers both ends of the range and the first value past it, then a large value that still fits
  // 32 bits, a negative one, one too big for 32 bits, the largest unsigned 64-bit value, a
  // fraction and a string. An oversized number must be rejected rather than wrapped into the
  // accepted range.
  const std::vector<Case> cases = {{0, true},           {kMaxPoolSize, true},        {kMaxPoolSize + 1, false},
                                   {2000000000, false}, {-1, false},                 {5000000000LL, false},
                                   {18446744073709551615ULL, false}, {2.5, false},   {"3", false}};
  for (const Case& c : cases) {
    nlohmann::json config = Config("Enemy", "enemy", 0, true);
    config["poolSize"] = c.size;
    std::string error;
    // The world is not stepped here, so the manager does not start and even the largest accepted
    // size builds no copies.
    EXPECT_EQ(Load(SceneWith({config}), error), c.accepted) << c.size << ": " << error;
    if (!c.accepted) {
      EXPECT_NE(error.find("poolConfigurations[0].poolSize: expected an integer from 0 to " +
                           std::to_string(kMaxPoolSize)),
                std::string::npos)
          << error;
      EXPECT_TRUE(world.RootObjects().empty()) << "nothing half-loaded";
    }
  }
}

class TestPoolManagerTest : public testing::Test {
 protected:
  template <class E>
  GameObject& Template(const char* name) {
    GameObject& go = world.CreateGameObject(name);
    go.SetActive(false);
    go.AddComponent<E>();
    return go;
  }

  Holdout::World world;
};

TEST_F(TestPoolManagerTest, SpawnsAndReturnsEachKindAtThePlacement) {
  // Each pool holds a single instance, so after one spawn per kind instances[0] is known to be the
  // object that was handed out.
  GenericPoolManager<Enemy>::CreatePool(&Template<Enemy>("e1"), "Enemy", 1, true);
  GenericPoolManager<EnemyEG2>::CreatePool(&Template<EnemyEG2>("e2"), "EnemyEG2", 1, true);
  GenericPoolManager<EnemyEG3>::CreatePool(&Template<EnemyEG3>("e3"), "EnemyEG3", 1, true);
  GameObject& place = world.CreateGameObject("place");
  place.transform().SetPosition({4, 0, -2});
  TestPoolManager& harness = world.CreateGameObject("harness").AddComponent<TestPoolManager>();

  harness.SpawnEnemy(&place.transform());
  harness.SpawnEnemyEG2(&place.transform());
  harness.SpawnEnemyEG3(&place.transform());
  Enemy* e1 = GenericPoolManager<Enemy>::Pools()[0].instances[0].Get();
  EnemyEG2* e2 = GenericPoolManager<EnemyEG2>::Pools()[0].instances[0].Get();
  EnemyEG3* e3 = GenericPoolManager<EnemyEG3>::Pools()[0].instances[0].Get();
  // The three enemy types are handled through their common Component base, so one loop can check
  // them all.
  for (Holdout::Component* e : {static_cast<Holdout::Component*>(e1), static_cast<Holdout::Component*>(e2),
                                static_cast<Holdout::Component*>(e3)}) {
    EXPECT_TRUE(e->gameObject().activeSelf());
    EXPECT_EQ(e->transform().position(), (Holdout::Vector3{4, 0, -2}));
  }

  harness.DespawnEnemy(e1);
  harness.DespawnEnemyEG2(e2);
  harness.DespawnEnemyEG3(e3);
  EXPECT_FALSE(e1->gameObject().activeSelf());
  EXPECT_FALSE(e2->gameObject().activeSelf());
  EXPECT_FALSE(e3->gameObject().activeSelf());

  // The pool's only instance is free at this point, so an ignored null check would show up as e1
  // becoming active again.
  harness.SpawnEnemy(nullptr);
  EXPECT_FALSE(e1->gameObject().activeSelf()) << "no placement, no spawn";
}

TEST_F(TestPoolManagerTest, ItsOperationsAreRegisteredForSceneWiring) {
  const Holdout::ClassInfo* cls = Holdout::ClassRegistry::Global().Find("TestPoolManager");
  ASSERT_NE(cls, nullptr);
  for (const char* name :
       {"SpawnEnemy", "SpawnEnemyEG2", "SpawnEnemyEG3", "DespawnEnemy", "DespawnEnemyEG2", "DespawnEnemyEG3"}) {
    // Methods are looked up by their text names, so renaming one without its registration breaks
    // this test. Each takes exactly one argument: the placement for a spawn, the enemy for a
    // despawn.
    const Holdout::MethodInfo* m = cls->FindMethod(name);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->arity, 1) << name;
  }
  EXPECT_NE(cls->FindField("enemyPoolData"), nullptr);
  // These are the names that pool configurations give as scriptName, so each must resolve in the
  // registry.
  for (const char* kind : {"Enemy", "EnemyEG2", "EnemyEG3"}) EXPECT_NE(Holdout::ClassRegistry::Global().Find(kind), nullptr);
}

}  // namespace
}  // namespace Kestrivane
