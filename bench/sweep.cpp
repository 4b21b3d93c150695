// Whole survival sessions (`holdout sweep play`) on 1, 2, 4 … all cores, two
// sessions per thread, so that perfect scaling keeps the time per run flat.
// Counters: sessions per second, and the scaling efficiency against one
// thread measured in the same run (1.0 is linear).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "engine/scene/scene_file.h"
#include "play_command.h"
#include "session.h"
#include "sweep_command.h"

namespace {

double oneThreadRate = 0.0;  // sessions/s on one thread, from the first run

void BM_SweepPlay(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  Holdout::SetDataRoot(HoldoutApp::FindDataRoot({}));
  HoldoutApp::PlayOptions options;
  options.minutes = 3.0;
  const HoldoutApp::SweepSession session = HoldoutApp::PlaySweepSession(options);
  std::uint64_t first = 1;
  double sessions = 0.0, seconds = 0.0;
  for (auto _ : state) {
    HoldoutApp::SweepPlan plan;
    plan.first = first;
    plan.last = first + static_cast<std::uint64_t>(2 * jobs) - 1;
    plan.jobs = jobs;
    plan.progress = false;
    first = plan.last + 1;
    std::ostringstream lines;
    HoldoutApp::SweepOutcome outcome;
    std::string error;
    if (!HoldoutApp::RunSweep(session, plan, {}, lines, outcome, error)) state.SkipWithError(error.c_str());
    sessions += static_cast<double>(outcome.ran);
    seconds += outcome.realSeconds;
  }
  const double rate = seconds > 0.0 ? sessions / seconds : 0.0;
  if (jobs == 1) oneThreadRate = rate;
  state.counters["sessions_per_s"] = rate;
  if (oneThreadRate > 0.0) state.counters["efficiency"] = rate / (oneThreadRate * jobs);
}

void Threads(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int j = 1; j < cores; j *= 2) b->Arg(j);
  b->Arg(cores);
}

BENCHMARK(BM_SweepPlay)->Apply(Threads)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
