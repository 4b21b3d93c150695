/*
 * Checks how the spawner fills a level: when its pools appear, where enemies land, how many it may
 * take and what survives switching it off and on. Enabling it starts a 2 s wait, after which it
 * builds the pools and spawns up to its target. The pools are static and outlive a call, so tests
 * read them directly to tell pooled enemies from those merely standing in the scene. A test must
 * therefore step past the wait before it expects any enemy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/generic_pool_manager.h"
#include "gameplay/enemies/gameplay_test_world.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;
using Holdout::Vector3;
using testing_support::GameplayWorld;

using Enemies = GenericPoolManager<EnemyController>;

// Counts the contacts an enemy starts, by what it touched.
class ContactProbe : public Holdout::Behaviour {
  HOLDOUT_CLASS(ContactProbe, Holdout::Behaviour)
 public:
  int withEnemies = 0;
  int withPlayer = 0;
  // Counts the start of a contact, not each frame it lasts. The two checks are independent of each
  // other.
  void OnCollisionEnter(Holdout::Collider& other) override {
    if (other.GetComponent<EnemyController>()) ++withEnemies;
    if (other.GetComponent<Flintmarch::CharacterHealth>()) ++withPlayer;
  }
};
HOLDOUT_REGISTER_CLASS(ContactProbe, "ObjectSpawnerTestContactProbe", [](auto&) {})

class ObjectSpawnerTest : public testing::Test, protected GameplayWorld {
 protected:
  // The player stands at z = 40, past the floor's edge at 30 and beyond the reach of the spawners
  // used here, so no enemy starts in contact with it.
  void SetUp() override {
    Ground();
    player = &Player({0, 0, 40});
    green = &DiamondTemplate<PickableGreenDiamond>("green");
    red = &DiamondTemplate<PickableRedDiamond>("red");
    enemy = &EnemyTemplate(false);
  }
  // Looks through the current pools only. An enemy whose pool was dropped is missing from the
  // result even while it stands active in the scene.
  static std::vector<EnemyController*> Active() {
    std::vector<EnemyController*> out;
    for (const auto& entry : Enemies::Pools())
      for (const auto& e : entry.instances)
        if (e->gameObject().activeSelf()) out.push_back(e.Get());
    return out;
  }

  Flintmarch::CharacterHealth* player = nullptr;
  GameObject* green = nullptr;
  GameObject* red = nullptr;
  GameObject* enemy = nullptr;
};

class ObjectSpawnerSeedTest : public ObjectSpawnerTest, public testing::WithParamInterface<std::uint64_t> {};

INSTANTIATE_TEST_SUITE_P(Seeds, ObjectSpawnerSeedTest, testing::Values(0u, 1u, 7u, 12345u));

TEST_P(ObjectSpawnerSeedTest, AfterTwoSecondsTheLevelIsFilledOnTheGroundAroundTheSpawner) {
  // Seeded before the spawner exists, so every draw from the world's generator in this run follows
  // the seed.
  world.random().InitState(GetParam());
  ObjectSpawner& spawner = Spawner({3, 1, -2}, 10, 12, enemy, green, red);
  EXPECT_EQ(ObjectSpawner::instance.Get(), &spawner);
  // 96 frames, 1.92 s, just short of the wait. The next 11 bring it to 2.14 s.
  Seconds(1.9f);
  EXPECT_TRUE(Enemies::Pools().empty()) << "the pools wait 2 s";
  Seconds(0.2f);

  // The enemy pool holds twice the target, 2 x 10 = 20, which leaves spares for replacements.
  EXPECT_EQ(Enemies::GetPoolSize("EnemyController"), 20);
  EXPECT_EQ(GenericPoolManager<PickableRedDiamond>::GetPoolSize("PickableRedDiamond"), 50);
  EXPECT_EQ(GenericPoolManager<PickableGreenDiamond>::GetPoolSize("PickableGreenDiamond"), 50);
  ASSERT_EQ(Enemies::Pools().size(), 1u);
  EXPECT_EQ(Enemies::Pools()[0].instances.size(), 20u) << "built at once";

  EXPECT_EQ(spawner.currentObjects, 10);
  const std::vector<EnemyController*> alive = Active();
  ASSERT_EQ(alive.size(), 10u);
  for (EnemyController* e : alive) {
    const Vector3 p = e->transform().position();
    EXPECT_NEAR(p.y, 0.1f, 1e-3f) << "0.1 above the ground (to the ray's precision)";
    // The distance is measured on the ground from the spawner at x = 3, z = -2, hence the + 2.0f.
    EXPECT_LE(std::hypot(p.x - 3.0f, p.z + 2.0f), 12.0f + 1e-4f);
    EXPECT_EQ(e->transform().rotation(), Holdout::Quaternion::identity());
  }
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

// A thousand enemies piling on the player used to make a contact pair of
// every two of them, and memory grew with each one that arrived.
TEST_F(ObjectSpawnerTest, EnemiesPilingUpMakeNoContactsWithOneAnotherButStillTouchThePlayer) {
  // Added to the template before the pool is built, so each instance made from it carries its own
  // probe.
  enemy->AddComponent<ContactProbe>();
  Spawner({3, 1, -2}, 6, 12, enemy, green, red);
  Seconds(2.1f);
  const std::vector<EnemyController*> alive = Active();
  ASSERT_EQ(alive.size(), 6u);
  const Vector3 pile = player->transform().position();
  // All six are put on the same point, the player's, so every pair of them overlaps.
  for (EnemyController* e : alive) e->transform().SetPosition(pile);
  Seconds(0.5f);
  for (EnemyController* e : alive) {
    const ContactProbe* probe = e->GetComponent<ContactProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->withEnemies, 0);
    EXPECT_GE(probe->withPlayer, 1);
  }
}

TEST_F(ObjectSpawnerTest, ARadiusOfFiveOrLessSpawnsNothing) {
  for (float radius : {3.0f, 4.99f}) {
    SCOPED_TRACE(radius);
    ObjectSpawner& spawner = Spawner({0, 1, 0}, 5, radius, enemy, green, red);
    Seconds(2.1f);
    EXPECT_EQ(spawner.currentObjects, 0);
    EXPECT_TRUE(Active().empty());
    // Switched off so that this spawner is no longer active when the next radius gets its own.
    spawner.gameObject().SetActive(false);
  }
}

TEST_F(ObjectSpawnerTest, NoGroundUnderTheCandidatesSpawnsNothing) {
  ObjectSpawner& spawner = Spawner({0, 1, 0}, 5, 12, enemy, green, red);
  // The ground is on layer 8, so a mask with only bit 20 finds nothing. Setting it after Spawner
  // has enabled the object is early enough, because spawning is still 2 s away.
  spawner.groundLayer = 1 << 20;
  Seconds(2.1f);
  EXPECT_EQ(spawner.currentObjects, 0);
}

TEST_F(ObjectSpawnerTest, ExhaustedPoolFallsShortAndALaterCallTopsUp) {
  ObjectSpawner& spawner = Spawner({0, 1, 0}, 3, 12, enemy, green, red);
  Seconds(2.1f);
  ASSERT_EQ(spawner.currentObjects, 3);
  // Six instances in the pool, three taken; a target of 10 finds only three more.
  spawner.numberOfObjects = 10;
  spawner.SpawnObjects();
  EXPECT_EQ(spawner.currentObjects, 6);
  EXPECT_GT(log.CountOf("No inactive objects in the pool for EnemyController. Consider increasing pool size."), 0u);
  // The target is now below the number alive. CheckSpawn adds none and removes none, so the count
  // stays at 6.
  spawner.numberOfObjects = 3;
  spawner.CheckSpawn();
  EXPECT_EQ(spawner.currentObjects, 6) << "never more than the target, never fewer than alive";
}

TEST_F(ObjectSpawnerTest, ReEnablingDropsTheOldPoolsButLeavesTheirEnemiesStanding) {
  ObjectSpawner& spawner = Spawner({0, 1, 0}, 3, 12, enemy, green, red);
  Seconds(2.1f);
  const std::vector<EnemyController*> before = Active();
  ASSERT_EQ(before.size(), 3u);

  spawner.gameObject().SetActive(false);
  spawner.gameObject().SetActive(true);
  // The old pools are gone as soon as the object is enabled, before any frame. New ones come only
  // after another 2 s.
  EXPECT_TRUE(Enemies::Pools().empty());
  EXPECT_TRUE(GenericPoolManager<PickableRedDiamond>::Pools().empty());
  EXPECT_TRUE(GenericPoolManager<PickableGreenDiamond>::Pools().empty());
  Seconds(2.1f);

  ASSERT_EQ(Enemies::Pools().size(), 1u);
  for (EnemyController* e : before) {
    EXPECT_TRUE(e->gameObject().activeSelf()) << "left in the scene";
    for (const auto& fresh : Enemies::Pools()[0].instances) EXPECT_NE(fresh.Get(), e) << "never handed out again";
  }
  EXPECT_EQ(spawner.currentObjects, 3) << "the count survives enabling, so nothing more spawns";
  // Three enemies still stand, but they belong to the dropped pools. The new pool has handed out
  // none, since the count of 3 already meets the target.
  EXPECT_TRUE(Active().empty());
}

TEST_F(ObjectSpawnerTest, InstanceReadsNullOnceTheSpawnerIsGone) {
  ObjectSpawner& spawner = Spawner({0, 1, 0}, 3, 12, enemy, green, red);
  world.Destroy(&spawner.gameObject());
  // The object is gone once this frame has run, so the spawner reference must not be used after
  // it. The static handle reads null instead of dangling.
  Frames(1);
  EXPECT_EQ(ObjectSpawner::instance.Get(), nullptr);
}

}  // namespace
}  // namespace Kestrivane
