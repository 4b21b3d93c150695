/*
 * Fires a gun and sets off grenades at one enemy of 100 health and reads the loss straight after
 * the call, with no frame stepped in between. The fixture places the enemy at the origin and runs
 * one frame before a weapon is used.
 */
#include <gtest/gtest.h>

#include "gameplay/enemies/gameplay_test_world.h"
#include "toolkit/base_gun.h"
#include "toolkit/grenade.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using testing_support::GameplayWorld;

// The character toolkit's weapons hurt the game's enemies through their
// damage seam.
class EnemyWeaponsTest : public testing::Test, protected GameplayWorld {
 protected:
  void SetUp() override {
    enemy = &Enemy(EnemyTemplate(false), {0, 0, 0});
    Frames(1);
  }
  EnemyHealthCustom* enemy = nullptr;
};

TEST_F(EnemyWeaponsTest, EachBulletOfTheGunDealsItsDamage) {
  GameObject& go = world.CreateGameObject("gun");
  // Unrotated, the gun faces along +z, straight at the enemy 5 m ahead.
  go.transform().SetPosition({0, 1, -5});
  Flintmarch::BaseGun& gun = go.AddComponent<Flintmarch::BaseGun>();
  gun.Damage = 30;
  ASSERT_TRUE(gun.Fire());
  EXPECT_FLOAT_EQ(enemy->health, 70.0f);
  EXPECT_EQ(log.CountOf("Attackinggggggggggggggggg"), 1u);
  EXPECT_TRUE(enemy->damageParticle->isPlaying());
}

TEST_F(EnemyWeaponsTest, GrenadeBlastDealsItsCentreDamageWithoutFallOff) {
  GameObject& go = world.CreateGameObject("grenade");
  // The blast is 3 m off centre but still takes the full 60, leaving 40; the second one then
  // kills.
  go.transform().SetPosition({3, 1, 0});
  Flintmarch::Grenade& grenade = go.AddComponent<Flintmarch::Grenade>();
  grenade.CenterDamage = 60;
  grenade.Explode();
  EXPECT_FLOAT_EQ(enemy->health, 40.0f);
  EXPECT_EQ(log.CountOf("Grenade Attack"), 1u);

  Frames(1);
  GameObject& second = world.CreateGameObject("grenade");
  second.transform().SetPosition({0, 1, 0});
  Flintmarch::Grenade& another = second.AddComponent<Flintmarch::Grenade>();
  another.CenterDamage = 60;
  another.Explode();
  EXPECT_TRUE(enemy->isDead);
}

}  // namespace
}  // namespace Kestrivane
