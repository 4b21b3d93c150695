/*
 * Takes one object with a collider, health and an actor through damage, death and revival,
 * checking after each step that the actor's readings and the area searches agree with its health.
 */
#include <gtest/gtest.h>

#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/layers.h"
#include "engine/physics/capsule_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "toolkit/character_health.h"

namespace Flintmarch {
namespace {

// The actor hears its character's death through the health component's
// death-listener role and reads its health through the health role.
TEST(ActorHealth, DealingLethalDamageKillsTheActorAndResurrectionRevivesIt) {
  Holdout::World world;
  Holdout::GameObject& go = world.CreateGameObject("soldier");
  go.SetLayer(AI::Layers::LayerOf(AI::Layers::Character));
  go.AddComponent<Holdout::CapsuleCollider>();
  CharacterHealth& health = go.AddComponent<CharacterHealth>();
  health.MaxHealth = 200.0f;
  health.Health = 200.0f;
  AI::Actor& actor = go.AddComponent<AI::Actor>();
  AI::AIUtil& util = AI::AIUtil::Of(world);

  health.DamageMultiplier = 2.0f;
  // The multiplier doubles this to 50, so 200 - 50 = 150 remains, a fraction of 0.75.
  health.Deal(25.0f);
  EXPECT_FLOAT_EQ(actor.Health(), 150.0f);
  EXPECT_FLOAT_EQ(actor.HealthFraction(), 0.75f);
  EXPECT_EQ(util.FindActors({0, 0, 0}, 2), 1);

  // Far more than the 150 left; health stops at 0 and does not go negative. The dead actor stays
  // in the world, so only the search that includes the dead still counts it.
  health.Deal(1000.0f);
  EXPECT_FLOAT_EQ(actor.Health(), 0.0f);
  EXPECT_FALSE(actor.IsAlive());
  EXPECT_EQ(util.FindActors({0, 0, 0}, 2), 0);
  EXPECT_EQ(util.FindActorsIncludingDead({0, 0, 0}, 2), 1);

  health.Resurrect();
  EXPECT_TRUE(actor.IsAlive());
  EXPECT_FLOAT_EQ(actor.HealthFraction(), 1.0f);
  EXPECT_EQ(util.FindActors({0, 0, 0}, 2), 1);
}

}  // namespace
}  // namespace Flintmarch
