/*
 * Forwards each spawn and despawn request to the generic pool manager of the enemy's class,
 * together with a fixed pool name. The spawn methods share one template that reads the placement;
 * the despawn methods pass on the pointer behind the handle. The methods are registered by name,
 * so they can be called without knowing this type.
 */
#include "core/test_pool_manager.h"

#include "core/generic_pool_manager.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(TestPoolManager, "TestPoolManager", [](auto& c) {
  c.Field("enemyPoolData", &TestPoolManager::enemyPoolData);
  c.Method("SpawnEnemy", &TestPoolManager::SpawnEnemy);
  c.Method("SpawnEnemyEG2", &TestPoolManager::SpawnEnemyEG2);
  c.Method("SpawnEnemyEG3", &TestPoolManager::SpawnEnemyEG3);
  c.Method("DespawnEnemy", &TestPoolManager::DespawnEnemy);
  c.Method("DespawnEnemyEG2", &TestPoolManager::DespawnEnemyEG2);
  c.Method("DespawnEnemyEG3", &TestPoolManager::DespawnEnemyEG3);
})

namespace {
// E picks the pool manager and scriptName the pool, so a caller must keep the two in step.
template <class E>
void SpawnAt(const Holdout::Ref<Holdout::Transform>& place, const char* scriptName) {
  if (const Holdout::Transform* t = place.Get())
    GenericPoolManager<E>::Spawn(scriptName, t->position(), t->rotation());
}
}  // namespace

void TestPoolManager::SpawnEnemy(Holdout::Ref<Holdout::Transform> spawnPosition) {
  SpawnAt<Enemy>(spawnPosition, "Enemy");
}
void TestPoolManager::SpawnEnemyEG2(Holdout::Ref<Holdout::Transform> spawnPosition) {
  SpawnAt<EnemyEG2>(spawnPosition, "EnemyEG2");
}
void TestPoolManager::SpawnEnemyEG3(Holdout::Ref<Holdout::Transform> spawnPosition) {
  SpawnAt<EnemyEG3>(spawnPosition, "EnemyEG3");
}

// Uses the class and name that SpawnEnemy uses, so both refer to one pool.
void TestPoolManager::DespawnEnemy(Holdout::Ref<Enemy> enemy) { GenericPoolManager<Enemy>::Despawn(enemy.Get(), "Enemy"); }
void TestPoolManager::DespawnEnemyEG2(Holdout::Ref<EnemyEG2> enemy2) {
  GenericPoolManager<EnemyEG2>::Despawn(enemy2.Get(), "EnemyEG2");
}
void TestPoolManager::DespawnEnemyEG3(Holdout::Ref<EnemyEG3> enemy) {
  GenericPoolManager<EnemyEG3>::Despawn(enemy.Get(), "EnemyEG3");
}

}  // namespace Kestrivane
