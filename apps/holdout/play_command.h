#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "run_report.h"

namespace CLI {
class App;
}

namespace HoldoutApp {

struct PlayOptions {
  std::uint64_t seed = 1;
  double minutes = 3.0;  // [min] of simulated play in the level
  double fps = 60.0;
  int enemies = -1;  // the level's target number of live enemies; -1 keeps the level's own
  std::string png;
  std::string report;
  std::string replay;  // the viewer page of the session
  std::string data;
  std::string config;    // remote configuration file or http(s) URL; empty: the data folder's
  std::string networks;  // network profiles; empty: the data folder's
  bool log = false;
  bool progress = true;  // the progress line on a terminal
};

// The options that shape a session (not its outputs or its seed), shared by
// `holdout play` and `holdout sweep play`.
void AddPlaySessionOptions(CLI::App& command, PlayOptions& options);
// The session options as JSON, for records that must say how a session ran.
nlohmann::json PlaySessionOptionsJson(const PlayOptions& options);

// Plays one session headless, from the splash through the main menu into the
// level, driven by the autopilot, until the level-failed screen or
// `minutes` of play in the level. False with the reason when the session
// cannot start or a scene it needs does not load (the report is then left
// empty), or when the picture cannot be written (the report is filled). `stop`, when given, is asked after every frame and abandons
// the session (false, "interrupted") when it says so. The data root must
// already be set when sessions run on several threads.
bool PlaySession(const PlayOptions& options, RunReport& report, std::string& error,
                 const std::function<bool()>& stop = {});

// `holdout play`: plays a session and reports it (text; JSON with --report,
// a picture with --png).
void AddPlayCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode);

}  // namespace HoldoutApp
