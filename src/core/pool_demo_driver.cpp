/*
 * Exercises the enemy pools on a timer: each update first returns enemies whose lifetime has run
 * out, then makes at most one spawn attempt. The three kinds and the spawn points rotate on a
 * shared turn counter. The list of handed-out enemies links the two halves: spawning appends an
 * enemy with its start time, and expiry removes it.
 */
#include "core/pool_demo_driver.h"

#include <algorithm>
#include <string>

#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(PoolDemoDriver, "PoolDemoDriver", [](auto& c) {
  c.Field("manager", &PoolDemoDriver::manager);
  c.Field("spawnPoints", &PoolDemoDriver::spawnPoints);
  c.Field("interval", &PoolDemoDriver::interval);
  c.Field("lifetime", &PoolDemoDriver::lifetime);
})

namespace {
// Active enemies of one kind, in pool order.
template <class T>
std::vector<Holdout::ObjectRef> ActiveOf(Holdout::World& world) {
  std::vector<Holdout::ObjectRef> out;
  for (T* e : world.FindObjectsOfType<T>()) out.emplace_back(e);
  return out;
}
}  // namespace

void PoolDemoDriver::Start() { nextSpawn_ = world().time().time; }

void PoolDemoDriver::Update() {
  // Returning first lets an instance freed in this frame be spawned again in the same frame.
  ReturnExpired();
  // The small tolerance lets a frame that falls a rounding error short of the due time still
  // spawn.
  if (world().time().time + 1e-9 >= nextSpawn_) {
    SpawnNext();
    // Counts on from the due time, not the current time, so late frames do not make the schedule
    // drift; a zero or negative interval becomes one second.
    nextSpawn_ += interval > 0.0f ? interval : 1.0f;
  }
}

void PoolDemoDriver::SpawnNext() {
  TestPoolManager* m = manager.Get();
  if (!m || spawnPoints.empty()) return;
  // With two points, turn 3 spawns kind 0 again, but at point 1.
  const Holdout::Ref<Holdout::Transform> at = spawnPoints[static_cast<std::size_t>(turn_) % spawnPoints.size()];
  const int kind = turn_ % 3;
  ++turn_;
  std::vector<Holdout::ObjectRef> before = kind == 0   ? ActiveOf<Enemy>(world())
                                           : kind == 1 ? ActiveOf<EnemyEG2>(world())
                                                       : ActiveOf<EnemyEG3>(world());
  if (kind == 0) m->SpawnEnemy(at);
  if (kind == 1) m->SpawnEnemyEG2(at);
  if (kind == 2) m->SpawnEnemyEG3(at);
  const std::vector<Holdout::ObjectRef> after = kind == 0   ? ActiveOf<Enemy>(world())
                                                : kind == 1 ? ActiveOf<EnemyEG2>(world())
                                                            : ActiveOf<EnemyEG3>(world());
  // The harness does not hand back what it spawned: the new one is the enemy
  // that is active now and was not before.
  for (const Holdout::ObjectRef& e : after)
    if (std::find(before.begin(), before.end(), e) == before.end()) {
      out_.push_back({e, world().time().time});
      ++spawned;
      Holdout::Log::Info("PoolDemo: spawned " + e.Get()->GetClassInfo().name + " at " + at->GetName());
    }
}

void PoolDemoDriver::ReturnExpired() {
  TestPoolManager* m = manager.Get();
  if (!m) return;
  const double now = world().time().time;
  std::erase_if(out_, [&](const Out& o) {
    Holdout::Object* e = o.enemy.Get();
    // A destroyed enemy leaves the list without counting as despawned.
    if (!e) return true;
    if (now - o.since < lifetime) return false;
    if (auto* a = dynamic_cast<Enemy*>(e)) m->DespawnEnemy(a);
    if (auto* b = dynamic_cast<EnemyEG2*>(e)) m->DespawnEnemyEG2(b);
    if (auto* c = dynamic_cast<EnemyEG3*>(e)) m->DespawnEnemyEG3(c);
    ++despawned;
    Holdout::Log::Info("PoolDemo: returned " + e->GetClassInfo().name + " to its pool");
    return true;
  });
}

}  // namespace Kestrivane
