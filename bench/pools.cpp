// Spawn/Despawn of a pool of 1,000: the best case (the first instance is
// free), the worst case (only the last one is), and a whole round of taking
// every instance and returning it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/generic_pool_manager.h"

namespace {

class BenchPooled : public Holdout::Behaviour {
  HOLDOUT_CLASS(BenchPooled, Holdout::Behaviour)
 public:
  void Update() override { ++frames; }
  int frames = 0;
};

HOLDOUT_REGISTER_CLASS(BenchPooled, "BenchPooled", nullptr)

using Pool = Kestrivane::GenericPoolManager<BenchPooled>;
constexpr int kPoolSize = 1000;
const std::string kName = "BenchPooled";

struct PoolFixture {
  Holdout::World world;
  PoolFixture() {
    Holdout::GameObject& tpl = world.CreateGameObject("template");
    tpl.SetActive(false);
    tpl.AddComponent<BenchPooled>();
    Pool::CreatePool(&tpl, kName, kPoolSize, true);
  }
};

void BM_SpawnDespawnFirstFree(benchmark::State& state) {
  PoolFixture f;
  for (auto _ : state) {
    BenchPooled* p = Pool::Spawn(kName, {1, 0, 1}, Holdout::Quaternion());
    Pool::Despawn(p, kName);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpawnDespawnFirstFree);

void BM_SpawnDespawnLastFree(benchmark::State& state) {
  PoolFixture f;
  for (int i = 0; i < kPoolSize - 1; ++i) Pool::Spawn(kName, {}, Holdout::Quaternion());
  for (auto _ : state) {
    BenchPooled* p = Pool::Spawn(kName, {1, 0, 1}, Holdout::Quaternion());
    Pool::Despawn(p, kName);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpawnDespawnLastFree);

// Takes all 1,000 in order, then returns them; items are spawn+despawn pairs.
void BM_SpawnAllThenDespawnAll(benchmark::State& state) {
  PoolFixture f;
  std::vector<BenchPooled*> taken(kPoolSize);
  for (auto _ : state) {
    for (int i = 0; i < kPoolSize; ++i) taken[i] = Pool::Spawn(kName, {1, 0, 1}, Holdout::Quaternion());
    for (BenchPooled* p : taken) Pool::Despawn(p, kName);
    benchmark::DoNotOptimize(taken.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoolSize);
}
BENCHMARK(BM_SpawnAllThenDespawnAll);

}  // namespace
