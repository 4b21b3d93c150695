// One frame of the Gameplay level with 10, 100 and 1,000 live enemies chasing
// the soldier (who stands his ground and takes no damage, so the count stays
// put), and a whole headless session of the autopilot: splash, menu and three
// minutes in the level with the level's own ten enemies. Counters: live
// enemies and the speed-up over real time (simulated seconds per real second).
#include <benchmark/benchmark.h>

#include <string>

#include "gameplay/autopilot.h"
#include "gameplay/object_spawner.h"
#include "level_setup.h"
#include "toolkit/character_health.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

using bench_support::LiveEnemies;
using bench_support::LoadLevel;
using bench_support::LoadScenes;

void BM_LevelFrame(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  Holdout::World world;
  world.random().InitState(1);
  std::string error;
  if (!LoadLevel(world, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Kestrivane::ObjectSpawner* spawner = Kestrivane::ObjectSpawner::instance.Get();
  spawner->numberOfObjects = enemies;
  world.FindWithTag("Player")->GetComponent<Flintmarch::CharacterHealth>()->DamageMultiplier = 0.0f;
  // Pools built, enemies placed, agents switched on and the pack on its way.
  for (int i = 0; i < static_cast<int>(6.0f / kFrame); ++i) world.Step(kFrame);

  for (auto _ : state) world.Step(kFrame);
  state.counters["live_enemies"] = LiveEnemies();
  state.counters["speed_up"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WholeSession(benchmark::State& state) {
  double simulated = 0.0;
  for (auto _ : state) {
    Holdout::World world;
    world.random().InitState(1);
    std::string error;
    Holdout::GameObject& seat = world.CreateGameObject("Autopilot");
    world.DontDestroyOnLoad(seat);
    seat.AddComponent<Kestrivane::Autopilot>();
    if (!LoadScenes(world, error) || !world.LoadSceneNow("Splash", error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    double inLevel = 0.0;
    while (inLevel < 180.0) {
      world.Step(kFrame);
      if (world.activeSceneName() == "Gameplay") inLevel += kFrame;
    }
    simulated += world.time().unscaledTime;
  }
  state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["speed_up"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeSession)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
