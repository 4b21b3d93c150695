#pragma once
// Test harness for the pools, driven by test buttons: spawns and returns the
// three test enemy kinds from the pools "Enemy", "EnemyEG2" and "EnemyEG3".
#include <memory>

#include "core/enemy.h"
#include "core/enemy_eg2.h"
#include "core/enemy_eg3.h"
#include "core/object_pool_data.h"
#include "engine/scene/transform.h"

namespace Kestrivane {

class TestPoolManager : public Holdout::Behaviour {
  HOLDOUT_CLASS(TestPoolManager, Holdout::Behaviour)
 public:
  // Kept for the scene's wiring; the operations below do not read it.
  std::shared_ptr<ObjectPoolData> enemyPoolData;

  // Spawn at the placed object's position and rotation; the result is not
  // kept. A missing placement spawns nothing.
  void SpawnEnemy(Holdout::Ref<Holdout::Transform> spawnPosition);
  void SpawnEnemyEG2(Holdout::Ref<Holdout::Transform> spawnPosition);
  void SpawnEnemyEG3(Holdout::Ref<Holdout::Transform> spawnPosition);

  void DespawnEnemy(Holdout::Ref<Enemy> enemy);
  void DespawnEnemyEG2(Holdout::Ref<EnemyEG2> enemy2);
  void DespawnEnemyEG3(Holdout::Ref<EnemyEG3> enemy);
};

}  // namespace Kestrivane
