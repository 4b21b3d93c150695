/*
 * Checks a power-up that throws pooled daggers at the closest enemy in volleys, one throw per
 * upgrade level and one second apart, followed by a pause. Most of the timing is read from the
 * log, because each attempt writes one line whether or not it finds an enemy. Hits are read from
 * the enemies' health and flights from which pooled daggers are active. The last test calls
 * Upgrade alone, with no routine running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic_pool_manager.h"
#include "gameplay/damage_enemy_on_trigger.h"
#include "gameplay/ninja_dagger.h"
#include "gameplay/overlap_sphere_finder.h"
#include "gameplay/enemies/gameplay_test_world.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;
using Holdout::Vector3;
using testing_support::GameplayWorld;
using testing_support::kEnemyMask;

// Has to match the logged line exactly, since Throws compares whole lines with it.
const std::string kNone = "No enemies found in the overlap sphere.";

class OverlapSphereFinderTest : public testing::Test, protected GameplayWorld {
 protected:
  // A dagger that deals `damage` on entry.
  GameObject& DaggerTemplate(int damage) {
    GameObject& go = world.CreateGameObject("dagger");
    go.SetActive(false);
    Holdout::SphereCollider& blade = go.AddComponent<Holdout::SphereCollider>();
    blade.SetRadius(0.2f);
    blade.SetIsTrigger(true);
    go.AddComponent<Holdout::Rigidbody>().isKinematic = true;
    go.AddComponent<DamageEnemyOnTrigger>().damageAmount = damage;
    go.AddComponent<NinjaDagger>();
    return go;
  }
  // The power-up at the origin, at `level` of `maxLevel`, started at once.
  OverlapSphereFinder& Finder(GameObject& dagger, int level, int maxLevel) {
    // The fields are set while the object is inactive because the dagger pool is sized from
    // maxUpgradeLevel when it starts.
    GameObject& go = world.CreateGameObject("finder");
    go.SetActive(false);
    OverlapSphereFinder& finder = go.AddComponent<OverlapSphereFinder>();
    finder.ninjaDagger = &dagger;
    finder.layerMask = kEnemyMask;
    finder.maxUpgradeLevel = maxLevel;
    finder.currentUpgradeLevel = level;
    go.SetActive(true);
    return finder;
  }
  // Gives one entry per attempt, in order: a distance if an enemy was found, kNone if not. An
  // attempt is listed even when the pool has no dagger to throw.
  std::vector<std::string> Throws() const {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
      if (line.text.rfind("Closest enemy found at distance: ", 0) == 0 || line.text == kNone) out.push_back(line.text);
    return out;
  }
  static int DaggersInFlight() {
    int n = 0;
    for (const auto& entry : GenericPoolManager<NinjaDagger>::Pools())
      for (const auto& d : entry.instances) n += d->gameObject().activeSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(OverlapSphereFinderTest, VolleyThrowsOneDaggerASecondAtTheEnemyThenClosestThenPauses) {
  GameObject& tpl = EnemyTemplate(false);
  EnemyHealthCustom& near = Enemy(tpl, {0, 0, 2});
  EnemyHealthCustom& far = Enemy(tpl, {4, 0, 0});
  // Three daggers of 50 against enemies of 100 health: the first two kill the near one, which
  // leaves the third for the far one.
  OverlapSphereFinder& finder = Finder(DaggerTemplate(50), 3, 3);
  Frames(1);
  EXPECT_EQ(GenericPoolManager<NinjaDagger>::GetPoolSize("NinjaDagger"), 6) << "two daggers per level";
  EXPECT_EQ(Throws(), (std::vector<std::string>{"Closest enemy found at distance: 2"}));
  EXPECT_EQ(DaggersInFlight(), 1);

  Seconds(0.9f);
  EXPECT_FLOAT_EQ(near.health, 50.0f) << "the first dagger reached the near enemy";
  EXPECT_EQ(DaggersInFlight(), 0) << "a dagger that touches an enemy goes back to its pool";
  Seconds(1.0f);
  EXPECT_TRUE(near.isDead);
  Seconds(1.0f);
  EXPECT_EQ(Throws(), (std::vector<std::string>{"Closest enemy found at distance: 2",
                                                "Closest enemy found at distance: 2",
                                                "Closest enemy found at distance: 4"}))
      << "the third goes to the far one once the near one is dead";

  // Then the pause: the next volley starts 3 + 5 s after the first throw.
  Seconds(4.8f);
  // 390 frames, 7.80 s, have run, and the next volley is due at 8 s. The 21 frames that follow
  // reach 8.22 s.
  EXPECT_EQ(Throws().size(), 3u);
  Seconds(0.4f);
  EXPECT_EQ(Throws().size(), 4u);
  // Only the third dagger has landed on the far enemy; the fourth has just been thrown.
  EXPECT_FLOAT_EQ(far.health, 50.0f);
  EXPECT_FLOAT_EQ(finder.timeBetweenNextAttack, 5.0f);
}

TEST_F(OverlapSphereFinderTest, DaggerFliesToWhereTheEnemyStoodAndReturnsWhenTheFlightEnds) {
  GameObject& tpl = EnemyTemplate(false);
  EnemyHealthCustom& target = Enemy(tpl, {0, 0, 3});
  // A damage of 0 keeps the hit out of this test, and level 1 means a single dagger is in the air.
  Finder(DaggerTemplate(0), 1, 1);
  Frames(1);
  // The enemy steps aside; the dagger keeps to the point of the throw.
  target.transform().SetPosition({2.5f, 0, 3});
  Frames(24);  // half of the one-second flight, the throw's frame included
  ASSERT_EQ(DaggersInFlight(), 1);
  const NinjaDagger* dagger = nullptr;
  for (const auto& d : GenericPoolManager<NinjaDagger>::Pools()[0].instances)
    if (d->gameObject().activeSelf()) dagger = d.Get();
  ASSERT_NE(dagger, nullptr);
  EXPECT_NEAR(dagger->transform().position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(dagger->transform().position().z, 1.5f, 1e-3f) << "a linear flight";
  EXPECT_NEAR(Vector3::Angle(dagger->transform().forward(), Vector3::forward()), 0.0f, 1e-3f) << "faces the target";
  Seconds(0.6f);
  EXPECT_EQ(DaggersInFlight(), 0);
  // The dagger is back in its pool but keeps its last position, the point where the enemy stood at
  // the throw.
  EXPECT_NEAR(dagger->transform().position().z, 3.0f, 1e-4f);
}

TEST_F(OverlapSphereFinderTest, EnemiesOutOfRangeOrOffTheMaskAreIgnoredOncePerDaggerSlot) {
  GameObject& tpl = EnemyTemplate(false);
  Enemy(tpl, {8, 0, 0});
  EnemyHealthCustom& offMask = Enemy(tpl, {0, 0, 2});
  // At 2 m this enemy is close enough, but layer 3 is not in the finder's mask. The other is on
  // the right layer and too far away at 8 m.
  offMask.gameObject().SetLayer(3);
  Finder(DaggerTemplate(10), 2, 2);
  Seconds(1.5f);
  EXPECT_EQ(Throws(), (std::vector<std::string>{kNone, kNone}));
  EXPECT_EQ(DaggersInFlight(), 0);
  // 6.54 s in total. Two empty slots of a second each and the pause of 5 put the next volley at 7
  // s, so a slot takes its second even when nothing is thrown.
  Seconds(5.0f);
  EXPECT_EQ(Throws().size(), 2u) << "then the pause";
  EXPECT_TRUE(log.Contains(LogLevel::Info, kNone));
}

TEST_F(OverlapSphereFinderTest, LevelZeroOnlyWaitsAndAnEmptyPoolSkipsTheThrow) {
  GameObject& tpl = EnemyTemplate(false);
  Enemy(tpl, {0, 0, 2});
  // A maximum level of 0 builds a pool with no daggers, which the second half of the test relies
  // on.
  OverlapSphereFinder& finder = Finder(DaggerTemplate(10), 0, 0);
  Seconds(12.0f);
  EXPECT_TRUE(Throws().empty());

  finder.currentUpgradeLevel = 1;  // beyond what the pool was built for
  // The pauses of 5 s end near 5, 10 and 15 s. The new level was set at about 12 s, so it is
  // picked up by the volley at 15 s, the only one in this wait.
  Seconds(5.0f);
  EXPECT_EQ(Throws().size(), 1u);
  EXPECT_EQ(log.CountOf("No inactive objects in the pool for NinjaDagger. Consider increasing pool size."), 1u);
  Seconds(6.0f);
  EXPECT_EQ(Throws().size(), 2u) << "the routine goes on after a failed throw";
}

TEST(OverlapSphereFinderUpgradeTest, FirstUpgradeArmsADaggerAndLaterOnesWidenAndQuicken) {
  Holdout::World world;
  GameObject& go = world.CreateGameObject("finder");
  // The object is never activated, so Upgrade works on the bare fields.
  go.SetActive(false);
  OverlapSphereFinder& finder = go.AddComponent<OverlapSphereFinder>();
  finder.maxUpgradeLevel = 3;
  struct Step {
    int level;
    float radius;
    float pause;
  };
  // The first upgrade only raises the level. Each later one adds 0.1 to the radius and takes 0.1
  // off the pause, and the fourth call, already at the maximum of 3, changes nothing.
  const std::vector<Step> steps = {{1, 5.0f, 5.0f}, {2, 5.1f, 4.9f}, {3, 5.2f, 4.8f}, {3, 5.2f, 4.8f}};
  for (const Step& s : steps) {
    finder.Upgrade();
    EXPECT_EQ(finder.currentUpgradeLevel, s.level);
    EXPECT_FLOAT_EQ(finder.sphereRadius, s.radius);
    EXPECT_FLOAT_EQ(finder.timeBetweenNextAttack, s.pause);
  }
}

}  // namespace
}  // namespace Kestrivane
