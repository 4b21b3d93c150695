/*
 * Fires a gun and throws a grenade in a small physics world, then reads back what the world's
 * CombatRecord kept. The recording tests ask for the record through world.System before anything
 * is fired or thrown, while the first test never asks and finds none. Shots are read right after
 * firing, but a blast appears only once enough frames have been stepped for the fuse to run out.
 */
#include "toolkit/combat_record.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"
#include "toolkit/base_gun.h"
#include "toolkit/character_health.h"
#include "toolkit/grenade.h"

namespace Flintmarch {
namespace {

// 1/64 is exact in binary, so 64 frames add up to exactly one second.
constexpr float kFrame = 1.0f / 64.0f;

class CombatRecordTest : public testing::Test {
 protected:
  CombatRecordTest() {
    Holdout::GameObject& weapon = world.CreateGameObject("weapon");
    weapon.transform().SetPosition({0, 1, 0});
    gun = &weapon.AddComponent<BaseGun>();
    // The reach decides where a miss ends: a shot from x = 0 along +x is recorded as stopping at x
    // = 50.
    gun->Distance = 50.0f;
  }
  CharacterHealth& Soldier(Holdout::Vector3 at) {
    Holdout::GameObject& go = world.CreateGameObject("soldier");
    go.transform().SetPosition(at);
    // The box is 1 deep and centred on the soldier, so one standing at z = 10 has its near face at
    // 9.5.
    go.AddComponent<Holdout::BoxCollider>().SetSize({1, 2, 1});
    return go.AddComponent<CharacterHealth>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  Holdout::World world;
  BaseGun* gun = nullptr;
};

TEST_F(CombatRecordTest, AnUnwatchedWorldKeepsNoRecordOfItsShots) {
  Soldier({0, 1, 10});
  Frames(1);
  ASSERT_TRUE(gun->Fire());
  EXPECT_EQ(CombatRecord::Watching(world), nullptr);
}

TEST_F(CombatRecordTest, EveryShotIsKeptWithWhereItStoppedAndWhetherItHurt) {
  CombatRecord& record = world.System<CombatRecord>();
  CharacterHealth& target = Soldier({0, 1, 10});
  Frames(1);
  ASSERT_TRUE(gun->Fire());
  Frames(8);
  ASSERT_TRUE(gun->FireAt({10, 1, 0}));  // into open ground: the whole reach
  ASSERT_EQ(record.Shots.size(), 2u);
  const ShotEntry& hit = record.Shots[0];
  EXPECT_TRUE(hit.Damaged);
  EXPECT_EQ(hit.Hit.Get(), &target.gameObject());
  EXPECT_NEAR(hit.From.z, 0.0f, 1e-4f);
  EXPECT_NEAR(hit.To.z, 9.5f, 1e-3f) << "stopped at the target's face";
  EXPECT_FALSE(hit.Shooter) << "a gun carried by no actor names none";
  const ShotEntry& miss = record.Shots[1];
  EXPECT_FALSE(miss.Damaged);
  EXPECT_FALSE(miss.Hit.Get());
  EXPECT_NEAR(miss.To.x, 50.0f, 1e-3f);
  record.Clear();
  EXPECT_TRUE(record.Shots.empty());
}

TEST_F(CombatRecordTest, ThrowsAndBlastsAreKept) {
  CombatRecord& record = world.System<CombatRecord>();
  Soldier({4, 1, 4});
  Soldier({20, 1, 20});
  Holdout::GameObject& go = world.CreateGameObject("grenade");
  go.AddComponent<Holdout::SphereCollider>().SetRadius(0.1f);
  Grenade& grenade = go.AddComponent<Grenade>();
  // The fuse is 0.5 s and the test later steps 64 frames, a full second, so the blast has happened
  // by then.
  grenade.Timer = 0.5f;
  // The arc ends 0.8 from the near soldier's centre, inside the radius of 3, while the other
  // soldier is over 22 away.
  grenade.ExplosionRadius = 3.0f;
  const std::array<Holdout::Vector3, 3> arc = {Holdout::Vector3(0, 1.5f, 0), Holdout::Vector3(2, 2, 2),
                                               Holdout::Vector3(4, 0.2f, 4)};
  Frames(1);
  grenade.Throw(arc, 0.1f, nullptr);
  // The throw is recorded during Throw itself, before another frame is stepped.
  ASSERT_EQ(record.Throws.size(), 1u);
  EXPECT_EQ(record.Throws[0].From, arc[0]);
  EXPECT_EQ(record.Throws[0].To, arc[2]);
  Frames(64);
  ASSERT_EQ(record.Blasts.size(), 1u);
  EXPECT_NEAR(record.Blasts[0].At.x, 4.0f, 1e-3f);
  EXPECT_EQ(record.Blasts[0].Damaged, 1) << "the near soldier only";
}

}  // namespace
}  // namespace Flintmarch
