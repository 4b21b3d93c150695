/*
 * Registers the run subcommand and carries it out: the parsed options land in a shared struct, and
 * the callback builds a world, starts the scene in it, steps it within the given limits and prints
 * a text summary. Setup has an order: the data root and the seed come first, then the trace
 * observer and the scene listener, so that both are in place before the scene starts. The result
 * goes back to the caller as an exit code, with the reason for a failure on the error stream.
 */
#include "run_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>

#include "ai/runtime/state_registry.h"
#include "ai/runtime/trace_writer.h"

#include "engine/app/log.h"
#include "engine/scene/scene_file.h"
#include "options.h"
#include "session.h"

namespace HoldoutApp {

namespace {
struct RunOptions {
  std::string scene;
  std::string data;
  RunLimits limits;
  int enemies = -1;  // the level spawner's target; negative: the level's own
  bool log = false;
  std::string trace;
};

int Run(const RunOptions& o, std::ostream& out, std::ostream& err) {
  Holdout::SetDataRoot(FindDataRoot(o.data));
  Holdout::Log::SetEcho(o.log);
  // Log counts are running totals for the process, so the summary prints differences: 5 lines
  // before and 12 after give 7.
  const std::size_t info0 = Holdout::Log::Count(Holdout::LogLevel::Info);
  const std::size_t warn0 = Holdout::Log::Count(Holdout::LogLevel::Warning);
  const std::size_t error0 = Holdout::Log::Count(Holdout::LogLevel::Error);

  Holdout::World world;
  world.random().InitState(o.limits.seed);
  std::string error;
  // Every agent's transitions, events and results, from the first frame on.
  std::ofstream traceFile;
  std::optional<Flintmarch::AI::TraceWriter> trace;
  if (!o.trace.empty()) {
    traceFile.open(o.trace, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      err << "holdout run: cannot write the trace file " << o.trace << "\n";
      return 2;
    }
    trace.emplace(traceFile);
    Flintmarch::AI::StateRegistry::Of(world).SetObserver(&*trace);
  }
  // A data folder without ad settings (a bare level, a test) runs without the phone.
  const bool hasAds = std::filesystem::exists(Holdout::ResolveDataPath("ads/networks.json"));
  // Registered before StartWorld so that the first level load is caught too; the returned id is
  // needed to remove the listener after the frames.
  const int listener = TargetEnemiesOnLevelLoad(world, o.enemies);
  // The phone is set up before the world starts, and if that fails StartWorld is not called. Both
  // report through the same error string.
  if ((hasAds && !SetUpPhone(world, o.limits.seed, error)) || !StartWorld(world, o.scene, error)) {
    err << "holdout run: " << error << "\n";
    return kExitBadInput;
  }
  const RunStats stats = RunFrames(world, o.limits);
  world.RemoveSceneLoadedListener(listener);
  Holdout::Log::SetEcho(false);
  if (!stats.sceneError.empty()) {
    err << "holdout run: " << stats.sceneError << "\n";
    return kExitBadInput;
  }

  out << "scene        " << o.scene << "\n"
      << "frames       " << stats.frames << "\n"
      << "simulated    " << stats.simulatedSeconds << " s\n"
      << "real         " << stats.realSeconds << " s\n"
      << "scenes       ";
  const auto& scenes = world.loadedScenes();
  for (std::size_t i = 0; i < scenes.size(); ++i) out << (i ? " -> " : "") << scenes[i];
  out << "\n"
      << "objects      " << world.ObjectCount() << "\n"
      << "log lines    info " << Holdout::Log::Count(Holdout::LogLevel::Info) - info0 << ", warning "
      << Holdout::Log::Count(Holdout::LogLevel::Warning) - warn0 << ", error "
      << Holdout::Log::Count(Holdout::LogLevel::Error) - error0 << "\n";
  out << "memory      ";
  // The first sample follows one space, which completes the 13-column label, and later ones follow
  // a comma.
  const char* separator = " ";
  for (const auto& m : stats.memory) {
    if (m.residentMB <= 0.0) continue;
    char sample[64];
    std::snprintf(sample, sizeof sample, "%s%.1f MB at %.0f s", separator, m.residentMB, m.seconds);
    out << sample;
    separator = ", ";
  }
  out << " (resident)\n";
  if (stats.quit) out << "ended by     quit request\n";
  if (trace) {
    // The world outlives the trace writer, which is declared after it and so destroyed first; the
    // world must not keep a pointer to it.
    Flintmarch::AI::StateRegistry::Of(world).SetObserver(nullptr);
    // Flushing first pushes buffered records out, so a full disk shows in the stream state tested
    // next.
    traceFile.flush();
    if (!traceFile) {
      err << "holdout run: writing the trace file " << o.trace << " failed\n";
      return kExitWriteFailed;
    }
    out << "trace        " << o.trace << " (" << trace->Records() << " records)\n";
  }
  return kExitOk;
}
}  // namespace

void AddRunCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode) {
  // Shared because CLI11 keeps references to these fields and fills them during parsing, after
  // this function has returned; the callback's copy of the pointer keeps them alive. The streams
  // and exitCode are held by reference and must outlive parsing as well.
  auto opts = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand("run", "Run a scene headless and report what happened");
  run->add_option("scene", opts->scene, "Scene file (or the name of a scene in the data folder)")->required();
  run->add_option("--seconds", opts->limits.seconds, "Simulated seconds to run")->check(FiniteRange(0.0, 1e7));
  run->add_option("--seed", opts->limits.seed, "Seed of the world's random source")->check(UnsignedInteger());
  run->add_option("--fps", opts->limits.fps, "Frames per simulated second")->check(FiniteRange(1.0, 1000.0));
  run->add_option("--data", opts->data, "Data folder (default: ./data or the source tree's)");
  // The range refuses negative input, so the -1 that means the level's own target comes only from
  // leaving the option out.
  run->add_option("--enemies", opts->enemies, "Target number of live enemies in the level (default: the level's)")
      ->check(CLI::Range(0, 10000));
  run->add_flag("--log", opts->log, "Echo every engine log line as it is written");
  run->add_option("--trace", opts->trace, "Write every AI agent's transitions, events and results to this file "
                                          "(JSON Lines, holdout.trace/1)");
  run->callback([opts, &out, &err, &exitCode] { exitCode = Run(*opts, out, err); });
}

}  // namespace HoldoutApp
