/*
 * Tests the play command on two levels: through the command line, where exit codes, printed text
 * and written files are checked, and through PlaySession, which fills a RunReport that can be
 * compared directly. ReportJson and WriteReportText turn that report into the forms a user sees,
 * and the tests check them against the same numbers. Files go into a folder per process that is
 * removed after each test. Most checks are bounds instead of exact counts, so the game can be
 * tuned without breaking them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "options.h"
#include "cli_test_support.h"
#include "play_command.h"

namespace {

using HoldoutAppTest::CliResult;

// The play command on the program's command line.
CliResult Play(std::vector<std::string> args) {
  // Cli puts the program name in front of this, so the command line becomes "holdout play" and
  // then the arguments.
  args.insert(args.begin(), "play");
  return HoldoutAppTest::Cli(std::move(args));
}

class PlayCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("holdout_play_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Builds a path only; nothing is created, which lets tests name files in folders that do not
  // exist.
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(PlayCommand, PlaysIntoTheLevelAndWritesTheReportAndThePicture) {
  // Half a minute is 30 seconds in the level, the figure the time checks below start from.
  const CliResult r = Play({"--minutes", "0.5", "--seed", "7", "--report", File("run.json"), "--png", File("run.png")});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* line : {"outcome            time limit", "scenes             Splash -> MainMenu -> Gameplay",
                           "enemies", "diamonds", "upgrades", "damage taken", "shots fired", "daggers thrown",
                           "log lines          info", "x real time (", "x in the level)"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

  std::ifstream in(File("run.json"));
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["format"], "holdout.report/1");
  EXPECT_EQ(j["outcome"], "time limit");
  EXPECT_EQ(j["seed"], 7);
  // The time limit counts the level alone. The splash and menu come on top, in simulated_seconds.
  EXPECT_NEAR(j["level_seconds"].get<double>(), 30.0, 0.05);
  // The shipped splash fills its bar in four seconds; the menu adds a few more.
  EXPECT_GT(j["simulated_seconds"].get<double>(), 30.0 + 4.0);
  EXPECT_LT(j["simulated_seconds"].get<double>(), 30.0 + 60.0);
  // 34 simulated seconds, 30 in the level and 4 of splash, at 60 frames a second make 2040 frames.
  EXPECT_GT(j["frames"].get<long long>(), 60 * 34);
  EXPECT_GT(j["enemies_spawned"].get<int>(), 10);
  EXPECT_GT(j["enemies_killed"].get<int>(), 0);
  EXPECT_GE(j["diamonds_collected"].get<int>(), 0);
  EXPECT_TRUE(j["upgrades"].contains("OverlapSphereFinder"));
  EXPECT_TRUE(j["upgrades"].contains("SpinningGOHandle"));
  EXPECT_GE(j["damage_taken"].get<double>(), 0.0);
  EXPECT_GT(j["real_seconds"].get<double>(), 0.0);
  EXPECT_GT(j["level_real_seconds"].get<double>(), 0.0);
  // Real time in the level is a part of the real time of the whole session, so it can equal the
  // total but not exceed it.
  EXPECT_LE(j["level_real_seconds"].get<double>(), j["real_seconds"].get<double>());
  EXPECT_GT(j["level_speed_up"].get<double>(), 0.0);
  EXPECT_EQ(j["scenes"], nlohmann::json::array({"Splash", "MainMenu", "Gameplay"}));

  std::ifstream png(File("run.png"), std::ios::binary);
  // A PNG file starts with a byte that is not text, followed by the letters PNG, so the comparison
  // skips the first. The zero fill makes a missing or short file compare unequal.
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST_F(PlayCommand, TheSameSeedGivesTheSameReportApartFromRealTime) {
  HoldoutApp::PlayOptions o;
  o.seed = 42;
  o.minutes = 0.75;
  HoldoutApp::RunReport first, second, other;
  std::string error;
  ASSERT_TRUE(HoldoutApp::PlaySession(o, first, error)) << error;
  ASSERT_TRUE(HoldoutApp::PlaySession(o, second, error)) << error;
  // Passing false leaves out the real-time figures, which differ from run to run. With them in,
  // two equal sessions would not compare equal.
  EXPECT_EQ(HoldoutApp::ReportJson(first, false).dump(1), HoldoutApp::ReportJson(second, false).dump(1));
  EXPECT_GT(first.enemiesKilled, 0);
  EXPECT_GT(first.ads.TotalShows(), 0u) << "the ads are part of what a seed repeats";
  o.seed = 43;
  ASSERT_TRUE(HoldoutApp::PlaySession(o, other, error)) << error;
  // Guards the check above from passing merely because the report ignores the seed.
  EXPECT_NE(HoldoutApp::ReportJson(first, false), HoldoutApp::ReportJson(other, false)) << "the seed matters";
}

TEST_F(PlayCommand, TheStartUpsAdObjectsShowTheMenusAdsThroughTheRouter) {
  using Holdout::Services::AdFormat;
  using Holdout::Services::AdNetwork;
  HoldoutApp::PlayOptions o;
  o.seed = 5;
  o.minutes = 0.1;
  HoldoutApp::RunReport r;
  std::string error;
  ASSERT_TRUE(HoldoutApp::PlaySession(o, r, error)) << error;
  // The shipped configuration enables AppLovin: the UI manager's banner and
  // the Play button's interstitial both reach it through the router.
  const Kestrivane::AdsReportRow* banner = r.ads.Find(AdNetwork::AppLovin, AdFormat::Banner);
  const Kestrivane::AdsReportRow* interstitial = r.ads.Find(AdNetwork::AppLovin, AdFormat::Interstitial);
  // Find gives a null pointer when the report has no such row, so both are asserted before they
  // are read.
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(interstitial, nullptr);
  EXPECT_GE(banner->shows, 1u);
  EXPECT_GE(interstitial->shows, 1u);
  EXPECT_GE(r.ads.TotalShows(), 2u);

  const nlohmann::json j = HoldoutApp::ReportJson(r, false);
  // The JSON and the text are compared with the row itself, not with fixed numbers, so they hold
  // however many ads the session shows.
  EXPECT_EQ(j["ads"]["AppLovin"]["Banner"]["shows"], banner->shows);
  EXPECT_EQ(j["ads"]["AppLovin"]["Interstitial"]["requests"], interstitial->requests);
  std::ostringstream text;
  HoldoutApp::WriteReportText(r, text);
  EXPECT_NE(text.str().find("ads shown          " + std::to_string(r.ads.TotalShows()) + " of "), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("AppLovin         Banner " + std::to_string(banner->shows) + "/"), std::string::npos)
      << text.str();
}

TEST_F(PlayCommand, EnemiesSetsTheLevelsTargetOfLiveEnemies) {
  HoldoutApp::PlayOptions o;
  o.seed = 3;
  o.minutes = 0.2;
  // Well above what the level spawns by itself in 0.2 minutes, or 12 seconds, as the second
  // session shows with fewer than 60.
  o.enemies = 60;
  HoldoutApp::RunReport crowded, usual;
  std::string error;
  ASSERT_TRUE(HoldoutApp::PlaySession(o, crowded, error)) << error;
  // In the options -1 leaves the level's own target in place. On the command line the same value
  // is refused, as the next test checks.
  o.enemies = -1;
  ASSERT_TRUE(HoldoutApp::PlaySession(o, usual, error)) << error;
  EXPECT_GE(crowded.enemiesSpawned, 60);
  EXPECT_LT(usual.enemiesSpawned, 60);
}

TEST_F(PlayCommand, BadSettingsAreRefusedWithAReason) {
  // Each case pairs arguments with a word the message must contain, so the user learns which
  // setting was wrong.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--minutes", "-1"}, "minutes"},
      {{"--fps", "0"}, "fps"},
      {{"--enemies", "-1"}, "enemies"},
      {{"--enemies", "many"}, "enemies"},
      {{"--data", File("nowhere")}, "nowhere"},
  };
  for (const auto& c : cases) {
    const CliResult r = Play(c.args);
    EXPECT_NE(r.code, 0) << c.args[0];
    // Both streams are searched, since the test does not care which one carries the reason.
    EXPECT_NE((r.err + r.out).find(c.says), std::string::npos) << c.args[0] << ": " << r.err << r.out;
  }
}

TEST_F(PlayCommand, AReportThatCannotBeWrittenIsAnError) {
  // The session of 0.05 minutes, or 3 seconds, is valid in itself, so the exit code can only come
  // from writing the report.
  const CliResult r = Play({"--minutes", "0.05", "--report", File("missing/dir/run.json")});
  EXPECT_EQ(r.code, HoldoutApp::kExitWriteFailed);
  EXPECT_NE(r.err.find("cannot write the report: " + File("missing/dir/run.json") + ": cannot write into " +
                       File("missing/dir") + " (No such file or directory)"),
            std::string::npos)
      << r.err;
}

}  // namespace
