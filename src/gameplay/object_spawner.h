#pragma once
// The enemy spawner of a level. Enabling it rebuilds the pools of enemies and
// of both diamonds and, after 2 s, scatters enemies on the ground around
// itself until numberOfObjects are alive; every removed body tops the level
// up again.
#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"

namespace Kestrivane {

class ObjectSpawner : public Holdout::Behaviour {
  HOLDOUT_CLASS(ObjectSpawner, Holdout::Behaviour)
 public:
  // The spawner of the current level: the last one to wake. Reads null once
  // that spawner (or its world) is gone.
  inline static thread_local Holdout::Ref<ObjectSpawner> instance;

  // The enemy template: carries EnemyController and EnemyHealthCustom and is
  // stored inactive, so that building the pool counts no enemy.
  Holdout::Ref<Holdout::GameObject> objectToSpawn;
  Holdout::Ref<Holdout::GameObject> greenDiamonds;  // templates of the diamonds
  Holdout::Ref<Holdout::GameObject> redDiamonds;
  // Most enemies a level may keep alive; the spawner's pools hold up to five
  // times as many objects.
  static constexpr int kMaxNumberOfObjects = 10000;
  int numberOfObjects = 10;  // target number of live enemies, 0 to kMaxNumberOfObjects
  // Live enemies: each enemy counts itself in when it is activated and out
  // when its body is removed.
  int currentObjects = 0;
  // [m] distance of candidate spawn points; must exceed 5, the minimum
  // distance a candidate must keep from the spawner.
  float spawnRadius = 5.0f;
  std::int32_t groundLayer = 0;  // layer mask the spawn rays may hit

  void Awake() override;
  // Drops the previous pools (their objects stay in the scene) and starts
  // SpawnAfterDelay.
  void OnEnable() override;

  // Waits 2 s, makes the enemies' layer ignore itself, builds the three
  // pools, fills the level.
  Holdout::Routine SpawnAfterDelay();
  void CheckSpawn();
  // Spawns enemies at random points on the ground around the spawner until
  // the live count reaches the target, in at most 10 × numberOfObjects tries.
  void SpawnObjects();
};

}  // namespace Kestrivane
