/*
 * Checks three small records that bodies keep about themselves and their surroundings. Movement is
 * a direction with a magnitude, from which the moving, running and sprinting flags are derived. A
 * weapon description holds the items of two hands and looks up their gun and melee roles on
 * request, so it notices when one is destroyed. The grenade list keeps one ordered set of
 * registrations per world. Fakes with constant answers stand in for real weapons and grenades.
 */
#include <gtest/gtest.h>

#include "ai/spatial/character_movement.h"
#include "ai/spatial/grenade_list.h"
#include "ai/spatial/weapon_description.h"
#include "spatial_fixture.h"

namespace Flintmarch::AI::SpatialTest {
namespace {

TEST(CharacterMovementRules, MovingRunningAndSprintingFollowTheMagnitude) {
  struct Case {
    Vector3 direction;
    float magnitude;
    bool moving, running, sprinting;
  };
  // Running and sprinting depend on the magnitude: above 0.6 runs, above 1.1 sprints instead, and
  // both limits belong to the slower band. Moving depends on the product: 0.3 × 1.0 is too little,
  // 0.3 × 2.0 = 0.6 is enough. Without movement the other two flags stay false, as the zero
  // direction with magnitude 2 shows.
  const Case cases[] = {
      {{1, 0, 0}, 0.5f, true, false, false},   {{1, 0, 0}, 0.6f, true, false, false},
      {{1, 0, 0}, 0.61f, true, true, false},   {{0, 0, 1}, 1.1f, true, true, false},
      {{0, 0, 1}, 1.11f, true, false, true},   {{0.3f, 0, 0}, 1.0f, false, false, false},
      {{0.3f, 0, 0}, 2.0f, true, false, true}, {{0, 0, 0}, 2.0f, false, false, false},
  };
  for (const Case& c : cases) {
    const CharacterMovement m(c.direction, c.magnitude);
    EXPECT_EQ(m.IsMoving(), c.moving) << c.direction << " × " << c.magnitude;
    EXPECT_EQ(m.IsRunning(), c.running) << c.direction << " × " << c.magnitude;
    EXPECT_EQ(m.IsSprinting(), c.sprinting) << c.direction << " × " << c.magnitude;
  }
  // The value is the direction scaled by the magnitude, 2 × 0.5 = 1, without normalising the
  // direction first.
  EXPECT_EQ(CharacterMovement({0, 0, 2}, 0.5f).Value(), (Vector3{0, 0, 1}));
}

class FakeGun : public Holdout::Behaviour, public IGun {
  HOLDOUT_CLASS(FakeGun, Holdout::Behaviour)
 public:
  int GetLoadedBulletsLeft() const override { return 3; }
  int GetTotalBulletsLeft() const override { return 33; }
  bool CanLoad() const override { return true; }
  WeaponType GetWeaponType() const override { return WeaponType::Shotgun; }
};

// Has the melee role but not the gun role, so a lookup for a gun on its object must find nothing.
class FakeKnife : public Holdout::Behaviour, public IMelee {
  HOLDOUT_CLASS(FakeKnife, Holdout::Behaviour)
 public:
  WeaponType GetWeaponType() const override { return WeaponType::Machete; }
};

HOLDOUT_REGISTER_CLASS(FakeGun, "Flintmarch.AI.SpatialTest.FakeGun", nullptr)
HOLDOUT_REGISTER_CLASS(FakeKnife, "Flintmarch.AI.SpatialTest.FakeKnife", nullptr)

TEST(WeaponDescriptions, FindTheGunAndMeleeRolesOfTheItemsByHandle) {
  Level level;
  GameObject& shotgun = level.world.CreateGameObject("shotgun");
  FakeGun& gun = shotgun.AddComponent<FakeGun>();
  GameObject& knife = level.world.CreateGameObject("knife");
  knife.AddComponent<FakeKnife>();

  const WeaponDescription none;
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(none.Gun(), nullptr);
  EXPECT_FALSE(none.HasMelee());

  // The first item is the right hand's and the second the left hand's, which is why the knife
  // shows up as LeftMelee below.
  const WeaponDescription armed(&shotgun, &knife);
  EXPECT_FALSE(armed.IsNull());
  ASSERT_NE(armed.Gun(), nullptr);
  EXPECT_EQ(armed.Gun()->GetWeaponType(), WeaponType::Shotgun);
  EXPECT_EQ(armed.Gun()->GetLoadedBulletsLeft(), 3);
  EXPECT_EQ(armed.RightMelee(), nullptr);
  ASSERT_NE(armed.LeftMelee(), nullptr);
  EXPECT_TRUE(armed.HasMelee());

  const WeaponDescription knifeOnly(&knife);
  EXPECT_FALSE(knifeOnly.IsNull());
  EXPECT_EQ(knifeOnly.Gun(), nullptr);
  EXPECT_NE(knifeOnly.RightMelee(), nullptr);

  EXPECT_EQ(armed, WeaponDescription(&shotgun, &knife));
  EXPECT_FALSE(armed == WeaponDescription(&shotgun));
  // Both hold the knife, but in different hands, so they differ.
  EXPECT_FALSE(armed == knifeOnly);

  // A destroyed gun component or item reads as none.
  level.world.Destroy(&gun);
  // The destroyed component reads as none at once, before any frame has run, although the shotgun
  // object still exists.
  EXPECT_EQ(armed.Gun(), nullptr);
  level.world.Destroy(&knife);
  level.Frame();
  EXPECT_EQ(armed.LeftMelee(), nullptr);
  EXPECT_FALSE(armed.HasMelee());
  // This description was not null when built. It turns null because its item is looked up again at
  // each question.
  EXPECT_TRUE(knifeOnly.IsNull());
}

class FakeGrenade : public IGrenade {
 public:
  explicit FakeGrenade(GameObject& object) : object_(object) {}
  GameObject& GetGrenadeObject() const override { return object_; }
  bool IsActivated() const override { return false; }
  float TimeLeft() const override { return 4.0f; }
  float GetTimer() const override { return 4.0f; }
  float GetExplosionRadius() const override { return 3.0f; }
  float GetBounciness() const override { return 0.3f; }

 private:
  GameObject& object_;
};

TEST(GrenadeLists, KeepRegistrationOrderOnceEachPerWorld) {
  Level level, other;
  FakeGrenade a(level.world.CreateGameObject("a")), b(level.world.CreateGameObject("b"));
  GrenadeList& list = GrenadeList::Of(level.world);
  list.Register(a);
  list.Register(b);
  // A repeated registration is ignored: the grenade keeps its first place and is not listed twice.
  // The second Unregister below is likewise harmless.
  list.Register(a);
  EXPECT_EQ(list.All(), (std::vector<IGrenade*>{&a, &b}));
  list.Unregister(a);
  list.Unregister(a);
  EXPECT_EQ(list.All(), (std::vector<IGrenade*>{&b}));
  EXPECT_EQ(GrenadeList::Of(other.world).Count(), 0);
}

}  // namespace
}  // namespace Flintmarch::AI::SpatialTest
