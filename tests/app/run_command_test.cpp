#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli_test_support.h"

namespace {

using HoldoutAppTest::Cli;
using HoldoutAppTest::CliResult;

class RunCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("holdout_run_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "scenes");
    std::ofstream(dir_ / "scenes" / "first.scene.json")
        << R"({"format": "holdout.scene/1", "name": "First", "objects": [{"name": "A"}, {"name": "B"}]})";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Scene() const { return (dir_ / "scenes" / "first.scene.json").string(); }
  std::string Data() const { return dir_.string(); }
  std::filesystem::path dir_;
};

TEST_F(RunCommand, ReportsFramesTimeScenesAndObjects) {
  const auto r = Cli({"run", Scene(), "--seconds", "2", "--fps", "30", "--data", Data()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("frames       60\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("simulated    2 s\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scenes       First\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("objects      2\n"), std::string::npos) << r.out;
}

TEST_F(RunCommand, AcceptsARegisteredSceneName) {
  const auto r = Cli({"run", "First", "--seconds", "0.5", "--data", Data()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("scenes       First\n"), std::string::npos) << r.out;
}

TEST_F(RunCommand, FailsClearlyOnAMissingOrBrokenScene) {
  auto r = Cli({"run", (dir_ / "nope.scene.json").string(), "--data", Data()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("nope.scene.json: cannot read"), std::string::npos) << r.err;

  std::ofstream(dir_ / "broken.json") << R"({"format": "holdout.scene/1", "name": "X", "objects": [{"colour": 1}]})";
  r = Cli({"run", (dir_ / "broken.json").string(), "--data", Data()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("broken.json: $.objects[0].colour: unknown key"), std::string::npos) << r.err;

  r = Cli({"run", Scene(), "--fps", "0"});
  EXPECT_NE(r.code, 0);
}

TEST(Cli, PrintsItsVersion) {
  const auto r = Cli({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("holdout ", 0), 0u) << r.out;
}

}  // namespace
