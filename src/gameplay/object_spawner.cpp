#include "gameplay/object_spawner.h"

#include "core/generic_pool_manager.h"
#include "core/world_teardown_hooks.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "gameplay/enemy_controller.h"
#include "gameplay/pickable_green_diamond.h"
#include "gameplay/pickable_red_diamond.h"

namespace Kestrivane {

using Holdout::Quaternion;
using Holdout::Vector3;

HOLDOUT_REGISTER_CLASS(ObjectSpawner, "ObjectSpawner", [](auto& c) {
  c.Field("objectToSpawn", &ObjectSpawner::objectToSpawn);
  c.Field("greenDiamonds", &ObjectSpawner::greenDiamonds);
  c.Field("redDiamonds", &ObjectSpawner::redDiamonds);
  c.Field("numberOfObjects", &ObjectSpawner::numberOfObjects, Holdout::IntRange{0, kMaxNumberOfObjects});
  c.Field("currentObjects", &ObjectSpawner::currentObjects);
  c.Field("spawnRadius", &ObjectSpawner::spawnRadius);
  c.Field("groundLayer", &ObjectSpawner::groundLayer);
  c.Method("CheckSpawn", &ObjectSpawner::CheckSpawn);
  c.Method("SpawnObjects", &ObjectSpawner::SpawnObjects);
})

namespace {
constexpr float kPoolDelay = 2.0f;          // [s] from enabling to the first enemies
constexpr int kEnemyPoolFactor = 2;         // enemy pool size per target enemy
constexpr int kDiamondPoolFactor = 5;       // diamond pool size per target enemy, each colour
constexpr int kAttemptsPerObject = 10;      // spawn tries per target enemy and call
constexpr float kMinSpawnDistance = 5.0f;   // [m] candidates this close to the spawner are refused
constexpr float kAboveGround = 0.1f;        // [m] enemies stand this far above the ray's hit
}  // namespace

void ObjectSpawner::Awake() {
  instance = this;
  // The handle is process-wide; it must not outlive the world it points into.
  WorldTeardownHooks::Watch(world(), &instance, [](Holdout::World& gone) {
    if (instance.untyped().world() == &gone) instance = nullptr;
  });
}

void ObjectSpawner::OnEnable() {
  GenericPoolManager<PickableGreenDiamond>::ClearAllPools();
  GenericPoolManager<PickableRedDiamond>::ClearAllPools();
  GenericPoolManager<EnemyController>::ClearAllPools();
  StartRoutine(SpawnAfterDelay());
}

Holdout::Routine ObjectSpawner::SpawnAfterDelay() {
  co_await Holdout::WaitForSeconds{kPoolDelay};
  // Enemies pass through one another: the crowd keeps them apart, and their
  // contacts with each other do nothing. Kept, a thousand enemies piled on the
  // player made hundreds of thousands of contact pairs, and memory grew with
  // every enemy that arrived.
  if (const Holdout::GameObject* enemy = objectToSpawn.Get())
    Holdout::Physics::IgnoreLayerCollision(world(), enemy->layer(), enemy->layer());
  GenericPoolManager<EnemyController>::CreatePool(objectToSpawn, EnemyController::kPoolName,
                                                  kEnemyPoolFactor * numberOfObjects, true);
  GenericPoolManager<PickableRedDiamond>::CreatePool(redDiamonds, PickableRedDiamond::kPoolName,
                                                     kDiamondPoolFactor * numberOfObjects, true);
  GenericPoolManager<PickableGreenDiamond>::CreatePool(greenDiamonds, PickableGreenDiamond::kPoolName,
                                                       kDiamondPoolFactor * numberOfObjects, true);
  SpawnObjects();
}

void ObjectSpawner::CheckSpawn() { SpawnObjects(); }

void ObjectSpawner::SpawnObjects() {
  // A local count: every spawned enemy also counts itself into
  // currentObjects when it is activated, so repeated calls converge.
  int n = currentObjects;
  const long long attempts = static_cast<long long>(kAttemptsPerObject) * numberOfObjects;
  if (n >= numberOfObjects || attempts < 1) return;
  const Vector3 centre = transform().position();
  Holdout::Random& random = world().random();
  for (long long attempt = 0; attempt < attempts && n < numberOfObjects; ++attempt) {
    // A point on a sphere: half of the candidates lie below the spawner.
    const Vector3 candidate = centre + random.onUnitSphere() * spawnRadius;
    if (!(Vector3::Distance(centre, candidate) > kMinSpawnDistance)) continue;
    Holdout::RaycastHit hit;
    if (!Holdout::Physics::Raycast(world(), candidate, Vector3::down(), hit, Holdout::Physics::Infinity, groundLayer))
      continue;
    GenericPoolManager<EnemyController>::Spawn(EnemyController::kPoolName, hit.point + Vector3::up() * kAboveGround,
                                               Quaternion::identity());
    ++n;
  }
}

}  // namespace Kestrivane
