#pragma once
// `holdout sweep`: one independent seeded session per seed on a pool of
// threads (one world each), written as JSON Lines (holdout.sweep/1) in seed
// order whatever the number of threads; shards for job arrays of batch
// systems; resume after an interruption; and the summary of result files.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace CLI {
class App;
}

namespace HoldoutApp {

// One kind of session a sweep can run: its name, its options as recorded in
// every line, and the session itself (the report as JSON without real time,
// or false with the reason; `stop` abandons it).
struct SweepSession {
  std::string kind;
  nlohmann::json options;
  std::function<bool(std::uint64_t seed, nlohmann::json& report, std::string& error,
                     const std::function<bool()>& stop)>
      run;
};

struct PlayOptions;
struct SkirmishOptions;
// `holdout play` sessions, or `holdout skirmish` matches, with these options
// (the seed is each line's own).
SweepSession PlaySweepSession(const PlayOptions& options);
SweepSession SkirmishSweepSession(const SkirmishOptions& options);

struct SweepPlan {
  std::uint64_t first = 1, last = 1;  // the whole range of seeds
  int shard = 1, shards = 1;          // this machine's part of it
  int jobs = 1;                       // threads
  std::string out;                    // result file; empty: standard output
  bool progress = true;               // a progress bar when standard error is a terminal
};

struct SweepOutcome {
  std::size_t ran = 0;       // sessions run now
  std::size_t resumed = 0;   // sessions already in the result file
  bool interrupted = false;  // Ctrl-C (or the stop flag) cut the run short
  double realSeconds = 0.0;
};

// "A-B" (or one seed "A") and "K/N"; false with the reason.
bool ParseSeedRange(const std::string& text, std::uint64_t& first, std::uint64_t& last, std::string& error);
bool ParseShard(const std::string& text, int& shard, int& shards, std::string& error);

// Runs the plan's seeds that the result file does not have yet. `stop` is
// polled by every session (Ctrl-C sets the one the command passes). False
// with the reason when a session cannot run or the file cannot be written;
// every line written is a whole session either way.
bool RunSweep(const SweepSession& session, const SweepPlan& plan, const std::function<bool()>& stop,
              std::ostream& out, SweepOutcome& outcome, std::string& error);

// `holdout sweep play|skirmish …` and `holdout sweep summary FILE… [--compare A B] [--json]`.
void AddSweepCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode);

}  // namespace HoldoutApp
