/*
 * Loads a whole level from a JSON scene document and plays it through: enemies spawn, hurt the
 * player, one dies, and its diamond fills the upgrade bar. A second test puts a bad spawn target
 * into the same document and expects the load to fail. Loading goes in three steps, each needing
 * the one before: FromJson builds the scene, Register makes it known to the world, and
 * LoadSceneNow creates its objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/generic_pool_manager.h"
#include "engine/scene/scene_file.h"
#include "gameplay/enemies/gameplay_test_world.h"
#include "gameplay/object_spawner.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;
using testing_support::GameplayWorld;

// A level written as a scene document, the way a level file wires the
// enemies, the spawner, the diamonds and the upgrade bar: every field name
// below is one the components register.
const char* const kLevel = R"({
  "format": "holdout.scene/1", "name": "EnemyLevel",
  "objects": [
    {"id": "ground", "name": "Ground", "layer": 8, "position": [0, -0.1, 0], "components": [
      {"type": "BoxCollider", "fields": {"size": [60, 0.2, 60]}},
      {"type": "NavMeshSurface", "fields": {"layerMask": 256}}]},
    {"id": "player", "name": "Player", "tag": "Player", "position": [0, 0, 0], "components": [
      {"type": "CharacterController", "fields": {"center": [0, 0.9, 0], "radius": 0.4, "height": 1.8}},
      {"type": "CharacterHealth", "fields": {"Health": 100, "MaxHealth": 100}}]},
    {"id": "enemy", "name": "Enemy", "active": false, "layer": 9, "components": [
      {"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "radius": 0.4, "height": 1.8}},
      {"type": "Rigidbody", "fields": {"isKinematic": true}},
      {"type": "NavMeshAgent", "fields": {"speed": 3, "radius": 0.4}},
      {"type": "Animator", "fields": {"controller": "anim/enemy.anim.json"}},
      {"type": "EnemyController", "fields": {"chaseRange": 10, "attackRange": 1, "attackRate": 1,
                                             "animator": {"ref": "enemy", "component": "Animator"}}},
      {"type": "EnemyHealthCustom", "fields": {"maxHealth": 100,
                                               "damageParticle": {"ref": "enemyHit", "component": "ParticleSystem"},
                                               "deathParticle": {"ref": "enemyDeath", "component": "ParticleSystem"}}}],
     "children": [
       {"id": "enemyHit", "name": "Hit", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false, "loop": false}}]},
       {"id": "enemyDeath", "name": "Death", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false, "loop": false}}]}]},
    {"id": "green", "name": "GreenDiamond", "active": false, "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.3}}, {"type": "PickableGreenDiamond"}]},
    {"id": "red", "name": "RedDiamond", "active": false, "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.3}}, {"type": "PickableRedDiamond"}]},
    {"id": "spawner", "name": "Spawner", "position": [0, 1, 0], "components": [
      {"type": "ObjectSpawner", "fields": {"objectToSpawn": {"ref": "enemy"}, "greenDiamonds": {"ref": "green"},
                                           "redDiamonds": {"ref": "red"}, "numberOfObjects": 3,
                                           "spawnRadius": 8, "groundLayer": 256}}]},
    {"id": "bar", "name": "UpgradeBar", "components": [
      {"type": "Slider"},
      {"type": "ProgressBar", "fields": {"startingMaxFill": 100, "maxFillMultiplier": 2}}]}
  ]})";

TEST(LevelDocumentTest, EnemiesFromALevelFileSpawnChaseHurtDieAndDropADiamondThePlayerCollects) {
  // Used as a plain object here, not as a fixture base. It supplies the world, the log and the
  // enemy's animation controller, while the objects come from the document.
  GameplayWorld level;
  std::string error;
  auto scene = Holdout::SceneFile::FromJson(nlohmann::json::parse(kLevel), "enemy_level", error);
  ASSERT_TRUE(scene) << error;
  scene->Register(level.world);
  // The scene is loaded by the "name" inside the document, EnemyLevel, not by the "enemy_level"
  // passed to FromJson.
  ASSERT_TRUE(level.world.LoadSceneNow("EnemyLevel", error)) << error;

  // 106 frames, 2.12 s, which passes the 2 s the spawner waits before it builds its pools.
  level.Seconds(2.1f);
  ObjectSpawner* spawner = ObjectSpawner::instance.Get();
  ASSERT_NE(spawner, nullptr);
  EXPECT_EQ(spawner->currentObjects, 3);

  // Within 8 m of the player, the enemies close in and hurt it by contact.
  auto* health = level.world.FindWithTag("Player")->GetComponent<Flintmarch::CharacterHealth>();
  // Enemies spawn at most 8 m away, inside their chase range of 10. At a speed of 3 the farthest
  // needs a little under 3 s, so 6 s leaves time for contact.
  level.Seconds(6.0f);
  EXPECT_LT(health->Health, 100.0f);

  // The player's gun kills one; a second later a diamond lies where it fell.
  EnemyHealthCustom* victim = nullptr;
  // The loop does not stop at the first match, so the victim is the last active enemy in the pool.
  // It stays null if none is active.
  for (const auto& e : GenericPoolManager<EnemyController>::Pools()[0].instances)
    if (e->gameObject().activeSelf()) victim = e->GetComponent<EnemyHealthCustom>();
  ASSERT_NE(victim, nullptr);
  victim->TakeDamage(1000);
  // No frame has run since the hit, so this is still the spot where the enemy died.
  const Holdout::Vector3 fell = victim->transform().position();
  // The player steps back out of reach of the body.
  GameObject& playerObject = *level.world.FindWithTag("Player");
  // The enemies have closed in on the player, so a diamond dropped at the body could be collected
  // at once. Moving away keeps the bar at 0 until the test walks the player back.
  playerObject.transform().SetPosition({20, 0, 20});
  level.Seconds(1.1f);
  EXPECT_FALSE(victim->gameObject().activeSelf());
  // The dead enemy was counted out, 3 to 2, and its replacement brought the count back to 3.
  EXPECT_EQ(spawner->currentObjects, 3);

  auto* bar = level.world.Find("UpgradeBar")->GetComponent<ProgressBar>();
  EXPECT_FLOAT_EQ(bar->progressbar->value(), 0.0f);
  // Only x and z come from the fall position; y stays 0 to keep the player's feet on the floor.
  playerObject.transform().SetPosition({fell.x, 0, fell.z});
  level.Frames(2);
  // One diamond adds 10 to a bar that starts with a maximum of 100. The single log line below
  // shows that it was collected once, although two frames ran.
  EXPECT_FLOAT_EQ(bar->progressbar->value(), 10.0f);
  EXPECT_EQ(level.log.CountOf("Filling UPP"), 1u);
  EXPECT_EQ(level.log.CountLevel(LogLevel::Error), 0u);
}

TEST(LevelDocumentTest, ASpawnerTargetBeyondTheLimitRejectsTheLevel) {
  // The limit itself is allowed, so 10001 is the first value too high and -1 the first too low.
  // Two billion still fits a 32-bit integer, so it has to be refused by the range and not by
  // overflow.
  for (const long long target : {-1LL, ObjectSpawner::kMaxNumberOfObjects + 1LL, 2000000000LL}) {
    nlohmann::json doc = nlohmann::json::parse(kLevel);
    // ObjectSpawner must stay the first component of the "spawner" object, because the field is
    // reached by index 0.
    for (auto& object : doc["objects"])
      if (object["id"] == "spawner") object["components"][0]["fields"]["numberOfObjects"] = target;
    GameplayWorld level;
    std::string error;
    auto scene = Holdout::SceneFile::FromJson(doc, "enemy_level", error);
    // A bad target does not stop the document from being read; the range is checked when the scene
    // is loaded.
    ASSERT_TRUE(scene) << error;
    scene->Register(level.world);
    EXPECT_FALSE(level.world.LoadSceneNow("EnemyLevel", error)) << target;
    EXPECT_NE(error.find("numberOfObjects: expected an integer from 0 to 10000"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace Kestrivane
