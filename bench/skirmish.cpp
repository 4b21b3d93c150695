// The skirmish as a whole: a default match (8 v 8 until a team is gone or
// three minutes), the same match recording its replay (the ratio of the two
// is the recording's cost), and one frame of a running match at 8 v 8,
// 50 v 50 and 500 v 500 soldiers with everything included: perception,
// brains, actions, bodies, physics and navigation. Speed-up is game time
// over real time at 60 frames a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/scene/scene_file.h"
#include "skirmish_match.h"
#include "skirmish_observer.h"
#include "skirmish_replay.h"

namespace {

using HoldoutApp::SkirmishMatch;
using HoldoutApp::SkirmishSettings;

std::unique_ptr<SkirmishMatch> NewMatch(benchmark::State& state, int teamSize) {
  Holdout::SetDataRoot(std::string(HOLDOUT_SOURCE_DIR) + "/data");
  SkirmishSettings settings;
  settings.teamSize = teamSize;
  std::string error;
  auto match = SkirmishMatch::Create(settings, error);
  if (!match) state.SkipWithError(error.c_str());
  return match;
}

// A whole match of seed 1; with `record`, its replay is recorded (and
// written to a string, as the command would write it to a file). The
// recording's own time is clocked inside the same run, so its share of the
// match ("replay_pct") does not depend on how busy the machine is.
void WholeMatch(benchmark::State& state, bool record) {
  using Clock = std::chrono::steady_clock;
  double gameSeconds = 0.0;
  long long frames = 0;
  Clock::duration recording{}, whole{};
  for (auto _ : state) {
    state.PauseTiming();
    auto match = NewMatch(state, 8);
    if (!match) return;
    HoldoutApp::SkirmishObserver observer(*match);
    std::unique_ptr<HoldoutApp::SkirmishReplay> replay;
    if (record) replay = std::make_unique<HoldoutApp::SkirmishReplay>(*match, observer);
    match->SetFrameListener([&](const std::vector<HoldoutApp::SkirmishEvent>& events) {
      observer.AfterFrame();
      if (!replay) return;
      const auto t0 = Clock::now();
      replay->AfterFrame(events);
      recording += Clock::now() - t0;
    });
    state.ResumeTiming();
    const auto started = Clock::now();
    while (match->Step()) {
    }
    if (replay) {
      const auto t0 = Clock::now();
      benchmark::DoNotOptimize(replay->recorder().Document("bench").dump());
      recording += Clock::now() - t0;
    }
    whole += Clock::now() - started;
    gameSeconds += match->seconds();
    frames += match->frames();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["game_s"] = benchmark::Counter(gameSeconds / n);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / n);
  state.counters["speed_up"] =
      benchmark::Counter(gameSeconds / std::chrono::duration<double>(whole).count());
  if (record)
    state.counters["replay_pct"] = benchmark::Counter(
        100.0 * std::chrono::duration<double>(recording).count() / std::chrono::duration<double>(whole).count());
}

void BM_DefaultMatch(benchmark::State& state) { WholeMatch(state, false); }
void BM_DefaultMatchRecordingReplay(benchmark::State& state) { WholeMatch(state, true); }
BENCHMARK(BM_DefaultMatch)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_DefaultMatchRecordingReplay)->Unit(benchmark::kMillisecond)->Iterations(4);

// One frame of a match that has run for five seconds (the soldiers are
// moving, seeing and shooting by then).
void BM_Frame(benchmark::State& state) {
  auto match = NewMatch(state, static_cast<int>(state.range(0)));
  if (!match) return;
  for (int i = 0; i < 300; ++i) match->Step();
  for (auto _ : state) {
    if (!match->Step()) {
      state.PauseTiming();
      match = NewMatch(state, static_cast<int>(state.range(0)));
      state.ResumeTiming();
    }
  }
  state.counters["agents"] = static_cast<double>(2 * state.range(0));
  // Frames of 1/60 s per second of the benchmark's time, over 60: how much
  // faster than real time.
  state.counters["speed_up"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame)->Arg(8)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
