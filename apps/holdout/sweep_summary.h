#pragma once
// Reading sweep result files (holdout.sweep/1, one session a line) and
// turning any number of them into one table: the distribution of what the
// sessions did, with 95 % intervals, and the difference between two sets.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace HoldoutApp {

// One line of a result file.
struct SweepRecord {
  std::string kind;   // "play" or "skirmish"
  std::uint64_t seed = 0;
  std::string seeds;  // the sweep's whole range, "A-B"
  int shard = 1, shards = 1;
  nlohmann::json report;
};

// The sessions of any number of files, each seed once (the first line read
// wins), and what was wrong with the rest.
struct SweepResults {
  std::map<std::uint64_t, SweepRecord> bySeed;
  std::vector<std::string> problems;  // "FILE:LINE: reason", broken lines skipped
  std::size_t duplicates = 0;
  // Shards of a declared sweep with no session in the files, as "K/N (seeds A-B)".
  std::vector<std::string> MissingShards() const;
};

// Adds every line of `path`; false (with a problem) when the file cannot be read.
bool ReadSweepFile(const std::string& path, SweepResults& into);
// Parses one line; false with the reason when it is not a whole session.
bool ParseSweepLine(const std::string& line, SweepRecord& record, std::string& reason);

// The seeds of "A-B" that fall to shard K of N: seed order, round robin.
std::vector<std::uint64_t> ShardSeeds(std::uint64_t first, std::uint64_t last, int shard, int shards);

// A proportion's 95 % interval (Wilson score).
struct Interval {
  double value = 0.0, low = 0.0, high = 0.0;
};
Interval WilsonInterval(std::size_t hits, std::size_t n);

// One figure of a set of sessions: a rate (of sessions where something
// happened) or a per-session quantity, with the 95 % interval of its rate or
// mean, and, for quantities, the median and the 10th and 90th percentiles.
struct SummaryRow {
  std::string name;
  bool isRate = false;
  std::size_t n = 0;
  double value = 0.0;            // the rate, or the mean
  double low = 0.0, high = 0.0;  // its 95 % interval
  double standardError = 0.0;
  double median = 0.0, p10 = 0.0, p90 = 0.0;
};
struct Summary {
  std::string kind;
  std::size_t sessions = 0;
  std::vector<SummaryRow> rows;
  const SummaryRow* Find(const std::string& name) const;
};

Summary Summarise(const SweepResults& results);
void PrintSummary(const Summary& summary, const SweepResults& results, std::ostream& out);
nlohmann::json SummaryJson(const Summary& summary, const SweepResults& results);
// B − A for every figure both have, with a 95 % interval of the difference.
void PrintComparison(const Summary& a, const Summary& b, std::ostream& out);
nlohmann::json ComparisonJson(const Summary& a, const Summary& b);

}  // namespace HoldoutApp
