/*
 * Checks contact damage by placing an enemy against the player or away from it by hand and then
 * stepping the world. Each step of contact takes attackRate from the player's health, not scaled
 * by time. When contact ends IsTakingDamage goes false, and the player then loses no health until
 * a new contact sets it again.
 */
#include <gtest/gtest.h>

#include "gameplay/enemies/gameplay_test_world.h"

namespace Kestrivane {
namespace {

using Holdout::Vector3;
using testing_support::GameplayWorld;

// An enemy without an agent standing against the player: contact alone.
class EnemyContactTest : public testing::Test, protected GameplayWorld {
 protected:
  void SetUp() override {
    player = &Player({0, 0, 0});
    enemy = &Enemy(EnemyTemplate(false), {5, 0, 0});
    controller = enemy->GetComponent<EnemyController>();
    Frames(1);
  }
  void Touch() { enemy->transform().SetPosition({0.7f, 0, 0}); }
  void Part() { enemy->transform().SetPosition({5, 0, 0}); }

  Flintmarch::CharacterHealth* player = nullptr;
  EnemyHealthCustom* enemy = nullptr;
  EnemyController* controller = nullptr;
};

TEST_F(EnemyContactTest, EveryPhysicsStepOfContactDealsTheAttackRate) {
  struct Case {
    float attackRate;
    int steps;
  };
  for (const Case& c : {Case{1, 10}, Case{2.5f, 4}, Case{0.5f, 1}}) {
    SCOPED_TRACE(testing::Message() << "attackRate " << c.attackRate);
    // The same player serves all cases, so health is refilled each time. The cases leave 90, 90
    // and 99.5.
    player->Health = 100;
    controller->attackRate = c.attackRate;
    Touch();
    Frames(c.steps);
    EXPECT_FLOAT_EQ(player->Health, 100 - c.attackRate * static_cast<float>(c.steps));
    EXPECT_TRUE(player->IsTakingDamage);
    // Ends the contact and lets a frame see it, so the next case begins with a fresh one.
    Part();
    Frames(1);
  }
}

TEST_F(EnemyContactTest, EndOfContactStopsThePlayerTakingAnyDamageUntilTheNextContact) {
  Touch();
  Frames(3);
  EXPECT_FLOAT_EQ(player->Health, 97.0f);
  Part();
  Frames(2);
  EXPECT_FALSE(player->IsTakingDamage);
  EXPECT_FLOAT_EQ(player->Health, 97.0f);
  player->Deal(50);
  EXPECT_FLOAT_EQ(player->Health, 97.0f) << "every damage source is ignored after a contact ends";

  Touch();
  Frames(1);
  EXPECT_TRUE(player->IsTakingDamage);
  EXPECT_FLOAT_EQ(player->Health, 96.0f);
}

TEST_F(EnemyContactTest, DeathEndsTheContactAndTheDamage) {
  Touch();
  Frames(2);
  EXPECT_FLOAT_EQ(player->Health, 98.0f);
  // The enemy is not moved away, so only its death can end the contact.
  enemy->TakeDamage(1000);
  Frames(5);
  EXPECT_FLOAT_EQ(player->Health, 98.0f);
  EXPECT_FALSE(player->IsTakingDamage);
}

TEST_F(EnemyContactTest, ContactWithSomethingWithoutHealthDoesNothing) {
  Holdout::GameObject& crate = world.CreateGameObject("crate");
  // Beside the enemy at x 5 and far from the player, so the enemy touches only the crate.
  crate.transform().SetPosition({5, 0.5f, 0.6f});
  crate.AddComponent<Holdout::BoxCollider>();
  Frames(3);
  EXPECT_FLOAT_EQ(player->Health, 100.0f);
  // Still true, because ending a contact with the player is what clears it.
  EXPECT_TRUE(player->IsTakingDamage);
}

}  // namespace
}  // namespace Kestrivane
