#pragma once
// What a skirmish came to, in its three forms: the text report, the JSON
// document ("holdout.skirmish/1") and a top-down picture of the level with
// each soldier's path in its team's colour, the shots, the deaths and the
// covers used.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "skirmish_match.h"

namespace HoldoutApp {

// Time agents spent in one node of a brain, summed over the agents running it.
struct NodeTime {
  std::string brain;  // the brain file's name
  std::string layer;
  std::string node;
  double seconds = 0.0;
};

struct SkirmishReport {
  std::string outcome;  // "Blue won", "Red won", "draw" or "time limit"
  int winner = -1;      // 0, 1, or -1 for none
  std::uint64_t seed = 0;
  int teamSize = 0;
  double simulatedSeconds = 0.0;
  long long frames = 0;
  double realSeconds = 0.0;
  std::array<TeamStats, 2> teams;
  std::vector<NodeTime> nodes;  // by brain, layer and node, as the brains list them

  double SpeedUp() const { return realSeconds > 0.0 ? simulatedSeconds / realSeconds : 0.0; }
};

// The report of a finished (or stopped) match.
SkirmishReport MakeSkirmishReport(const SkirmishMatch& match, double realSeconds, std::vector<NodeTime> nodes);

void WriteSkirmishText(const SkirmishReport& report, std::ostream& out);
// "holdout.skirmish/1"; `withRealTime` false leaves out what differs between
// two runs of the same seed (real seconds and the speed-up).
nlohmann::json SkirmishJson(const SkirmishReport& report, bool withRealTime = true);
// The PNG, written whole or not at all; false with the reason.
bool WriteSkirmishPng(SkirmishMatch& match, const std::string& path, std::string& error);

}  // namespace HoldoutApp
