// Matches on the shipped level with the shipped soldier prefab and brains.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_test_support.h"
#include "replay_test_support.h"

namespace {

using HoldoutAppTest::Cli;
using HoldoutAppTest::CliResult;

// Never throws on bad text: a missing or broken file gives a discarded value, which a caller can
// tell by is_object.
nlohmann::json ReadJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

// Reads the shipped data where it lies and writes only to a temporary folder, so a change to the
// shipped level, soldier or brains can change these results.
class SkirmishMatch : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("holdout_match_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  CliResult Run(std::vector<std::string> args) const {
    // Puts the command and its data folder in front, so a test lists only the options it cares
    // about.
    args.insert(args.begin(), {"skirmish", "--data", std::string(HOLDOUT_SOURCE_DIR) + "/data"});
    return Cli(args);
  }
  std::filesystem::path dir_;
};

// Seed 5 runs twice and seed 6 once with the same settings. The first pair must agree in full and
// the other must differ.
TEST_F(SkirmishMatch, TheSameSeedGivesTheSameReportApartFromRealTime) {
  for (const char* name : {"a.json", "b.json"})
    ASSERT_EQ(Run({"--seed", "5", "--team-size", "4", "--minutes", "0.5", "--report", Path(name)}).code, 0);
  ASSERT_EQ(Run({"--seed", "6", "--team-size", "4", "--minutes", "0.5", "--report", Path("c.json")}).code, 0);
  nlohmann::json a = ReadJson(Path("a.json")), b = ReadJson(Path("b.json")), c = ReadJson(Path("c.json"));
  for (nlohmann::json* j : {&a, &b, &c}) {
    // These two depend on how fast the machine is, so they go from all three reports before the
    // comparison.
    j->erase("real_seconds");
    j->erase("speed_up");
  }
  EXPECT_EQ(a.dump(1), b.dump(1));
  // Without this the reports would differ by the seed number alone, and the check would pass even
  // if the seed had no effect on the match.
  a.erase("seed");
  c.erase("seed");
  EXPECT_NE(a, c) << "the seed matters";
}

// What the counts must agree on whatever the soldiers do.
void ExpectConsistent(const nlohmann::json& r, int teamSize) {
  const nlohmann::json& t = r["teams"];
  double aliveSeconds = 0.0;
  for (int i = 0; i < 2; ++i) {
    const nlohmann::json& us = t[i];
    const nlohmann::json& them = t[1 - i];
    // Nobody comes back to life, so the living and the dead add up to the team.
    EXPECT_EQ(us["alive"].get<int>() + us["deaths"].get<int>(), teamSize);
    // Not an equality: a death that isn't credited to the other team leaves its kills below our
    // deaths.
    EXPECT_LE(them["kills"].get<int>(), us["deaths"].get<int>()) << "a kill is a death of the other team";
    EXPECT_LE(us["hits"].get<int>() + us["friendly_hits"].get<int>(), us["shots"].get<int>());
    // The small slack allows for rounding in two separately added sums of frame times.
    EXPECT_LE(us["seconds_in_cover"].get<double>(), us["seconds_alive"].get<double>() + 1e-6);
    EXPECT_LE(us["searches_found_target"].get<int>(), us["searches_started"].get<int>());
    aliveSeconds += us["seconds_alive"].get<double>();
  }
  // One layer: every living agent is in exactly one node of it every frame
  // but its first.
  double nodeSeconds = 0.0;
  for (const nlohmann::json& n : r["brain_nodes"]) nodeSeconds += n["seconds"].get<double>();
  // Allows two frames at 60 a second for each soldier of both teams. With teams of 8 that is 16 *
  // 2 / 60, about 0.53 s over the whole match.
  EXPECT_NEAR(nodeSeconds, aliveSeconds, 2.0 * teamSize * 2.0 / 60.0);
  // A match without a winner has null here, and nothing more can be said about who is left. With
  // one, the loser must be wiped out and the match must end before 180 s.
  if (r["winner"].is_string()) {
    const int w = r["winner"] == "Blue" ? 0 : 1;
    EXPECT_GT(t[w]["alive"].get<int>(), 0);
    EXPECT_EQ(t[1 - w]["alive"].get<int>(), 0);
    EXPECT_LT(r["simulated_seconds"].get<double>(), 180.0);
  }
}

TEST_F(SkirmishMatch, SoldiersFightFromCoverUntilATeamIsGoneAndTheCountsAgree) {
  // Neither team size nor time is given, so this runs on the command's defaults, and the check
  // below expects 8 soldiers a team.
  const CliResult run = Run({"--seed", "3", "--report", Path("r.json")});
  ASSERT_EQ(run.code, 0) << run.err;
  const nlohmann::json r = ReadJson(Path("r.json"));
  ASSERT_TRUE(r.is_object());
  EXPECT_TRUE(r["winner"].is_string()) << r["outcome"];
  ExpectConsistent(r, 8);
  int shots = 0, hits = 0, covers = 0;
  double cover = 0.0;
  // The counts are added over both teams, so the test doesn't care which side did the shooting or
  // took the cover.
  for (const nlohmann::json& t : r["teams"]) {
    shots += t["shots"].get<int>();
    hits += t["hits"].get<int>();
    covers += t["covers_taken"].get<int>();
    cover += t["seconds_in_cover"].get<double>();
    EXPECT_EQ(t["brain"], "soldier.brain.json");
  }
  EXPECT_GT(hits, 0);
  EXPECT_GT(shots, hits / 2);
  EXPECT_GT(covers, 0);
  EXPECT_GT(cover, 0.0);
  std::set<std::string> nodes;
  for (const nlohmann::json& n : r["brain_nodes"]) {
    EXPECT_EQ(n["layer"], "Combat");
    nodes.insert(n["node"]);
  }
  // Asks only that these nodes occur. The brain may pass through others as well.
  for (const char* node : {"Advance", "Take Cover", "Fire From Cover"}) EXPECT_TRUE(nodes.count(node)) << node;
}

