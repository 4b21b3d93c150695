#pragma once
// Drives the pool test harness the way a tester pressing its buttons would:
// every `interval` seconds it spawns the next of the three test enemy kinds
// at the next spawn point, and it returns each enemy to its pool once it has
// been out for `lifetime` seconds. The pools demo scene runs on it.
#include <vector>

#include "core/test_pool_manager.h"

namespace Kestrivane {

class PoolDemoDriver : public Holdout::Behaviour {
  HOLDOUT_CLASS(PoolDemoDriver, Holdout::Behaviour)
 public:
  Holdout::Ref<TestPoolManager> manager;
  std::vector<Holdout::Ref<Holdout::Transform>> spawnPoints;
  float interval = 0.5f;  // seconds between spawns
  float lifetime = 1.2f;  // seconds an enemy stays out

  int spawned = 0;
  int despawned = 0;

  void Start() override;
  void Update() override;

 private:
  struct Out {
    Holdout::ObjectRef enemy;
    double since;
  };
  void SpawnNext();
  void ReturnExpired();

  double nextSpawn_ = 0.0;
  int turn_ = 0;
  std::vector<Out> out_;
};

}  // namespace Kestrivane
