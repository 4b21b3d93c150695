// Soak: an hour of game time in the Gameplay level with 10 and with 1,000
// live enemies pressing in on the soldier (who takes no damage, so the pack
// never thins). Resident memory is read at the start of the hour (pools built,
// enemies placed), in its middle and at its end; it must stay flat. Counters:
// resident megabytes at the three moments (rss_*), the anonymous part of it
// (anon_*: the heap and the like, which grows with a leak; the rest is mapped
// files, which a busy machine reclaims, so whole-RSS can even fall), the
// growth of the anonymous part from start to end, touching collider pairs and
// live enemies at the end, and the speed-up over real time.
// HOLDOUT_SOAK_MINUTES shortens (or lengthens) the hour.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/physics/physics_world.h"
#include "gameplay/object_spawner.h"
#include "level_setup.h"
#include "toolkit/character_health.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Resident {
  double total = 0.0;      // [MB] VmRSS
  double anonymous = 0.0;  // [MB] RssAnon
};

Resident ResidentMegabytes() {
  Resident r;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) r.total = static_cast<double>(kb) / 1024.0;
      if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1) r.anonymous = static_cast<double>(kb) / 1024.0;
    }
    std::fclose(f);
  }
  return r;
}

double SoakSeconds() {
  if (const char* env = std::getenv("HOLDOUT_SOAK_MINUTES"); env && *env) {
    const double minutes = std::strtod(env, nullptr);
    if (minutes > 0.0) return minutes * 60.0;
  }
  return 3600.0;
}

void Run(Holdout::World& world, double seconds) {
  for (long long i = 0, n = static_cast<long long>(seconds / kFrame); i < n; ++i) world.Step(kFrame);
}

void BM_Soak(benchmark::State& state) {
  const double seconds = SoakSeconds();
  for (auto _ : state) {
    Holdout::World world;
    world.random().InitState(1);
    std::string error;
    if (!bench_support::LoadLevel(world, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    Kestrivane::ObjectSpawner::instance.Get()->numberOfObjects = static_cast<int>(state.range(0));
    world.FindWithTag("Player")->GetComponent<Flintmarch::CharacterHealth>()->DamageMultiplier = 0.0f;
    Run(world, 6.0);  // pools built, enemies placed, the pack on its way
    const Resident start = ResidentMegabytes();
    Run(world, seconds / 2);
    const Resident middle = ResidentMegabytes();
    Run(world, seconds / 2);
    const Resident end = ResidentMegabytes();
    state.counters["rss_start_mb"] = start.total;
    state.counters["rss_middle_mb"] = middle.total;
    state.counters["rss_end_mb"] = end.total;
    state.counters["anon_start_mb"] = start.anonymous;
    state.counters["anon_middle_mb"] = middle.anonymous;
    state.counters["anon_end_mb"] = end.anonymous;
    state.counters["growth_mb"] = end.anonymous - start.anonymous;
    state.counters["contacts"] = static_cast<double>(world.System<Holdout::PhysicsWorld>().contactCount());
    state.counters["live_enemies"] = bench_support::LiveEnemies();
  }
  state.counters["speed_up"] = benchmark::Counter(seconds + 6.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Soak)->Arg(10)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