TEST_F(SkirmishMatch, RushersAgainstSoldiersThrowGrenadesAndNeverTakeCover) {
  // The first brain goes to team 0 and the second to team 1, which the two brain checks below
  // confirm.
  ASSERT_EQ(Run({"--seed", "5", "--brains", "soldier,rusher", "--minutes", "1", "--report", Path("r.json")}).code, 0);
  const nlohmann::json r = ReadJson(Path("r.json"));
  ExpectConsistent(r, 8);
  EXPECT_EQ(r["teams"][0]["brain"], "soldier.brain.json");
  EXPECT_EQ(r["teams"][1]["brain"], "rusher.brain.json");
  EXPECT_GT(r["teams"][1]["grenades_thrown"].get<int>(), 0);
  EXPECT_EQ(r["teams"][1]["covers_taken"], 0);
  std::set<std::string> brains;
  // A set drops the repeats, so the comparison wants exactly these two brains, with neither
  // missing and no third.
  for (const nlohmann::json& n : r["brain_nodes"]) brains.insert(n["brain"]);
  EXPECT_EQ(brains, (std::set<std::string>{"soldier.brain.json", "rusher.brain.json"})) << "node times per brain";
}

TEST_F(SkirmishMatch, TheReplayShowsEachSoldiersNodesTargetAndEventsAndTheTraceEveryTransition) {
  const CliResult run = Run({"--seed", "3", "--minutes", "0.5", "--replay", Path("m.html")});
  ASSERT_EQ(run.code, 0) << run.err;
  // The trace of every agent is long: a short, small match shows it.
  const CliResult traced = Run({"--seed", "3", "--minutes", "0.1", "--team-size", "2", "--trace", Path("m.jsonl")});
  ASSERT_EQ(traced.code, 0) << traced.err;
  const nlohmann::json d = HoldoutAppTest::ReplayDataOfFile(Path("m.html"));
  ASSERT_TRUE(d.is_object());
  // Two teams of 8 give 16 tracks. A soldier who returned under a new track would raise the
  // number.
  EXPECT_EQ(d["entities"].size(), 16u) << "one track a soldier: nobody comes back";
  std::set<std::string> kinds;
  for (const nlohmann::json& s : d["shapes"]) kinds.insert(s["kind"]);
  for (const char* kind : {"floor", "solid", "cover", "tall cover", "darkness", "light", "grass", "search", "spawn"})
    EXPECT_TRUE(kinds.count(kind)) << kind;
  std::set<std::string> nodes;
  bool sawTarget = false;
  for (const nlohmann::json& e : d["entities"])
    for (const nlohmann::json& entry : e["details"]) {
      // Each entry is an array, and its second element holds the state shown for the soldier.
      const nlohmann::json& detail = entry[1];
      ASSERT_TRUE(detail.contains("layers")) << detail;
      EXPECT_EQ(detail["layers"][0]["layer"], "Combat");
      nodes.insert(detail["layers"][0]["node"]);
      // The text none stands for no target. Any other value must begin with a team's name, so a
      // target that is some other object fails.
      if (detail["target"] != "none") {
        sawTarget = true;
        const std::string name = detail["target"];
        EXPECT_TRUE(name.rfind("Blue ", 0) == 0 || name.rfind("Red ", 0) == 0) << "a soldier, not " << name;
      }
      EXPECT_TRUE(detail.contains("last events"));
      EXPECT_TRUE(detail.contains("target visible"));
    }
  EXPECT_TRUE(nodes.count("Advance"));
  // At least three different nodes must occur, so soldiers who stay in their first node wouldn't
  // pass.
  EXPECT_GT(nodes.size(), 2u);
  EXPECT_TRUE(sawTarget);
  EXPECT_GT(d["shots"].size(), 0u);

  std::ifstream trace(Path("m.jsonl"));
  std::string line;
  // The first line names the format and isn't an event. It is taken off before the loop counts
  // transitions.
  ASSERT_TRUE(std::getline(trace, line));
  EXPECT_EQ(nlohmann::json::parse(line)["format"], "holdout.trace/1");
  int transitions = 0;
  while (std::getline(trace, line)) transitions += nlohmann::json::parse(line)["type"] == "transition";
  EXPECT_GE(transitions, 4) << "each of the four agents enters its first node";
  // Goes through everything both runs left in the folder. A file still ending in .partial would
  // mean that an output was never finished.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().extension() == ".partial", false) << entry.path();
}

}  // namespace
