/*
 * Checks that shots, explosions, footsteps and deaths show their effects at the right places. Each
 * effect component is pointed at one of two inactive template objects, and the world's EffectPools
 * holds the active copies made from each template. The tests trigger an event and then read the
 * positions of those copies through Shown. The templates are reused for different effects, so what
 * flash and hit mean depends on the test.
 */
#include <gtest/gtest.h>

#include "ai/spatial/base_effects.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"
#include "toolkit/base_gun.h"
#include "toolkit/character_effects.h"
#include "toolkit/character_health.h"
#include "toolkit/grenade.h"
#include "toolkit/weapon_effects.h"

namespace Flintmarch {
namespace {

using Holdout::GameObject;
using Holdout::Vector3;

constexpr float kFrame = 1.0f / 64.0f;

// Weapons and a character whose effects come from the world's pools.
struct EffectsWorld : testing::Test {
  // Must stay declared before the two templates, since their initialisers create objects in this
  // world.
  Holdout::World world;
  GameObject& flash = Template("flash");
  GameObject& hit = Template("hit");

  GameObject& Template(const char* name) {
    GameObject& go = world.CreateGameObject(name);
    go.SetActive(false);
    return go;
  }
  // Positions of the active copies of one template. A template that has no pool yet gives an empty
  // list, the same as one with nothing showing.
  std::vector<Vector3> Shown(const GameObject& prefab) {
    std::vector<Vector3> out;
    if (auto* pool = world.System<AI::EffectPools>().Find(prefab))
      for (const auto& i : pool->Active) out.push_back(i.Object->transform().position());
    return out;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
};

TEST_F(EffectsWorld, AShotFlashesAtTheMuzzleAndHitsWhereTheBulletStops) {
  GameObject& weapon = world.CreateGameObject("gun");
  weapon.transform().SetPosition({0, 1, 0});
  BaseGun& gun = weapon.AddComponent<BaseGun>();
  GunEffects& effects = weapon.AddComponent<GunEffects>();
  effects.Flash = &flash;
  effects.Hit = &hit;
  GameObject& wall = world.CreateGameObject("wall");
  // The wall is 1 deep, so centring it at 5.5 puts its near face at z = 5, where the hit is
  // expected.
  wall.transform().SetPosition({0, 1, 5.5f});
  wall.AddComponent<Holdout::BoxCollider>().SetSize({4, 4, 1});
  Holdout::Physics::SyncTransforms(world);
  Frames(1);
  ASSERT_TRUE(gun.Fire());
  ASSERT_EQ(Shown(flash).size(), 1u);
  EXPECT_EQ(Shown(flash)[0], Vector3(0, 1, 0));
  ASSERT_EQ(Shown(hit).size(), 1u);
  EXPECT_NEAR(Shown(hit)[0].z, 5.0f, 1e-3f);

  Frames(8);
  wall.SetActive(false);
  Holdout::Physics::SyncTransforms(world);
  ASSERT_TRUE(gun.Fire());
  // The first flash is still active after 8 frames (0.125 s), so the second one makes two.
  EXPECT_EQ(Shown(flash).size(), 2u);
  EXPECT_EQ(Shown(hit).size(), 1u) << "a bullet that hits nothing leaves no hit";
}

TEST_F(EffectsWorld, AGrenadeExplodesInTheExplosionEffect) {
  GameObject& go = world.CreateGameObject("grenade");
  go.transform().SetPosition({2, 0.5f, 2});
  go.AddComponent<Holdout::SphereCollider>().SetRadius(0.1f);
  Grenade& grenade = go.AddComponent<Grenade>();
  go.AddComponent<GrenadeEffects>().Explosion = &flash;
  // Called directly, so no throw or fuse is involved and the effect must appear at once.
  grenade.Explode();
  ASSERT_EQ(Shown(flash).size(), 1u);
  EXPECT_EQ(Shown(flash)[0], Vector3(2, 0.5f, 2));
}

TEST_F(EffectsWorld, ACharacterLeavesFootstepsAsItWalksAndItsDeathWhereItFalls) {
  GameObject& body = world.CreateGameObject("soldier");
  CharacterHealth& health = body.AddComponent<CharacterHealth>();
  CharacterEffects& effects = body.AddComponent<CharacterEffects>();
  effects.Footstep = &flash;
  effects.Death = &hit;
  // Walking 2.5 m at one step per metre gives two footsteps, and the last 0.5 m is too short for a
  // third.
  effects.StepDistance = 1.0f;
  Frames(1);
  for (int i = 1; i <= 25; ++i) {  // 2.5 m along x, 0.1 m a frame
    body.transform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
    Frames(1);
  }
  EXPECT_EQ(Shown(flash).size(), 2u);
  // Only the height changes here. The 3 m climb would be worth three steps if distance were
  // measured in all directions.
  body.transform().SetPosition({2.5f, 3, 0});
  Frames(1);
  EXPECT_EQ(Shown(flash).size(), 2u) << "rising makes no step";

  health.Deal(health.MaxHealth);
  // The death effect shows without another frame being stepped.
  ASSERT_EQ(Shown(hit).size(), 1u);
  EXPECT_EQ(Shown(hit)[0], Vector3(2.5f, 3, 0));
}

}  // namespace
}  // namespace Flintmarch
