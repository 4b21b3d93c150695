/*
 * Plays one headless session and reports it. PlaySession builds a world, seats an autopilot in it,
 * runs frames until the pilot is finished or the level time is used up, and then fills the report
 * and writes the picture and the replay. Play wraps it for the command line: it sets the data root
 * and log echo, writes the text and JSON reports and picks the exit code. The option helpers are
 * separate from the command so that another command can offer the same session settings.
 */
#include "play_command.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <ostream>

#include "ads/ads_report.h"
#include "engine/app/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_file.h"
#include "engine/storage/write_file.h"
#include "gameplay/autopilot.h"
#include "options.h"
#include "session.h"
#include "session_replay.h"

namespace HoldoutApp {

namespace {

constexpr const char* kFirstScene = "Splash";
// [s] allowed for the splash and the menu before the level; the shipped
// splash fills its bar in a few seconds, a slower one in the data may take
// minutes.
constexpr double kWayIn = 900.0;

int Play(const PlayOptions& o, std::ostream& out, std::ostream& err) {
  RunReport report;
  std::string error;
  Holdout::SetDataRoot(FindDataRoot(o.data));
  Holdout::Log::SetEcho(o.log);
  const bool played = PlaySession(o, report, error);
  // Turned off whether or not the session succeeded, so the echo does not carry over to later work
  // in the same process.
  Holdout::Log::SetEcho(false);
  if (!played) {
    err << "holdout play: " << error << "\n";
    // PlaySession fills the report only after the frames have run. A frame count above zero
    // therefore means that the session was played and an output could not be written; zero means
    // that it never got that far.
    return report.frames > 0 ? kExitWriteFailed : kExitBadInput;
  }
  WriteReportText(report, out);
  if (!o.report.empty() && !Holdout::WriteFileReplacing(o.report, ReportJson(report).dump(2) + "\n", error)) {
    err << "holdout play: cannot write the report: " << error << "\n";
    return kExitWriteFailed;
  }
  return kExitOk;
}

}  // namespace

bool PlaySession(const PlayOptions& o, RunReport& report, std::string& error, const std::function<bool()>& stop) {
  // Sessions on several threads share the root: only a caller on its own
  // changes it.
  if (const std::string root = FindDataRoot(o.data); Holdout::DataRoot() != root) Holdout::SetDataRoot(root);
  bool ok = true;
  {
    Holdout::World world;
    // Seeded before anything else is put into the world, so that whatever draws from its random
    // source starts from the chosen seed.
    world.random().InitState(o.seed);
    RunObserver observer(world);
    // Recorded only when a replay file was asked for; otherwise the frame callback skips it.
    std::optional<SessionReplay> replay;
    if (!o.replay.empty()) replay.emplace(world);
    // The player sits outside every scene, as a person does.
    Holdout::GameObject& seat = world.CreateGameObject("Autopilot");
    // The session goes through several scenes, and the pilot has to survive each change to keep
    // playing.
    world.DontDestroyOnLoad(seat);
    auto& pilot = seat.AddComponent<Kestrivane::Autopilot>();
    // Looked up again at each use in place of a plain pointer, and a null result is handled as a
    // pilot that is gone.
    const Holdout::Ref<Kestrivane::Autopilot> pilotRef(&pilot);

    // The spawner tops the level up to its target as soon as the level is in.
    const int listener = TargetEnemiesOnLevelLoad(world, o.enemies);
    // The world starts only if the phone was set up, and `error` holds the reason of whichever
    // step failed.
    if (!SetUpPhone(world, o.seed, error, o.config, o.networks) || !StartWorld(world, kFirstScene, error)) {
      ok = false;
    } else {
      const double levelLimit = o.minutes * 60.0;
      RunLimits limits;
      // The overall limit adds the way in to the level time: 3 minutes give 180 + 900 = 1080
      // simulated seconds. The callback below normally ends the run earlier, by level time alone.
      limits.seconds = levelLimit + kWayIn;
      limits.fps = o.fps;
      limits.seed = o.seed;
      limits.progress = o.progress;
      bool interrupted = false;
      const RunStats stats = RunFrames(world, limits, [&] {
        // Sampled before the stop conditions are tested, so the last frame is part of the report
        // and the replay.
        observer.Sample();
        if (replay) replay->Sample();
        // The assignment is intended: it notes why the run ended and returns true to end it.
        if (stop && stop()) return interrupted = true;
        const Kestrivane::Autopilot* p = pilotRef.Get();
        return (p && p->finished()) || observer.levelSeconds() >= levelLimit;
      });
      // Leaves before `report` is assigned, so an abandoned session hands back no partial result.
      if (interrupted) {
        error = "interrupted";
        return false;
      }
      // A scene the session needs that does not load ends it: no report of
      // a session that never reached the level.
      if (!stats.sceneError.empty()) {
        error = stats.sceneError;
        return false;
      }
      // Replaces the whole report, so the fields that the observer does not know are set after it.
      report = observer.report();
      const Kestrivane::Autopilot* p = pilotRef.Get();
      // Everything but a finished pilot counts as "time limit", including a pilot that no longer
      // exists.
      report.outcome = p && p->finished() ? "died" : "time limit";
      report.seed = o.seed;
      report.frames = stats.frames;
      report.simulatedSeconds = stats.simulatedSeconds;
      report.realSeconds = stats.realSeconds;
      report.upgradeChoices = p ? p->upgradeClicks() : 0;
      report.ads = Kestrivane::CollectAdsReport(world);
      // Drawn while the world still exists, because the picture shows the level as well as the
      // run.
      if (!o.png.empty() && !WriteReportPng(world, report, o.png, error)) {
        error = "cannot write the picture: " + error;
        ok = false;
      }
      // Skipped once the picture has failed, which keeps that error from being overwritten.
      if (ok && replay &&
          !replay->recorder().WriteHtml(o.replay, "holdout play, seed " + std::to_string(o.seed), error))
        ok = false;
    }
    world.RemoveSceneLoadedListener(listener);
  }
  return ok;
}

// Binds the options to the caller's `o`, which has to stay alive until parsing is over.
void AddPlaySessionOptions(CLI::App& command, PlayOptions& o) {
  command.add_option("--minutes", o.minutes, "Simulated minutes of play in the level")->check(FiniteRange(0.0, 1e5));
  command.add_option("--fps", o.fps, "Frames per simulated second")->check(FiniteRange(1.0, 1000.0));
  // The range starts at 0, so the -1 that keeps the level's own number comes only from leaving the
  // option out.
  command.add_option("--enemies", o.enemies, "Target number of live enemies in the level (default: the level's)")
      ->check(CLI::Range(0, 5000));
  command.add_option("--data", o.data, "Data folder (default: ./data or the source tree's)");
  command.add_option("--config", o.config, "Remote configuration file or http(s) URL (default: the data folder's)");
  command.add_option("--networks", o.networks, "Simulated ad networks' profiles (default: the data folder's)");
}

nlohmann::json PlaySessionOptionsJson(const PlayOptions& o) {
  // Minutes and frame rate are always recorded. The rest appear only when set, so a missing key
  // means that the default was used.
  nlohmann::json j = {{"minutes", o.minutes}, {"fps", o.fps}};
  if (o.enemies >= 0) j["enemies"] = o.enemies;
  if (!o.data.empty()) j["data"] = o.data;
  if (!o.config.empty()) j["config"] = o.config;
  if (!o.networks.empty()) j["networks"] = o.networks;
  return j;
}

void AddPlayCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode) {
  // Owned by the callback, since both option storage and callback are used after this function
  // returns.
  auto opts = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand(
      "play", "Play the game headless from the splash into the level, driven by the autopilot, and report it");
  play->add_option("--seed", opts->seed, "Seed of the world's random source")->check(UnsignedInteger());
  AddPlaySessionOptions(*play, *opts);
  play->add_option("--png", opts->png, "Write a top-down picture of the level and the run");
  play->add_option("--report", opts->report, "Write the report as JSON (holdout.report/1)");
  play->add_option("--replay", opts->replay, "Write the session as a self-contained HTML replay viewer");
  play->add_flag("--log", opts->log, "Echo every engine log line as it is written");
  play->callback([opts, &out, &err, &exitCode] { exitCode = Play(*opts, out, err); });
}

}  // namespace HoldoutApp
