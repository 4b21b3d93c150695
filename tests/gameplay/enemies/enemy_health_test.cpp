/*
 * Takes enemies from activation through damage to death and removal, and checks what each stage
 * leaves behind. Damage arrives by direct calls to TakeDamage or from a trigger volume moved in
 * and out of the body. Nothing happens between calls unless the test steps the world in frames of
 * 0.02 s, so contacts, animation and the death wait all need Frames or Seconds after the action.
 * The first fixture places lone enemies outside any pool, and the derived one adds a spawner that
 * counts the dead out and replacements in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/generic_pool_manager.h"
#include "gameplay/damage_enemy_on_trigger.h"
#include "gameplay/enemies/gameplay_test_world.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;
using Holdout::Vector3;
using testing_support::GameplayWorld;

class EnemyHealthTest : public testing::Test, protected GameplayWorld {
 protected:
  // A damage volume that a test moves into and out of an enemy.
  DamageEnemyOnTrigger& Blade(int damage, Vector3 at) {
    GameObject& go = world.CreateGameObject("blade");
    // The volume is built inactive and switched on last, so it enters the world with its size,
    // trigger flag and damage already set.
    go.SetActive(false);
    go.transform().SetPosition(at);
    Holdout::BoxCollider& box = go.AddComponent<Holdout::BoxCollider>();
    box.SetSize({0.5f, 0.5f, 0.5f});
    box.SetIsTrigger(true);
    go.AddComponent<Holdout::Rigidbody>().isKinematic = true;
    DamageEnemyOnTrigger& blade = go.AddComponent<DamageEnemyOnTrigger>();
    blade.damageAmount = damage;
    go.SetActive(true);
    return blade;
  }
  // One pass of the volume through the enemy's body.
  void Swipe(DamageEnemyOnTrigger& blade, Vector3 through, Vector3 away) {
    // Damage comes from entering, so each pass must also leave. Two frames at each end let physics
    // notice the entry and then the exit; without the exit the next pass would not count as a new
    // entry.
    blade.transform().SetPosition(through);
    Frames(2);
    blade.transform().SetPosition(away);
    Frames(2);
  }
  static bool PlayedOnce(const Holdout::Ref<Holdout::ParticleSystem>& effect) { return effect->isPlaying(); }

  // Pooled instances exist before they are used, so only the active ones are diamonds lying in the
  // level. Greens come first, then reds.
  std::vector<GameObject*> ActiveDiamonds() {
    std::vector<GameObject*> out;
    for (const auto& entry : GenericPoolManager<PickableGreenDiamond>::Pools())
      for (const auto& d : entry.instances)
        if (d->gameObject().activeSelf()) out.push_back(&d->gameObject());
    for (const auto& entry : GenericPoolManager<PickableRedDiamond>::Pools())
      for (const auto& d : entry.instances)
        if (d->gameObject().activeSelf()) out.push_back(&d->gameObject());
    return out;
  }
  // Sees pool members only, so an enemy made by Enemy() is not listed. A dying body stays active
  // until it is removed and is still included here.
  std::vector<EnemyHealthCustom*> ActiveEnemies() {
    std::vector<EnemyHealthCustom*> out;
    for (const auto& entry : GenericPoolManager<EnemyController>::Pools())
      for (const auto& e : entry.instances)
        if (e->gameObject().activeSelf()) out.push_back(e->GetComponent<EnemyHealthCustom>());
    return out;
  }
};

TEST_F(EnemyHealthTest, ActivationRestoresFullHealthAndTheLivingBody) {
  ASSERT_EQ(loadError, "");
  // A maximum of 80 instead of the default 100 shows that activation takes health from maxHealth
  // and not from a constant.
  GameObject& tpl = EnemyTemplate(false, 80);
  EnemyHealthCustom& enemy = Enemy(tpl, {0, 0, 0});
  EXPECT_FLOAT_EQ(enemy.health, 80.0f);
  EXPECT_FALSE(enemy.isDead);
  EXPECT_FALSE(enemy.isTakingDamage);
  EXPECT_EQ(enemy.enemyController.Get(), enemy.GetComponent<EnemyController>());
  EXPECT_TRUE(enemy.GetComponent<Holdout::Collider>()->enabled());
  Frames(2);
  EXPECT_TRUE(enemy.enemyController->animator->GetCurrentAnimatorStateInfo(0).IsName("run"));
}

TEST_F(EnemyHealthTest, EachHitPlaysTheHitEffectAndFullDamageKills) {
  EnemyHealthCustom& enemy = Enemy(EnemyTemplate(false), {0, 0, 0});
  Frames(1);
  enemy.TakeDamage(30);
  EXPECT_FLOAT_EQ(enemy.health, 70.0f);
  EXPECT_TRUE(enemy.damageParticle->isPlaying());
  EXPECT_FALSE(enemy.isTakingDamage) << "only while the hit is applied";
  EXPECT_FALSE(enemy.isDead);
  EXPECT_FALSE(enemy.deathParticle->isPlaying());

  // 70 is exactly what the first hit left, so this also fixes the boundary: a health of 0 is dead.
  enemy.TakeDamage(70);
  EXPECT_TRUE(enemy.isDead);
  EXPECT_TRUE(enemy.deathParticle->isPlaying());
  EXPECT_FALSE(enemy.GetComponent<EnemyController>()->enabled());
  EXPECT_FALSE(enemy.GetComponent<Holdout::Collider>()->enabled()) << "the body no longer collides";
  Frames(6);
  // After six frames, 0.12 s, the animator may still be blending into the death state, so it
  // counts as either the current or the next one.
  EXPECT_TRUE(enemy.enemyController->animator->GetCurrentAnimatorStateInfo(0).IsName("death") ||
              enemy.enemyController->animator->GetNextAnimatorStateInfo(0).IsName("death"));
}

TEST_F(EnemyHealthTest, NonFiniteHitIsIgnored) {
  EnemyHealthCustom& enemy = Enemy(EnemyTemplate(false), {0, 0, 0});
  // If NaN were subtracted, health would become NaN, every comparison with zero would be false,
  // and the enemy could never die. The ordinary hit afterwards shows that it still can.
  enemy.TakeDamage(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(enemy.health, 100.0f);
  enemy.TakeDamage(100);
  EXPECT_TRUE(enemy.isDead);
}

TEST_F(EnemyHealthTest, FourthTriggerEntryKillsAndAFifthDuringTheDeathWaitDoesNothing) {
  EnemyHealthCustom& enemy = Enemy(EnemyTemplate(false), {0, 0, 0});
  // The blade starts 10 m to the side, clear of the body. Its height of 1 meets the capsule, which
  // spans 0 to 1.8.
  DamageEnemyOnTrigger& blade = Blade(25, {10, 1, 0});
  Frames(1);
  const std::vector<float> expected = {75, 50, 25};
  for (float left : expected) {
    // The blade is inside for two frames but costs 25 once, which makes the damage per entry and
    // not per frame.
    Swipe(blade, {0, 1, 0}, {10, 1, 0});
    EXPECT_FLOAT_EQ(enemy.health, left);
    EXPECT_FALSE(enemy.isDead);
  }
  // Staying inside deals nothing more.
  blade.transform().SetPosition({0, 1, 0});
  Frames(10);
  EXPECT_TRUE(enemy.isDead) << "the fourth entry";
  EXPECT_FLOAT_EQ(enemy.health, 0.0f);

  blade.transform().SetPosition({10, 1, 0});
  Frames(2);
  // At most 16 frames, 0.32 s, have passed since the death, so the body is still lying there. Its
  // collider is already off.
  Swipe(blade, {0, 1, 0}, {10, 1, 0});
  EXPECT_FLOAT_EQ(enemy.health, 0.0f) << "a dead body takes no damage";
  // A direct call does not depend on the disabled collider, so here TakeDamage itself has to
  // refuse a dead enemy.
  enemy.TakeDamage(25);
  EXPECT_FLOAT_EQ(enemy.health, 0.0f);
}

TEST_F(EnemyHealthTest, WithoutASpawnerTheBodyIsRemovedAfterOneSecondWithNothingDropped) {
  Player({0, 0, 30});
  EnemyHealthCustom& enemy = Enemy(EnemyTemplate(false), {0, 0, 0});
  Frames(1);
  enemy.TakeDamage(100);
  // This runs 46 frames, 0.92 s. The next wait adds 11, which makes 1.14 s and passes the
  // one-second mark.
  Seconds(0.9f);
  EXPECT_TRUE(enemy.gameObject().activeSelf()) << "the body lies for a second";
  Seconds(0.2f);
  EXPECT_FALSE(enemy.gameObject().activeSelf());
  EXPECT_TRUE(ActiveDiamonds().empty());
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

// Adds what a spawner needs: ground to place enemies on and the three templates, all made before a
// test calls Spawner. The player stands 25 m away, outside the 12 m spawn radius used here.
class EnemyLifeTest : public EnemyHealthTest {
 protected:
  void SetUp() override {
    Ground();
    Player({0, 0, 25});
    green = &DiamondTemplate<PickableGreenDiamond>("green");
    red = &DiamondTemplate<PickableRedDiamond>("red");
    enemyTpl = &EnemyTemplate(false);
  }
  GameObject* green = nullptr;
  GameObject* red = nullptr;
  GameObject* enemyTpl = nullptr;
};

TEST_F(EnemyLifeTest, OneSecondAfterDeathTheBodyIsGoneADiamondLiesWhereItFellAndTheLevelIsToppedUp) {
  ObjectSpawner& spawner = Spawner({0, 1, 0}, 4, 12, enemyTpl, green, red);
  Seconds(2.1f);
  ASSERT_EQ(spawner.currentObjects, 4);
  std::vector<EnemyHealthCustom*> alive = ActiveEnemies();
  ASSERT_EQ(alive.size(), 4u);
  EnemyHealthCustom& victim = *alive[1];
  // Read before the kill, since the diamond is later compared with this exact position.
  const Vector3 fell = victim.transform().position();

  victim.TakeDamage(1000);
  Seconds(0.5f);
  EXPECT_EQ(spawner.currentObjects, 4) << "a dying body still counts";
  EXPECT_TRUE(ActiveDiamonds().empty());
  // 57 frames, 1.14 s, have now passed since the hit. The count has gone from 4 to 3 and back to
  // 4.
  Seconds(0.6f);
  EXPECT_FALSE(victim.gameObject().activeSelf());
  EXPECT_EQ(spawner.currentObjects, 4) << "counted out, and a replacement counted in";
  std::vector<EnemyHealthCustom*> now = ActiveEnemies();
  ASSERT_EQ(now.size(), 4u);
  for (EnemyHealthCustom* e : now) EXPECT_NE(e, &victim) << "the body is not its own replacement";

  std::vector<GameObject*> diamonds = ActiveDiamonds();
  ASSERT_EQ(diamonds.size(), 1u);
  EXPECT_EQ(diamonds[0]->transform().position(), fell);
  EXPECT_EQ(diamonds[0]->transform().rotation(), Holdout::Quaternion::identity());
  EXPECT_TRUE(diamonds[0]->GetComponent<Holdout::Collider>()->isTrigger());
}

TEST_F(EnemyLifeTest, DiamondFallsBackToTheOtherColourWhenOnePoolCannotGiveOne) {
  // Without a green template the green pool never exists, so every drop is red.
  ObjectSpawner& spawner = Spawner({0, 1, 0}, 3, 12, enemyTpl, nullptr, red);
  Seconds(2.1f);
  ASSERT_EQ(spawner.currentObjects, 3);
  // Each wait of 1.12 s outlasts the death wait, so the body is gone and its replacement is up
  // before the next round. That keeps the list from being empty when front() is called.
  for (int i = 0; i < 3; ++i) {
    ActiveEnemies().front()->TakeDamage(1000);
    Seconds(1.1f);
  }
  std::vector<GameObject*> diamonds = ActiveDiamonds();
  ASSERT_EQ(diamonds.size(), 3u);
  for (GameObject* d : diamonds) EXPECT_TRUE(d->GetComponent<PickableRedDiamond>());
}

}  // namespace
}  // namespace Kestrivane
