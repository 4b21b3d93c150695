/*
 * Plays a session with a replay file and checks what the recording holds once it is read back out
 * of the HTML page. The level gives shapes and bounds, moving things give entity tracks, and
 * scenes, screens and ads give the timeline. The second test covers a path that cannot be written.
 */
#include <gtest/gtest.h>


#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_test_support.h"
#include "play_command.h"
#include "replay_test_support.h"

namespace {

using HoldoutAppTest::CliResult;

// The play command on the program's command line.
CliResult Play(std::vector<std::string> args) {
  args.insert(args.begin(), "play");
  return HoldoutAppTest::Cli(std::move(args));
}

class PlayReplay : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("holdout_play_replay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(PlayReplay, RecordsTheLevelTheSoldierItsFoesAndTheSessionsTimeline) {
  const CliResult r = Play({"--minutes", "1", "--seed", "1", "--replay", File("session.html")});
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json d = HoldoutAppTest::ReplayDataOfFile(File("session.html"));
  ASSERT_TRUE(d.is_object());
  EXPECT_EQ(d["format"], "holdout.replay/1");
  // Sampled from the level on, ten times a second.
  EXPECT_NEAR(d["frames"].get<int>(), 600, 2);
  EXPECT_GT(d["shapes"].size(), 10u) << "walls, crates and pillars";

  std::map<std::string, int> tracks;
  const nlohmann::json& b = d["bounds"];
  for (const nlohmann::json& e : d["entities"]) {
    // Counts tracks, not objects: an object that leaves and comes back adds a further one.
    ++tracks[e["style"]];
    // Bounds are ordered lowest x, lowest z, highest x, highest z. Every sampled position must lie
    // within them, edges included.
    for (std::size_t i = 0; i < e["x"].size(); ++i) {
      EXPECT_GE(e["x"][i].get<int>(), b[0].get<int>());
      EXPECT_LE(e["x"][i].get<int>(), b[2].get<int>());
      EXPECT_GE(e["z"][i].get<int>(), b[1].get<int>());
      EXPECT_LE(e["z"][i].get<int>(), b[3].get<int>());
    }
    EXPECT_TRUE(d["styles"].contains(e["style"].get<std::string>()));
  }
  EXPECT_EQ(tracks["soldier"], 1);
  EXPECT_GT(tracks["enemy"], 5);
  EXPECT_GT(tracks["green diamond"] + tracks["red diamond"], 0);
  EXPECT_GT(tracks["blade"], 0);
  const auto soldier = std::find_if(d["entities"].begin(), d["entities"].end(),
                                    [](const nlohmann::json& e) { return e["style"] == "soldier"; });
  // Health is stored in tenths, so 1000 means 100 points.
  EXPECT_EQ(soldier->at("max_health"), 1000);
  ASSERT_FALSE(soldier->at("details").empty());
  // A detail is a pair of sample index and object, so the panel's keys are in element 1.
  EXPECT_TRUE(std::any_of(soldier->at("details").begin(), soldier->at("details").end(),
                          [](const nlohmann::json& d) { return d[1].contains("bullets loaded"); }))
      << "the gun's magazine is in the soldier's panel";
  EXPECT_GT(d["marks"].size(), 0u) << "where enemies died";

  std::set<std::string> timeline;
  // An entry holds the sample index, the kind and the text, in that order. Kind and text are
  // joined into one string, so that "scene: Splash" can be looked up whatever its time.
  for (const nlohmann::json& t : d["timeline"]) timeline.insert(t[1].get<std::string>() + ": " + t[2].get<std::string>());
  for (const char* entry : {"scene: Splash", "scene: MainMenu", "scene: Gameplay", "ui: MainMenu", "ui: PlayScreen",
                            "ad: AppLovin Banner shown", "ad: AppLovin Interstitial shown"})
    EXPECT_TRUE(timeline.count(entry)) << entry;

  // Status is stored only when it changes, so the last entry is the state in which the session
  // ended.
  const nlohmann::json& last = d["status"].back()[1];
  for (const char* key : {"health", "upgrade bar", "enemies", "daggers level", "blades level"})
    EXPECT_TRUE(last.contains(key)) << key;
}

TEST_F(PlayReplay, AReplayThatCannotBeWrittenIsAnErrorAndLeavesNoFile) {
  const std::string path = File("missing/session.html");
  const CliResult r = Play({"--minutes", "0.05", "--replay", path});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
  // A failed write must not create the parent folder either.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

}  // namespace
