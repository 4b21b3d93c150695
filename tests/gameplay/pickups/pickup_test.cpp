/*
 * Runs the same pickup checks on both diamond types in a small game world. Each test begins with a
 * player at the origin, a progress bar and one pooled diamond spawned at x = 4. It then moves a
 * character onto the diamond and steps frames so that the contact can be handled. Results are read
 * from the diamond's active flag, the slider and the log.
 */
#include <gtest/gtest.h>

#include "core/generic_pool_manager.h"
#include "gameplay/enemies/gameplay_test_world.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::Vector3;
using testing_support::GameplayWorld;

template <class Diamond>
class PickupTest : public testing::Test, protected GameplayWorld {
 protected:
  using Pool = GenericPoolManager<Diamond>;

  void SetUp() override {
    bar = &Bar();
    player = &Player({0, 0, 0});
    Pool::CreatePool(&DiamondTemplate<Diamond>("diamond"), Diamond::kPoolName, 2, true);
    diamond = Pool::Spawn(Diamond::kPoolName, {4, 0.3f, 0}, Holdout::Quaternion::identity());
    Frames(1);
  }

  ProgressBar* bar = nullptr;
  Flintmarch::CharacterHealth* player = nullptr;
  Diamond* diamond = nullptr;
};

using Diamonds = testing::Types<PickableGreenDiamond, PickableRedDiamond>;
TYPED_TEST_SUITE(PickupTest, Diamonds);

TYPED_TEST(PickupTest, ActivationMakesTheColliderATrigger) {
  ASSERT_NE(this->diamond, nullptr);
  // The diamond's type depends on the template parameter, so this call needs the template keyword
  // and inherited members need this->.
  EXPECT_TRUE(this->diamond->template GetComponent<Holdout::Collider>()->isTrigger());
}

TYPED_TEST(PickupTest, PlayerWalkingInCollectsItAndFillsTheBarByOneStep) {
  this->player->transform().SetPosition({4, 0, 0});
  this->Frames(2);
  EXPECT_FALSE(this->diamond->gameObject().activeSelf()) << "back in its pool";
  EXPECT_FLOAT_EQ(this->bar->progressbar->value(), 10.0f);
  EXPECT_EQ(this->log.CountOf("Filling UPP"), 1u);

  // Both colours fill the same amount, and a collected diamond is collected once.
  this->Frames(5);
  // The player still stands at x = 4, so a second collection would show here as 20.
  EXPECT_FLOAT_EQ(this->bar->progressbar->value(), 10.0f);
}

TYPED_TEST(PickupTest, DiamondTouchedByAnEnemyStays) {
  GameObject& tpl = this->EnemyTemplate(false);
  EnemyHealthCustom& enemy = this->Enemy(tpl, {10, 0, 0});
  // The enemy gets one frame at x = 10, clear of the diamond, before it is moved onto it.
  this->Frames(1);
  enemy.transform().SetPosition({4, 0, 0});
  this->Frames(5);
  EXPECT_TRUE(this->diamond->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(this->bar->progressbar->value(), 0.0f);
  EXPECT_EQ(this->log.CountOf("Filling UPP"), 0u);
}

}  // namespace
}  // namespace Kestrivane
