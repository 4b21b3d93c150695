#pragma once
// A small level for the enemy and pickup tests: flat ground on its own
// layer, a player, an enemy template, diamond templates and a HUD bar. Frames
// last 0.02 s, one physics step each, so contact damage counts one per frame.
#include <memory>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/app/log.h"
#include "engine/effects/particle_system.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "gameplay/enemy_controller.h"
#include "gameplay/enemy_health_custom.h"
#include "gameplay/object_spawner.h"
#include "gameplay/pickable_green_diamond.h"
#include "gameplay/pickable_red_diamond.h"
#include "gameplay/progress_bar.h"
#include "toolkit/character_health.h"

namespace Kestrivane::testing_support {

inline constexpr float kFrame = 0.02f;
inline constexpr int kGroundLayer = 8;
inline constexpr int kEnemyLayer = 9;
inline constexpr std::int32_t kGroundMask = 1 << kGroundLayer;
inline constexpr std::int32_t kEnemyMask = 1 << kEnemyLayer;
inline constexpr const char* kEnemyController = "anim/enemy.anim.json";

class GameplayWorld {
 public:
  GameplayWorld() {
    std::string error;
    auto controller =
        Holdout::LoadAnimatorControllerFile(std::string(HOLDOUT_SOURCE_DIR) + "/data/" + kEnemyController, error);
    if (controller) world.System<Holdout::AnimationSystem>().AddController(kEnemyController, controller);
    loadError = error;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Whole frames covering `seconds` of game time (and a frame to spare for
  // waits that end on the boundary).
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f) + 1); }

  // A 60 m square floor whose top lies at height `top`.
  Holdout::GameObject& Ground(float top = 0.0f) {
    Holdout::GameObject& go = world.CreateGameObject("ground");
    go.SetLayer(kGroundLayer);
    go.transform().SetPosition({0, top - 0.1f, 0});
    go.AddComponent<Holdout::BoxCollider>().SetSize({60, 0.2f, 60});
    return go;
  }

  // The object tagged "Player": a character mover with a health component.
  Flintmarch::CharacterHealth& Player(Holdout::Vector3 at) {
    Holdout::GameObject& go = world.CreateGameObject("player");
    go.SetActive(false);
    go.SetTag("Player");
    go.transform().SetPosition(at);
    Holdout::CharacterController& mover = go.AddComponent<Holdout::CharacterController>();
    mover.SetRadius(0.4f);
    mover.SetHeight(1.8f);
    mover.SetCenter({0, 0.9f, 0});
    Flintmarch::CharacterHealth& health = go.AddComponent<Flintmarch::CharacterHealth>();
    go.SetActive(true);
    return health;
  }

  // The enemy template, stored inactive as pooled templates are.
  Holdout::GameObject& EnemyTemplate(bool withAgent = true, float maxHealth = 100.0f) {
    Holdout::GameObject& go = world.CreateGameObject("enemy");
    go.SetActive(false);
    go.SetLayer(kEnemyLayer);
    Holdout::CapsuleCollider& body = go.AddComponent<Holdout::CapsuleCollider>();
    body.SetRadius(0.4f);
    body.SetHeight(1.8f);
    body.SetCenter({0, 0.9f, 0});
    go.AddComponent<Holdout::Rigidbody>().isKinematic = true;
    if (withAgent) go.AddComponent<Holdout::NavMeshAgent>();
    Holdout::Animator& animator = go.AddComponent<Holdout::Animator>();
    animator.controller = kEnemyController;
    EnemyController& controller = go.AddComponent<EnemyController>();
    controller.animator = &animator;
    EnemyHealthCustom& health = go.AddComponent<EnemyHealthCustom>();
    health.maxHealth = maxHealth;
    health.damageParticle = &Effect(go, "hit");
    health.deathParticle = &Effect(go, "death");
    return go;
  }

  // An enemy standing in the level on its own, outside any pool.
  EnemyHealthCustom& Enemy(Holdout::GameObject& tpl, Holdout::Vector3 at) {
    Holdout::GameObject& go = world.Instantiate(tpl, at, Holdout::Quaternion::identity());
    go.SetActive(true);
    return *go.GetComponent<EnemyHealthCustom>();
  }

  template <class Diamond>
  Holdout::GameObject& DiamondTemplate(const std::string& name) {
    Holdout::GameObject& go = world.CreateGameObject(name);
    go.SetActive(false);
    go.AddComponent<Holdout::SphereCollider>().SetRadius(0.3f);
    go.AddComponent<Diamond>();
    return go;
  }

  // The level's spawner, wired to the templates; `numberOfObjects` and
  // `spawnRadius` as given, enabled at once.
  ObjectSpawner& Spawner(Holdout::Vector3 at, int numberOfObjects, float spawnRadius,
                         Holdout::GameObject* enemy, Holdout::GameObject* green, Holdout::GameObject* red) {
    Holdout::GameObject& go = world.CreateGameObject("spawner");
    go.SetActive(false);
    go.transform().SetPosition(at);
    ObjectSpawner& spawner = go.AddComponent<ObjectSpawner>();
    spawner.objectToSpawn = enemy;
    spawner.greenDiamonds = green;
    spawner.redDiamonds = red;
    spawner.numberOfObjects = numberOfObjects;
    spawner.spawnRadius = spawnRadius;
    spawner.groundLayer = kGroundMask;
    go.SetActive(true);
    return spawner;
  }

  // The HUD's upgrade bar: maximum 100, doubling.
  ProgressBar& Bar() {
    Holdout::GameObject& go = world.CreateGameObject("bar");
    go.SetActive(false);
    go.AddComponent<Holdout::Slider>();
    ProgressBar& bar = go.AddComponent<ProgressBar>();
    bar.startingMaxFill = 100;
    bar.maxFillMultiplier = 2;
    go.SetActive(true);
    return bar;
  }

  Holdout::World world;
  Holdout::LogCapture log;
  std::string loadError;

 private:
  Holdout::ParticleSystem& Effect(Holdout::GameObject& owner, const std::string& name) {
    Holdout::GameObject& go = world.CreateGameObject(name);
    go.transform().SetParent(&owner.transform(), false);
    Holdout::ParticleSystem& effect = go.AddComponent<Holdout::ParticleSystem>();
    effect.playOnAwake = false;
    effect.loop = false;
    effect.duration = 0.5f;
    return effect;
  }
};

}  // namespace Kestrivane::testing_support
