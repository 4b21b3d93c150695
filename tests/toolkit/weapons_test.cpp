/*
 * Drives a gun and a grenade through stepped physics worlds and checks what they hit, what they
 * log and how long their timers take. A test places box colliders, steps the world, fires or
 * lights the weapon, then reads the hits kept by DamageRecorder, the health of a CharacterHealth
 * or the captured log. The two fixtures share the world and log of WeaponWorld and add one weapon
 * each. Gun tests step the world before the first shot they expect to leave, and timing tests
 * count frames, so their numbers depend on kFrame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"
#include "toolkit/base_gun.h"
#include "toolkit/character_health.h"
#include "toolkit/grenade.h"

namespace Flintmarch {

// Stands in for the game's enemy health: records every hit.
class DamageRecorder : public Holdout::Behaviour, public IDamageable {
  HOLDOUT_CLASS(DamageRecorder, Holdout::Behaviour)
 public:
  void TakeDamage(float damage) override { hits.push_back(damage); }
  std::vector<float> hits;
};
HOLDOUT_REGISTER_CLASS(DamageRecorder, "Test.DamageRecorder", nullptr)

namespace {

// Sums of this step carry no rounding error, so 32 frames are exactly 0.5 s and a timer can be
// tested to the single frame, 31 against 32.
constexpr float kFrame = 1.0f / 64.0f;  // exact in binary
// These must match the weapons' log lines; with any other text the checks for zero lines would
// pass without testing anything.
constexpr const char* kGunLog = "Attackinggggggggggggggggg";
constexpr const char* kGrenadeLog = "Grenade Attack";

class WeaponWorld : public testing::Test {
 protected:
  Holdout::GameObject& Box(const char* name, Holdout::Vector3 at, Holdout::Vector3 size = {1, 1, 1}) {
    Holdout::GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(at);
    go.AddComponent<Holdout::BoxCollider>().SetSize(size);
    return go;
  }
  DamageRecorder& Target(const char* name, Holdout::Vector3 at) {
    return Box(name, at).AddComponent<DamageRecorder>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }

  Holdout::World world;
  Holdout::LogCapture log;
};

class BaseGunTest : public WeaponWorld {
 protected:
  BaseGunTest() {
    // A soldier-like bearer: a body collider on the root, the gun on a child inside it.
    Holdout::GameObject& body = Box("bearer", {0, 1, 0}, {1, 2, 1});
    Holdout::GameObject& weapon = world.CreateGameObject("weapon");
    weapon.transform().SetParent(&body.transform());
    // The offset puts the gun at (0, 1.5, 0.2) in the world, inside the body box, which spans z
    // -0.5 to 0.5. Targets straight ahead therefore sit at y = 1.5.
    weapon.transform().SetLocalPosition({0, 0.5f, 0.2f});
    gun = &weapon.AddComponent<BaseGun>();
  }
  BaseGun* gun = nullptr;
};

TEST_F(BaseGunTest, BulletHitsTheFirstDamageableAlongTheAimAndLogsBeforeDamage) {
  DamageRecorder& enemy = Target("enemy", {0, 1.5f, 10});
  gun->Damage = 25.0f;
  Frames(1);
  ASSERT_TRUE(gun->Fire());
  EXPECT_EQ(enemy.hits, std::vector<float>{25.0f});
  EXPECT_EQ(log.CountOf(kGunLog), 1u);
  EXPECT_EQ(gun->LoadedBulletsLeft, 29);
}

TEST_F(BaseGunTest, TheBearersOwnBodyNeverStopsItsBullets) {
  Holdout::GameObject& bearer = gun->transform().parent()->gameObject();
  // Part of the body sticks out in front of the muzzle, as an arm would.
  bearer.GetComponent<Holdout::BoxCollider>()->SetCenter({0, 0.5f, 1.0f});
  // The shifted box now spans z 0.5 to 1.5, ahead of the gun at 0.2, so the bullet has to cross
  // it. Health on the bearer makes a self-hit visible as a value below 100.
  auto& health = bearer.AddComponent<CharacterHealth>();
  DamageRecorder& enemy = Target("enemy", {0, 1.5f, 5});
  Frames(1);
  gun->Fire();
  EXPECT_FLOAT_EQ(health.Health, 100.0f);
  EXPECT_EQ(enemy.hits.size(), 1u);
}

// A bullet that reaches nothing damageable still counts as fired: Fire returns true, but the gun's
// line is not logged.
TEST_F(BaseGunTest, AWallOrTheEndOfRangeStopsTheBulletWithoutALog) {
  struct Case {
    const char* name;
    bool wall;
    float distance;
  };
  // With the wall, a range of 100 is ample and the box around z = 5 must stop the bullet; without
  // it, a range of 8 ends before the enemy at z = 10.
  for (const Case& c : {Case{"wall in front", true, 100.0f}, Case{"out of reach", false, 8.0f}}) {
    Holdout::World w;
    Holdout::LogCapture lines;
    Holdout::GameObject& weapon = w.CreateGameObject("weapon");
    weapon.transform().SetPosition({0, 1, 0});
    auto& g = weapon.AddComponent<BaseGun>();
    g.Distance = c.distance;
    Holdout::GameObject& enemy = w.CreateGameObject("enemy");
    enemy.transform().SetPosition({0, 1, 10});
    enemy.AddComponent<Holdout::BoxCollider>();
    auto& rec = enemy.AddComponent<DamageRecorder>();
    if (c.wall) {
      Holdout::GameObject& wall = w.CreateGameObject("wall");
      wall.transform().SetPosition({0, 1, 5});
      wall.AddComponent<Holdout::BoxCollider>().SetSize({4, 4, 0.5f});
    }
    w.Step(kFrame);
    EXPECT_TRUE(g.Fire()) << c.name;
    EXPECT_TRUE(rec.hits.empty()) << c.name;
    EXPECT_EQ(lines.CountOf(kGunLog), 0u) << c.name;
  }
}

TEST_F(BaseGunTest, TriggerVolumesAreShotThrough) {
  Holdout::GameObject& zone = Box("zone", {0, 1.5f, 4}, {4, 4, 1});
  zone.GetComponent<Holdout::BoxCollider>()->SetIsTrigger(true);
  // The recorder on the zone would show a hit if the trigger stopped the bullet.
  zone.AddComponent<DamageRecorder>();
  DamageRecorder& enemy = Target("enemy", {0, 1.5f, 8});
  Frames(1);
  gun->Fire();
  EXPECT_TRUE(zone.GetComponent<DamageRecorder>()->hits.empty());
  EXPECT_EQ(enemy.hits.size(), 1u);
}

TEST_F(BaseGunTest, FireAtAimsAtThePointInsteadOfTheGunsForward) {
  DamageRecorder& side = Target("side", {10, 1.5f, 0.2f});
  DamageRecorder& ahead = Target("ahead", {0, 1.5f, 10});
  Frames(1);
  gun->FireAt({10, 1.5f, 0.2f});
  EXPECT_EQ(side.hits.size(), 1u);
  EXPECT_TRUE(ahead.hits.empty());
}

TEST_F(BaseGunTest, ItHurtsACharactersHealthThroughTheSameSeam) {
  Holdout::GameObject& soldier = Box("ai", {0, 1.5f, 6});
  auto& health = soldier.AddComponent<CharacterHealth>();
  gun->Damage = 30.0f;
  Frames(1);
  gun->Fire();
  EXPECT_FLOAT_EQ(health.Health, 70.0f);
}

TEST_F(BaseGunTest, HeldTriggerFiresAtTheGunsRateWithoutBankingShotsWhileResting) {
  gun->Rate = 8.0f;  // one bullet every 8 frames of 1/64 s
  gun->MagazineSize = gun->LoadedBulletsLeft = 100;
  int shots = 0;
  for (int i = 0; i < 64; ++i) {
    world.Step(kFrame);
    shots += gun->Fire() ? 1 : 0;
  }
  EXPECT_EQ(shots, 8);

  // If idle time were saved up, this second of rest would be worth 8 shots. Shots are 8 frames
  // apart, so the eight frames below have room for one.
  Frames(64);  // trigger released for a second
  shots = 0;
  for (int i = 0; i < 8; ++i) {
    world.Step(kFrame);
    shots += gun->Fire() ? 1 : 0;
  }
  EXPECT_EQ(shots, 1) << "a rest does not let bullets pile up";
}

TEST_F(BaseGunTest, AnEmptyMagazineStopsFireUntilATimedReloadRefillsIt) {
  gun->MagazineSize = gun->LoadedBulletsLeft = 2;
  gun->ReloadDuration = 0.5f;
  // At 64 shots a second the gun is ready again on each frame, so the refusal of the third shot
  // comes from the empty magazine and not from the rate.
  gun->Rate = 64.0f;
  EXPECT_FALSE(gun->CanLoad()) << "a full magazine cannot load";
  EXPECT_FALSE(gun->Reload());
  Frames(1);
  EXPECT_TRUE(gun->Fire());
  Frames(1);
  EXPECT_TRUE(gun->Fire());
  Frames(1);
  EXPECT_FALSE(gun->Fire()) << "empty";
  EXPECT_TRUE(gun->CanLoad());

  ASSERT_TRUE(gun->Reload());
  EXPECT_TRUE(gun->IsReloading());
  EXPECT_FALSE(gun->CanLoad()) << "already reloading";
  // The reload of 0.5 s takes 32 frames: after 31 the gun still refuses, and the 32nd refills the
  // magazine.
  Frames(31);
  EXPECT_FALSE(gun->Fire()) << "still reloading";
  Frames(1);
  EXPECT_FALSE(gun->IsReloading());
  EXPECT_EQ(gun->LoadedBulletsLeft, 2);
  Frames(1);
  EXPECT_TRUE(gun->Fire());
}

TEST_F(BaseGunTest, AutoReloadStartsAReloadWhenTheLastBulletLeaves) {
  gun->MagazineSize = gun->LoadedBulletsLeft = 1;
  gun->AutoReload = true;
  Frames(1);
  gun->Fire();
  EXPECT_TRUE(gun->IsReloading());
}

TEST_F(BaseGunTest, ADisabledGunOrOneWithoutRateDoesNotFire) {
  gun->Rate = 0.0f;
  Frames(1);
  EXPECT_FALSE(gun->Fire());
  // A working rate is restored first, so the second refusal is due to the disabled gun alone.
  gun->Rate = 10.0f;
  gun->SetEnabled(false);
  EXPECT_FALSE(gun->Fire());
  EXPECT_EQ(gun->LoadedBulletsLeft, 30);
}

class GrenadeTest : public WeaponWorld {
 protected:
  GrenadeTest() {
    Holdout::GameObject& go = world.CreateGameObject("grenade");
    go.transform().SetPosition({0, 0.5f, 0});
    go.AddComponent<Holdout::SphereCollider>().SetRadius(0.1f);
    grenade = &go.AddComponent<Grenade>();
    grenade->Timer = 1.0f;
    grenade->ExplosionRadius = 3.0f;
    grenade->CenterDamage = 60.0f;
    ref = grenade;
  }
  Grenade* grenade = nullptr;
  // Stays usable after the grenade is destroyed, when it reads as false; the raw pointer must not
  // be followed then.
  Holdout::Ref<Grenade> ref;
};

TEST_F(GrenadeTest, FuseBurnsOnlyOnceActivated) {
  Frames(128);
  EXPECT_FALSE(grenade->HasExploded());
  EXPECT_FLOAT_EQ(grenade->TimeLeft(), 1.0f);
  grenade->Activate();
  Frames(32);
  EXPECT_TRUE(grenade->IsActivated());
  EXPECT_FLOAT_EQ(grenade->TimeLeft(), 0.5f);
  grenade->Activate();
  EXPECT_FLOAT_EQ(grenade->TimeLeft(), 0.5f) << "a lit fuse is not relit";
  // With the 32 frames before, this makes 63 of the 64 frames of a 1 s fuse; the next one sets it
  // off.
  Frames(31);
  EXPECT_FALSE(grenade->HasExploded());
  Frames(1);
  EXPECT_FALSE(ref) << "the spent grenade is gone at the end of the frame";
}

TEST_F(GrenadeTest, BlastHurtsEverySolidColliderInRangeWithFullDamage) {
  DamageRecorder& near = Target("near", {1, 0.5f, 0});
  DamageRecorder& edge = Target("edge", {0, 0.5f, 3.2f});  // box face 2.7 away
  DamageRecorder& far = Target("far", {0, 0.5f, 6});
  Holdout::GameObject& twice = Box("two colliders", {-2, 0.5f, 0});
  twice.AddComponent<Holdout::SphereCollider>();
  auto& twiceHits = twice.AddComponent<DamageRecorder>();
  Holdout::GameObject& trigger = Box("trigger", {0, 0.5f, -1});
  trigger.GetComponent<Holdout::BoxCollider>()->SetIsTrigger(true);
  auto& triggerHits = trigger.AddComponent<DamageRecorder>();
  // The crate fills z 1 to 2, right between the grenade and the edge target, which is still hurt
  // in full: the blast reaches through solid boxes. It adds no log line, as it has nothing to
  // damage.
  Box("crate without health", {0, 0.5f, 1.5f});

  grenade->Activate();
  Frames(64);
  EXPECT_EQ(near.hits, std::vector<float>{60.0f});
  EXPECT_EQ(edge.hits, std::vector<float>{60.0f}) << "no fall-off with distance";
  EXPECT_TRUE(far.hits.empty());
  EXPECT_EQ(twiceHits.hits.size(), 2u) << "once per collider in the blast";
  EXPECT_TRUE(triggerHits.hits.empty());
  // One line for near, one for edge and two for the object with two colliders.
  EXPECT_EQ(log.CountOf(kGrenadeLog), 4u);
}

TEST_F(GrenadeTest, ExplodesOnlyOnceAndKillsACharacter) {
  Holdout::GameObject& soldier = Box("ai", {1, 0.5f, 1});
  auto& health = soldier.AddComponent<CharacterHealth>();
  grenade->CenterDamage = 150.0f;
  Frames(1);
  // Explode works without a lit fuse. Both calls fall in the same frame, before the spent grenade
  // is removed, so the grenade itself has to ignore the second.
  grenade->Explode();
  grenade->Explode();
  EXPECT_TRUE(health.IsDead());
  EXPECT_EQ(log.CountOf(kGrenadeLog), 1u);
}

}  // namespace
}  // namespace Flintmarch
