/*
 * Plays skirmish matches from command-line options, either one with all its outputs or one per
 * call for sweeps. Both entry points build a match, attach an observer through the frame listener
 * and let RunFrames step the world. RunFrames knows nothing of the match: its stop callback calls
 * the match's AfterFrame once per frame, which does the scoring and says when the match is over.
 * The report is made after the loop and then completed by the observer.
 */
#include "skirmish_command.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>

#include "ai/runtime/trace_writer.h"
#include "engine/app/log.h"
#include "engine/scene/scene_file.h"
#include "output_file.h"
#include "session.h"
#include "skirmish_observer.h"
#include "skirmish_replay.h"
#include "skirmish_report.h"

namespace HoldoutApp {

namespace {

constexpr const char* kCommand = "holdout skirmish: ";

// The folder an output file goes to must exist before the match is run, so
// that a typo costs nothing.
bool OutputFolderExists(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "out.json" has no parent folder and goes to the current one, so it passes.
  if (folder.empty() || std::filesystem::is_directory(folder)) return true;
  error = "cannot write " + path + ": no folder " + folder.string();
  return false;
}

// An empty list keeps the brains already in the settings, and a single name serves both teams.
// "a,b" splits at the first comma; "a,b,c" leaves "b,c" as the second part and is refused, as are
// ",b" and "a,". The settings change only on success.
bool SplitBrains(const std::string& list, SkirmishSettings& settings, std::string& error) {
  if (list.empty()) return true;
  const std::size_t comma = list.find(',');
  const std::string a = list.substr(0, comma);
  const std::string b = comma == std::string::npos ? a : list.substr(comma + 1);
  if (a.empty() || b.empty() || b.find(',') != std::string::npos) {
    error = "--brains takes one brain or two separated by a comma, not \"" + list + "\"";
    return false;
  }
  settings.brains = {BrainFileOf(a), BrainFileOf(b)};
  return true;
}

}  // namespace

bool PlaySkirmishMatch(const SkirmishOptions& o, std::uint64_t seed, nlohmann::json& report, std::string& error,
                       const std::function<bool()>& stop) {
  // Works on a copy, so a sweep can reuse one set of options with many seeds.
  SkirmishSettings settings = o.match;
  settings.seed = seed;
  if (!o.scene.empty()) settings.scene = o.scene;
  if (!SplitBrains(o.brains, settings, error)) return false;
  std::unique_ptr<SkirmishMatch> match = SkirmishMatch::Create(settings, error);
  if (!match) return false;
  SkirmishObserver observer(*match);
  match->SetFrameListener([&](const std::vector<SkirmishEvent>&) { observer.AfterFrame(); });
  RunLimits limits;
  limits.seconds = settings.minutes * 60.0;
  limits.fps = settings.fps;
  limits.seed = seed;
  limits.progress = false;
  bool interrupted = false;
  RunFrames(match->world(), limits, [&] {
    // The assignment doubles as the return value true, which ends the loop. Asking before
    // AfterFrame means the abandoned frame is not scored, and the flag later tells an interruption
    // from a match that ended by itself.
    if (stop && stop()) return interrupted = true;
    return !match->AfterFrame();
  });
  if (interrupted) {
    error = "interrupted";
    return false;
  }
  // Real time is passed as 0 and left out of the JSON, so that how fast the machine ran does not
  // show in a sweep's results.
  SkirmishReport r = MakeSkirmishReport(*match, 0.0, observer.NodeTimes());
  observer.AddTo(r);
  report = SkirmishJson(r, false);
  return true;
}

std::string BrainFileOf(const std::string& name) {
  if (name.find('/') != std::string::npos || name.ends_with(".json")) return name;
  // "rusher" becomes "brains/rusher.brain.json", relative to the data root; the match resolves it
  // when it loads the brain.
  return "brains/" + name + ".brain.json";
}

int RunSkirmish(const SkirmishOptions& o, std::ostream& out, std::ostream& err) {
  SkirmishSettings settings = o.match;
  std::string error;
  if (!o.scene.empty()) settings.scene = o.scene;
  if (!SplitBrains(o.brains, settings, error)) {
    err << kCommand << error << "\n";
    return 2;
  }
  // Everything the user may have mistyped is checked before the match is built, and such errors
  // return 2.
  for (const std::string* file : {&o.report, &o.trace, &o.png, &o.replay})
    if (!OutputFolderExists(*file, error)) {
      err << kCommand << error << "\n";
      return 2;
    }
  if (const std::string root = FindDataRoot(o.data); Holdout::DataRoot() != root) Holdout::SetDataRoot(root);
  if (!std::filesystem::is_directory(Holdout::DataRoot())) {
    err << kCommand << "no data folder " << Holdout::DataRoot() << "\n";
    return 2;
  }
  Holdout::Log::SetEcho(o.log);
  // A destructor turns the echo off on each way out of the function, including the early returns
  // below.
  struct EchoOff {
    ~EchoOff() { Holdout::Log::SetEcho(false); }
  } echoOff;

  // Started before the match is created, so the reported real time includes loading and spawning.
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<SkirmishMatch> match = SkirmishMatch::Create(settings, error);
  if (!match) {
    err << kCommand << error << "\n";
    return 2;
  }
  // Declared before the writer, which uses its stream: locals are destroyed in reverse order, so
  // the writer goes first. The file is opened before the match runs, so an unwritable path fails
  // at once.
  std::unique_ptr<PartialFile> traceFile;
  std::unique_ptr<Flintmarch::AI::TraceWriter> trace;
  if (!o.trace.empty()) {
    traceFile = std::make_unique<PartialFile>(o.trace);
    if (!traceFile->ok()) {
      err << kCommand << "cannot write " << o.trace << "\n";
      return 2;
    }
    trace = std::make_unique<Flintmarch::AI::TraceWriter>(traceFile->stream());
  }
  SkirmishObserver observer(*match, trace.get());
  std::unique_ptr<SkirmishReplay> replay;
  if (!o.replay.empty()) replay = std::make_unique<SkirmishReplay>(*match, observer);
  match->SetFrameListener([&](const std::vector<SkirmishEvent>& events) {
    // The observer takes in the frame first, because the replay was built on it and may read from
    // it.
    observer.AfterFrame();
    if (replay) replay->AfterFrame(events);
  });

  RunLimits limits;
  limits.seconds = settings.minutes * 60.0;
  limits.fps = settings.fps;
  // RunFrames does not read the seed; the match has already seeded its world from the settings.
  limits.seed = settings.seed;
  limits.progress = o.progress;
  RunFrames(match->world(), limits, [&] { return !match->AfterFrame(); });
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  SkirmishReport report = MakeSkirmishReport(*match, real, observer.NodeTimes());
  observer.AddTo(report);
  WriteSkirmishText(report, out);

  int code = 0;
  // Notes the failure without returning, so one output that cannot be written does not cost the
  // user the others.
  const auto fail = [&](const std::string& why) {
    err << kCommand << why << "\n";
    code = 1;
  };
  if (!o.report.empty() && !WriteWholeFile(o.report, SkirmishJson(report).dump(2) + "\n", error)) fail(error);
  if (traceFile && !traceFile->Commit(error)) fail(error);
  if (!o.png.empty() && !WriteSkirmishPng(*match, o.png, error)) fail(error);
  if (replay && !replay->Write(o.replay, report, error)) fail(error);
  return code;
}

void AddSkirmishCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode) {
  // CLI11 keeps references to these fields and fills them during parsing, after this function has
  // returned. The callback's copy of the pointer keeps them alive until then. The streams and the
  // exit code are captured by reference and must outlive the app.
  auto opts = std::make_shared<SkirmishOptions>();
  CLI::App* cmd = app.add_subcommand(
      "skirmish", "Two teams of AI soldiers fight on the skirmish level; report it, and trace, draw or replay it");
  cmd->add_option("--seed", opts->match.seed, "Seed of the world's random source");
  cmd->add_option("--minutes", opts->match.minutes, "Game minutes before the match ends undecided")
      ->check(CLI::Range(0.01, 1e4));
  cmd->add_option("--team-size", opts->match.teamSize, "Soldiers per team")->check(CLI::Range(1, 1000));
  cmd->add_option("--brains", opts->brains,
                  "Brain of team one, and of team two after a comma (names in data/brains or files)");
  cmd->add_option("--scene", opts->scene, "Skirmish level (default: data/scenes/skirmish.scene.json)");
  cmd->add_option("--report", opts->report, "Write the report as JSON (holdout.skirmish/1)");
  cmd->add_option("--trace", opts->trace, "Write the brains' trace as JSON Lines (holdout.trace/1)");
  cmd->add_option("--png", opts->png, "Write a picture of the level with paths, shots, deaths and covers used");
  cmd->add_option("--replay", opts->replay, "Write the match as a self-contained HTML replay viewer");
  // The lower bound also protects the match, which divides by this rate to get its frame time.
  cmd->add_option("--fps", opts->match.fps, "Frames per simulated second")->check(CLI::Range(1.0, 1000.0));
  cmd->add_option("--data", opts->data, "Data folder (default: ./data or the source tree's)");
  cmd->add_flag("--log", opts->log, "Echo every engine log line as it is written");
  cmd->callback([opts, &out, &err, &exitCode] { exitCode = RunSkirmish(*opts, out, err); });
}

}  // namespace HoldoutApp
