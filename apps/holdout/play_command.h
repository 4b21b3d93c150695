#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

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
  std::string data;
  bool log = false;
};

// Plays one session headless, from the splash through the main menu into the
// level, driven by the autopilot, until the level-failed screen or
// `minutes` of play in the level. False with the reason when the session
// cannot start.
bool PlaySession(const PlayOptions& options, RunReport& report, std::string& error);

// `holdout play`: plays a session and reports it (text; JSON with --report,
// a picture with --png).
void AddPlayCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode);

}  // namespace HoldoutApp
