#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "skirmish_match.h"

namespace CLI {
class App;
}

namespace HoldoutApp {

struct SkirmishOptions {
  SkirmishSettings match;
  std::string brains;  // "A" or "A,B": brain names (data/brains/<name>.brain.json) or files
  std::string scene;   // empty: the data folder's skirmish level
  std::string report;
  std::string trace;
  std::string png;
  std::string replay;
  std::string data;
  bool log = false;
  bool progress = true;
};

// The brain file a --brains entry names: a path as given, or a bare name
// such as "rusher" for data/brains/rusher.brain.json.
std::string BrainFileOf(const std::string& name);

// `holdout skirmish`: two teams of AI soldiers fight on the skirmish level;
// the report, and on request its JSON, the trace, a picture and the replay.
void AddSkirmishCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode);

// One match of `options` with `seed`, for sweeps: the report as JSON without
// real time, or false with the reason; `stop` abandons it ("interrupted").
// The data root must be set.
bool PlaySkirmishMatch(const SkirmishOptions& options, std::uint64_t seed, nlohmann::json& report,
                       std::string& error, const std::function<bool()>& stop = {});

// Runs the match of `options` and writes what it asks for; 0 on success, 1
// when an output cannot be written, 2 when the match cannot start.
int RunSkirmish(const SkirmishOptions& options, std::ostream& out, std::ostream& err);

}  // namespace HoldoutApp
