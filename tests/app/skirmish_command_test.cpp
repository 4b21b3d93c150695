/*
 * Runs the skirmish command on a small data folder written by the test itself, so the results
 * don't depend on the shipped level or soldier. The fixture writes good and broken files side by
 * side, and Args builds a command line that uses the good ones unless a test names others. One
 * test checks a short match in the printed report, the JSON and the picture; the others check that
 * bad input ends in a message and, for the table of cases, that no output file appears.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_test_support.h"

namespace {

using HoldoutAppTest::Cli;
using HoldoutAppTest::CliResult;

// A data folder of its own: a flat field with the two spawn areas, the
// shipped brains, and a soldier made of a body, an actor and a health.
class SkirmishCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("holdout_skirmish_" + std::to_string(::getpid()));
    // Only commands write into out, so a test can check that it is still empty after a refusal.
    for (const char* sub : {"scenes", "prefabs", "brains", "out"}) std::filesystem::create_directories(dir_ / sub);
    // The ground is 1 high and centred at y -0.5, which puts its top at y 0, the height of the
    // spawn areas. These lie 40 apart, 20 to either side of the middle.
    Write("scenes/field.scene.json", R"({"format": "holdout.scene/1", "name": "Field", "objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [60, 1, 30]}}]},
      {"name": "West", "position": [-20, 0, 0],
       "components": [{"type": "SpawnArea", "fields": {"Side": 0, "Size": [4, 0, 10]}}]},
      {"name": "East", "position": [20, 0, 0],
       "components": [{"type": "SpawnArea", "fields": {"Side": 1, "Size": [4, 0, 10]}}]}]})");
    // A height of 1.8 centred at 0.9 puts the soldier's feet at its own origin, so it stands on
    // the ground when placed at y 0.
    Write("prefabs/ai_soldier.prefab.json", R"({"format": "holdout.prefab/1", "root": {"name": "Soldier",
      "components": [{"type": "CharacterController", "fields": {"center": [0, 0.9, 0], "radius": 0.4, "height": 1.8}},
                     {"type": "Actor"}, {"type": "CharacterHealth"}, {"type": "AIController"}]}})");
    std::filesystem::copy(std::string(HOLDOUT_SOURCE_DIR) + "/data/brains/sentry.brain.json",
                          dir_ / "brains" / "sentry.brain.json");
    // This text and the scene after it stop in the middle of a value and fail as JSON. The bare
    // scene is valid but has no spawn area, so it fails later, when the teams are to be placed.
    Write("brains/broken.brain.json", R"({"format": "holdout.brain/1", "Layers": )");
    Write("scenes/broken.scene.json", R"({"format": "holdout.scene/1", "name": "Broken", "objects": [)");
    Write("scenes/bare.scene.json", R"({"format": "holdout.scene/1", "name": "Bare", "objects": [{"name": "A"}]})");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Opening the stream empties an existing file, so a test can replace what SetUp wrote. The
  // subfolder must exist already.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The command on the test's data, with the test's level and brain unless `more` names others.
  std::vector<std::string> Args(std::vector<std::string> more) const {
    // Args({"--brains", "missing"}) gives skirmish, --data with the folder, --scene
    // scenes/field.scene.json, --brains missing. The default for an option is left out when the
    // test gives it, so no option appears twice.
    std::vector<std::string> args = {"skirmish", "--data", dir_.string()};
    for (const char* option : {"--scene", "--brains"})
      if (std::find(more.begin(), more.end(), option) == more.end())
        args.insert(args.end(), {option, option == std::string("--scene") ? "scenes/field.scene.json" : "sentry"});
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::filesystem::path dir_;
};

TEST_F(SkirmishCommand, AMatchWithoutAWinnerEndsAtTheTimeLimitWithBothTeamsReported) {
  // 0.05 minutes are 3 s, which makes 180 frames at 60 a second.
  const CliResult r = Cli(Args({"--team-size", "3", "--minutes", "0.05", "--seed", "4", "--report",
                                Path("out/match.json"), "--png", Path("out/match.png")}));
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* line : {"outcome            time limit", "seed               4", "teams              3 v 3",
                           "simulated          3.0 s, 180 frames", "x real time", "alive at the end   3",
                           "brain              sentry.brain.json", "seconds in cover", "searches", "events sent"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

  std::ifstream in(Path("out/match.json"));
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  // A missing or broken file parses to a discarded value without throwing. The test stops here
  // then, because the lookups below need an object.
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["format"], "holdout.skirmish/1");
  EXPECT_EQ(j["outcome"], "time limit");
  EXPECT_TRUE(j["winner"].is_null());
  EXPECT_EQ(j["seed"], 4);
  EXPECT_EQ(j["frames"], 180);
  ASSERT_EQ(j["teams"].size(), 2u);
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(j["teams"][t]["side"], t);
    EXPECT_EQ(j["teams"][t]["alive"], 3);
    EXPECT_EQ(j["teams"][t]["deaths"], 0);
    EXPECT_EQ(j["teams"][t]["brain"], "sentry.brain.json");
    // The margin of 0.01 s is smaller than one frame (about 0.017 s), so leaving out a single
    // frame of one soldier would fail.
    EXPECT_NEAR(j["teams"][t]["seconds_alive"].get<double>(), 9.0, 0.01) << "three soldiers for three seconds";
  }
  EXPECT_GT(j["real_seconds"].get<double>(), 0.0);
  EXPECT_TRUE(std::filesystem::file_size(Path("out/match.png")) > 0);
}

TEST_F(SkirmishCommand, BadInputIsRefusedWithOneMessageNamingItAndWritesNothing) {
  const struct {
    std::vector<std::string> args;
    const char* says;
    bool optionCheck;  // refused by the option parser rather than by the match
  } cases[] = {
      {{"--brains", "missing"}, "brains/missing.brain.json", false},
      {{"--brains", "sentry,broken"}, "broken.brain.json", false},
      {{"--brains", "sentry,sentry,sentry"}, "--brains takes one brain or two", false},
      {{"--brains", ","}, "--brains takes one brain or two", false},
      {{"--scene", "scenes/nowhere.scene.json"}, "nowhere.scene.json", false},
      {{"--scene", "scenes/broken.scene.json"}, "broken.scene.json", false},
      {{"--scene", "scenes/bare.scene.json"}, "no spawn area of Side 0", false},
      {{"--report", Path("no/such/folder/match.json")}, "no/such/folder", false},
      {{"--team-size", "0"}, "team-size", true},
      {{"--minutes", "-1"}, "minutes", true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = Args(c.args);
    args.insert(args.end(), {"--replay", Path("out/r.html"), "--png", Path("out/r.png")});
    // The row about the missing folder brings its own --report. All the others get a good path, so
    // a file written too early would show up in out.
    if (c.args[0] != "--report") args.insert(args.end(), {"--report", Path("out/r.json")});
    const CliResult r = Cli(args);
    EXPECT_NE(r.code, 0) << c.says;
    EXPECT_NE((r.err + r.out).find(c.says), std::string::npos) << c.says << ": " << r.err << r.out;
    if (!c.optionCheck) {
      EXPECT_EQ(r.err.rfind("holdout skirmish: ", 0), 0u) << r.err;
      // Exactly one line break means one message: the same error may not be reported again by an
      // outer layer.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message: " << r.err;
    }
    // The folder is shared by all rows and must stay empty: no report, replay, picture or
    // temporary file, even when the bad value is found late.
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "out")) << c.says;
  }
}

TEST_F(SkirmishCommand, ASoldierPrefabWithoutHealthIsRefused) {
  // Replaces the fixture's prefab with one that still has an Actor but no CharacterHealth. The
  // message must name both the file and the component.
  Write("prefabs/ai_soldier.prefab.json",
        R"({"format": "holdout.prefab/1", "root": {"name": "Soldier", "components": [{"type": "Actor"}]}})");
  const CliResult r = Cli(Args({"--minutes", "0.01"}));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("ai_soldier.prefab.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("CharacterHealth"), std::string::npos) << r.err;
}

}  // namespace
