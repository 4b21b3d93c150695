// One frame of the Gameplay level with 10, 100 and 1,000 live enemies chasing
// the soldier (who stands his ground and takes no damage, so the count stays
// put), and a whole headless session of the autopilot: splash, menu and three
// minutes in the level with the level's own ten enemies. Counters: live
// enemies and the speed-up over real time (simulated seconds per real second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/generic_pool_manager.h"
#include "engine/app/log.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "gameplay/autopilot.h"
#include "gameplay/enemy_controller.h"
#include "gameplay/object_spawner.h"
#include "toolkit/character_health.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::string DataFolder() {
  if (const char* env = std::getenv("HOLDOUT_DATA"); env && *env) return env;
  if (std::filesystem::is_directory("data/scenes")) return "data";
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data").string();
}

bool LoadScenes(Holdout::World& world, std::string& error) {
  Holdout::SetDataRoot(DataFolder());
  Holdout::RegisterSceneFolder(world, Holdout::DataRoot() + "/scenes", error);
  return error.empty();
}

int LiveEnemies() {
  int n = 0;
  for (const auto& entry : Kestrivane::GenericPoolManager<Kestrivane::EnemyController>::Pools())
    for (const auto& e : entry.instances)
      if (e && e->gameObject().activeSelf()) ++n;
  return n;
}

// The level with `enemies` chasing the soldier, six seconds in; false with
// the reason in `error` when it cannot load.
bool StartLevel(Holdout::World& world, int enemies, std::string& error) {
  world.random().InitState(1);
  // The menu brings the UI manager that the level's panels register with.
  if (!LoadScenes(world, error) || !world.LoadSceneNow("MainMenu", error) || !world.LoadSceneNow("Gameplay", error))
    return false;
  Kestrivane::ObjectSpawner::instance.Get()->numberOfObjects = enemies;
  world.FindWithTag("Player")->GetComponent<Flintmarch::CharacterHealth>()->DamageMultiplier = 0.0f;
  // Pools built, enemies placed, agents switched on and the pack on its way.
  for (int i = 0; i < static_cast<int>(6.0f / kFrame); ++i) world.Step(kFrame);
  return true;
}

void BM_LevelFrame(benchmark::State& state) {
  Holdout::World world;
  std::string error;
  if (!StartLevel(world, static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }

  for (auto _ : state) world.Step(kFrame);
  state.counters["live_enemies"] = LiveEnemies();
  state.counters["speed_up"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The level's crowd avoidance limit against the frame time: argument 2 is the
// obstacle avoidance type (0 none ... 4 high), the enemies asking for low.
void BM_LevelFrameAvoidance(benchmark::State& state) {
  Holdout::World world;
  std::string error;
  if (!StartLevel(world, static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  world.System<Holdout::NavMeshSystem>().SetAvoidanceLimit(static_cast<Holdout::ObstacleAvoidanceType>(state.range(1)));
  for (auto _ : state) world.Step(kFrame);
  state.counters["live_enemies"] = LiveEnemies();
  state.counters["speed_up"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelFrameAvoidance)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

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
