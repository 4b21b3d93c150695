/*
 * Runs the program's command line inside the test process through Cli, which hands back the exit
 * code, stdout and stderr, and judges each command by those three and by the files it leaves
 * behind. Two fixtures make a temporary folder before each test and remove it afterwards: one
 * holds a single tiny scene, the other receives copies of the shipped data for a case to damage.
 * Failures are matched by a piece of the message together with an exit code, so both the wording
 * and the codes tested here are part of what the commands promise.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli.h"
#include "cli_test_support.h"
#include "options.h"

namespace {

using HoldoutAppTest::Cli;
using HoldoutAppTest::CliResult;

// Data folder with one registered scene of two objects. The tests count on that number and on the
// name First, so a change to the scene text changes what they must expect.
class RunCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders. Tests
    // within one process run in turn and TearDown removes the folder, so they can share the name.
    dir_ = std::filesystem::temp_directory_path() / ("holdout_run_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "scenes");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a command reads it.
    std::ofstream(dir_ / "scenes" / "first.scene.json")
        << R"({"format": "holdout.scene/1", "name": "First", "objects": [{"name": "A"}, {"name": "B"}]})";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Scene() const { return (dir_ / "scenes" / "first.scene.json").string(); }
  std::string Data() const { return dir_.string(); }
  std::filesystem::path dir_;
};

TEST_F(RunCommand, ReportsFramesTimeScenesAndObjects) {
  // 2 s at 30 frames a second gives the 60 frames expected below. The tenth of the run falls at
  // 0.2 s, which the memory line is expected to show as 0 s.
  const auto r = Cli({"run", Scene(), "--seconds", "2", "--fps", "30", "--data", Data()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("frames       60\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("simulated    2 s\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scenes       First\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("objects      2\n"), std::string::npos) << r.out;
  // A soak reads its resident memory at a tenth, half and the end of the run.
  const auto memory = r.out.find("memory       ");
  ASSERT_NE(memory, std::string::npos) << r.out;
  // Cuts out the memory line alone, so that the three readings must stand on it and not somewhere
  // else in the report.
  const std::string line = r.out.substr(memory, r.out.find('\n', memory) - memory);
  for (const char* at : {" MB at 0 s, ", " MB at 1 s, ", " MB at 2 s (resident)"})
    EXPECT_NE(line.find(at), std::string::npos) << line;
}

TEST_F(RunCommand, AcceptsARegisteredSceneName) {
  // The argument is the name written inside the scene, not its file name first.scene.json, so the
  // command has to find it through the data folder.
  const auto r = Cli({"run", "First", "--seconds", "0.5", "--data", Data()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("scenes       First\n"), std::string::npos) << r.out;
}

TEST_F(RunCommand, FailsClearlyOnAMissingOrBrokenScene) {
  auto r = Cli({"run", (dir_ / "nope.scene.json").string(), "--data", Data()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("nope.scene.json: cannot read"), std::string::npos) << r.err;

  // Valid JSON with a key the scene reader doesn't know. The message must lead to the spot: the
  // file, then the JSON path, with objects counted from 0.
  std::ofstream(dir_ / "broken.json") << R"({"format": "holdout.scene/1", "name": "X", "objects": [{"colour": 1}]})";
  r = Cli({"run", (dir_ / "broken.json").string(), "--data", Data()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("broken.json: $.objects[0].colour: unknown key"), std::string::npos) << r.err;

  // The scene is good here, so the usage code can only come from the frame rate of 0.
  r = Cli({"run", Scene(), "--fps", "0"});
  EXPECT_EQ(r.code, HoldoutApp::kExitUsage);
}

TEST(Cli, PrintsItsVersion) {
  const auto r = Cli({"--version"});
  EXPECT_EQ(r.code, 0);
  // rfind with position 0 can match only at the very start, so this asks whether the output begins
  // with the text.
  EXPECT_EQ(r.out.rfind("holdout ", 0), 0u) << r.out;
}

TEST(Cli, OptionValuesOutsideTheirTypeOrRangeAreRefusedWithTheOptionsName) {
  // Each row has one bad value. nan compares false with every bound, so a check for too small or
  // too large would let it pass, and it has to be refused as not finite. 1e999 is beyond a double,
  // and 18446744073709551616 is one more than the largest 64-bit seed. The --offline rows cover an
  // infinite end, a nan start, a range running backwards and a negative start.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"play", "--minutes", "nan"}, "--minutes: expected a finite number, got \"nan\""},
      {{"play", "--minutes", "1e999"}, "--minutes: expected a finite number"},
      {{"play", "--fps", "nan"}, "--fps: expected a finite number"},
      {{"play", "--fps", "0.5"}, "--fps: value 0.5 not in range"},
      {{"play", "--seed", "-1"}, "--seed: expected an integer from 0 to 18446744073709551615, got \"-1\""},
      {{"play", "--seed", "18446744073709551616"}, "--seed: expected an integer"},
      {{"run", "x", "--fps", "inf"}, "--fps: expected a finite number"},
      {{"run", "x", "--seconds", "nan"}, "--seconds: expected a finite number"},
      {{"run", "x", "--seed", "1.5"}, "--seed: expected an integer"},
      {{"ads", "simulate", "--minutes", "nan"}, "--minutes: expected a finite number"},
      {{"ads", "simulate", "--seed", "-3"}, "--seed: expected an integer"},
      {{"ads", "simulate", "--offline", "1e308-inf"}, "--offline: expected A-B in seconds"},
      {{"ads", "simulate", "--offline", "nan-5"}, "--offline: expected A-B in seconds"},
      {{"ads", "simulate", "--offline", "5-3"}, "--offline: expected A-B in seconds"},
      {{"ads", "simulate", "--offline", "-1-3"}, "--offline: expected A-B in seconds"},
  };
  for (const auto& c : cases) {
    const auto r = Cli(c.args);
    EXPECT_EQ(r.code, HoldoutApp::kExitUsage) << c.args[1] << " " << c.args.back();
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args.back() << ": " << r.err;
    // Empty stdout shows that the refusal came before the command printed any result.
    EXPECT_EQ(r.out, "") << "nothing ran";
  }
}

// A copy of the shipped data folder that a case then breaks.
class BrokenData : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name joins the process id here, so each test of this fixture has a folder of its
    // own.
    dir_ = std::filesystem::temp_directory_path() /
           ("holdout_broken_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // A run that was killed may have left a folder under the same process id. Its files would make
    // the copy in FreshData throw, because that copy isn't told to overwrite.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Gives every case an undamaged copy, so one case's damage can't reach the next. The name must
  // be new within the test, since copying onto existing files throws.
  std::filesystem::path FreshData(const std::string& name) const {
    const auto data = dir_ / name;
    std::filesystem::copy(HOLDOUT_SOURCE_DATA, data, std::filesystem::copy_options::recursive);
    return data;
  }
  std::filesystem::path dir_;
};

TEST_F(BrokenData, PlayFailsWithoutAReportWhenASceneItNeedsDoesNotLoad) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> breakIt;
    const char* says;
  } cases[] = {
      {"missing level",
       [](const auto& d) { std::filesystem::remove(d / "scenes/gameplay.scene.json"); },
       "Scene 'Gameplay' couldn't be loaded because it is not registered"},
      {"folder for a level",
       [](const auto& d) {
         // The file has to go first, as a folder can't be created under a name that a file holds.
         // The path then exists but can't be read as a scene.
         std::filesystem::remove(d / "scenes/gameplay.scene.json");
         std::filesystem::create_directory(d / "scenes/gameplay.scene.json");
       },
       "Scene 'Gameplay' couldn't be loaded"},
      {"broken panel",
       [](const auto& d) { std::ofstream(d / "ui/panels/exit_panel.prefab.json") << R"({"format": "holdout.prefab/1")"; },
       "exit_panel.prefab.json: not valid JSON"},
      {"broken enemy",
       [](const auto& d) {
         // Well-formed JSON with an unknown key, whereas the panel above lacks its closing brace.
         // This one gets past the parser and must be caught by the check of the keys.
         std::ofstream(d / "prefabs/enemy.prefab.json") << R"({"format": "holdout.prefab/1", "root": {"nme": 1}})";
       },
       "enemy.prefab.json: $.root.nme: unknown key"},
  };
  for (const auto& c : cases) {
    const auto data = FreshData(c.name);
    c.breakIt(data);
    // The report goes beside the data copy, and its absence at the end of the loop shows that a
    // failed start doesn't leave even an empty file.
    const auto report = dir_ / (std::string(c.name) + ".json");
    const auto r = Cli({"play", "--data", data.string(), "--minutes", "0.05", "--report", report.string()});
    EXPECT_EQ(r.code, HoldoutApp::kExitBadInput) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.rfind("holdout play: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out.find("outcome"), std::string::npos) << c.name << ": no report\n" << r.out;
    EXPECT_FALSE(std::filesystem::exists(report)) << c.name;
  }
}

TEST_F(BrokenData, WriteErrorsNameTheReasonAndShareOneExitCode) {
  const std::string brain = std::string(HOLDOUT_SOURCE_DATA) + "/brains/sentry.brain.json";
  const std::string scene = std::string(HOLDOUT_SOURCE_DATA) + "/scenes/arena.scene.json";
  const std::string folder = dir_.string();
  const std::string missing = (dir_ / "missing" / "out").string();
  const std::string fifo = (dir_ / "fifo").string();
  // Opening a FIFO for writing normally waits until someone reads it, and nobody does here. The
  // command has to look at the file's type before opening it, or this test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"play", "--minutes", "0.05", "--png", folder}, folder + ": is a folder, not a file"},
      {{"play", "--minutes", "0.05", "--report", missing}, "(No such file or directory)"},
      {{"navmesh", scene, "--png", folder}, folder + ": is a folder, not a file"},
      {{"brain", "gc", brain, "-o", missing}, missing + ": cannot write into"},
      {{"brain", "gc", brain, "-o", fifo}, fifo + ": not a regular file"},
      {{"brain", "gc", brain, "-o", folder}, folder + ": is a folder, not a file"},
  };
  for (const auto& c : cases) {
    const auto r = Cli(c.args);
    EXPECT_EQ(r.code, HoldoutApp::kExitWriteFailed) << c.args[0] << " " << c.args.back();
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  struct stat st {};
  // lstat looks at the path itself. Had the command moved a finished file over the FIFO, a regular
  // file would be found here.
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left alone";
}

TEST_F(BrokenData, AnAdsConfigurationFileThatCannotBeReadIsAnError) {
  const auto r = Cli({"ads", "simulate", "--config", (dir_ / "missing.json").string(), "--minutes", "0.1"});
  EXPECT_EQ(r.code, HoldoutApp::kExitBadInput);
  // The message must carry the full command, the path and the reason in this order, so the user
  // sees which file was meant.
  EXPECT_NE(r.err.find("holdout ads simulate: " + (dir_ / "missing.json").string() + ": cannot read"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "") << "no empty table";
}

TEST_F(BrokenData, BrainGcWritesThroughALinkToItsTarget) {
  const std::string brain = std::string(HOLDOUT_SOURCE_DATA) + "/brains/sentry.brain.json";
  std::filesystem::create_directory(dir_ / "kept");
  std::filesystem::copy_file(brain, dir_ / "kept" / "sentry.brain.json");
  // The link and its target lie in different folders, so writing to the link's place and writing
  // to the target can be told apart.
  std::filesystem::create_symlink(dir_ / "kept" / "sentry.brain.json", dir_ / "link.brain.json");
  const auto r = Cli({"brain", "gc", brain, "-o", (dir_ / "link.brain.json").string()});
  ASSERT_EQ(r.code, HoldoutApp::kExitOk) << r.err;
  // is_symlink doesn't follow the link. Renaming a new file onto the output path would have
  // replaced the link and failed here.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.brain.json"));
  // Reads the target by its own path, so the brain there has to be whole after the write.
  const auto again = Cli({"brain", "validate", (dir_ / "kept" / "sentry.brain.json").string()});
  EXPECT_EQ(again.code, HoldoutApp::kExitOk) << again.out << again.err;
}

}  // namespace
