// data/scenes/sentries.scene.json is written by the generator below: the
// skirmish level with AI soldiers of two sides, sentries and watchmen. To
// regenerate it after changing the level, the soldier or the generator, run
//   HOLDOUT_WRITE_SCENES=1 app_tests --gtest_filter='SentriesScene.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_test_support.h"

namespace {

using HoldoutAppTest::Cli;
using nlohmann::json;

const std::string kData = std::string(HOLDOUT_SOURCE_DIR) + "/data";
const std::string kScenePath = kData + "/scenes/sentries.scene.json";

// Exceptions are turned off, so a missing or malformed file gives a discarded value instead of a
// throw.
json ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return json::parse(in, nullptr, false);
}

// Binary mode keeps the bytes as they are on disk, which the exact comparisons below rely on; a
// file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every "id" and "ref" of an inlined prefab copy gets the copy's prefix, so
// the copies of one document stay apart.
void Prefix(json& j, const std::string& prefix) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // An id or ref string is rewritten in place; anything else is searched further, and a plain
      // number or string ends the recursion unchanged. With the prefix "agent0_" an id "gun"
      // becomes "agent0_gun", and a ref to "gun" changes the same way, so links inside one copy
      // still hold.
      if ((it.key() == "id" || it.key() == "ref") && it.value().is_string())
        it.value() = prefix + it.value().get<std::string>();
      else
        Prefix(it.value(), prefix);
    }
  } else if (j.is_array()) {
    for (json& e : j) Prefix(e, prefix);
  }
}

struct Agent {
  const char* name;
  int side;
  const char* brain;
  float x, z, yaw;
};

json MakeSentriesScene() {
  json scene = ReadJson(kData + "/scenes/skirmish.scene.json");
  // The master copy stays const: each agent prefixes a copy of its own, so prefixes never pile up.
  const json soldier = ReadJson(kData + "/prefabs/ai_soldier.prefab.json")["root"];
  scene["name"] = "Sentries";
  const Agent agents[] = {
      {"Sentry West A", 0, "brains/sentry.brain.json", -16, -6, 90},
      {"Sentry West B", 0, "brains/sentry.brain.json", -16, 6, 90},
      {"Watchman West", 0, "brains/watchman.brain.json", -12, 0, 90},
      {"Sentry East A", 1, "brains/sentry.brain.json", 16, -6, 270},
      {"Sentry East B", 1, "brains/sentry.brain.json", 16, 6, 270},
      {"Watchman East", 1, "brains/watchman.brain.json", 12, 0, 270},
  };
  int n = 0;
  for (const Agent& a : agents) {
    json o = soldier;
    // n counts up once per agent, giving "agent0_" to "agent5_" for the six rows above.
    Prefix(o, "agent" + std::to_string(n++) + "_");
    o["name"] = a.name;
    o["position"] = {a.x, 0.0, a.z};
    o["rotation"] = {0.0, a.yaw, 0.0};
    // The side goes into the Actor component the prefab brings along; without such a component no
    // side would be written, and nothing here would report it.
    for (json& c : o["components"])
      if (c["type"] == "Actor") c["fields"]["Side"] = a.side;
    o["components"].push_back({{"type", "AIController"}, {"fields", {{"Brain", a.brain}}}});
    scene["objects"].push_back(o);
  }
  return scene;
}

TEST(SentriesScene, CommittedFileIsTheGeneratorsOutput) {
  // Indentation and the final newline are part of the comparison, so a hand edit fails even where
  // the JSON means the same.
  const std::string generated = MakeSentriesScene().dump(2) + "\n";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // comparison reads them back.
  if (std::getenv("HOLDOUT_WRITE_SCENES")) std::ofstream(kScenePath, std::ios::binary) << generated;
  EXPECT_EQ(ReadFile(kScenePath), generated) << "regenerate with HOLDOUT_WRITE_SCENES=1";
}

class AiTrace : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("holdout_trace_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the sentries for `seconds` and returns the trace's lines.
  std::vector<json> Run(const std::string& seed, const std::string& name, const char* seconds = "20") {
    const std::string path = (dir_ / name).string();
    const auto r = Cli({"run", kScenePath, "--seconds", seconds, "--seed", seed, "--data", kData, "--trace", path});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("trace        " + path), std::string::npos) << r.out;
    // The raw text is kept under the trace's name so that two runs can be compared byte for byte.
    text_[name] = ReadFile(path);
    std::vector<json> lines;
    std::istringstream in(text_[name]);
    // A malformed line is stored as a discarded value, so the caller can name its index.
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
    return lines;
  }
  std::filesystem::path dir_;
  std::map<std::string, std::string> text_;
};

TEST_F(AiTrace, AgentsSeeTargetShareAndReactAndTheTraceSaysSo) {
  const std::vector<json> lines = Run("5", "a.jsonl", "40");
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[0], json({{"format", "holdout.trace/1"}}));
  std::set<std::string> agents, events, causes, entered;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const json& l = lines[i];
    ASSERT_FALSE(l.is_discarded()) << i;
    agents.insert(l["agent"]["name"].get<std::string>());
    if (l["type"] == "event") events.insert(l["event"].get<std::string>());
    if (l["type"] == "transition") {
      causes.insert(l["cause"].get<std::string>());
      // The name of the state entered may be something other than a string, on which get would
      // throw.
      if (l["to"]["name"].is_string()) entered.insert(l["to"]["name"].get<std::string>());
    }
  }
  EXPECT_EQ(agents.size(), 6u);
  for (const char* e : {"Spawned", "FriendSpawned", "NewTarget", "TargetVisible", "HearFriendTarget", "GetHit", "Dead"})
    EXPECT_TRUE(events.count(e)) << e;
  for (const char* c : {"init", "success", "failure", "event", "any"}) EXPECT_TRUE(causes.count(c)) << c;
  for (const char* n : {"Patrol", "Walk Out", "Shoot", "Investigate", "Round", "Step Out", "Raise", "Fight"})
    EXPECT_TRUE(entered.count(n)) << n;
}

TEST_F(AiTrace, TheSameSeedGivesTheSameTrace) {
  Run("11", "first.jsonl", "8");
  Run("11", "second.jsonl", "8");
  EXPECT_EQ(text_["first.jsonl"], text_["second.jsonl"]);
}

TEST_F(AiTrace, AnUnwritableTraceIsReportedBeforeRunning) {
  // SetUp creates dir_ alone, so the folder "missing" does not exist and the trace cannot be
  // opened.
  const auto r = Cli({"run", kScenePath, "--seconds", "1", "--data", kData, "--trace",
                      (dir_ / "missing" / "t.jsonl").string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("cannot write the trace file"), std::string::npos) << r.err;
}

}  // namespace
