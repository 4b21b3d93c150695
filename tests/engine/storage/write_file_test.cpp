/*
 * Writes through WriteFileReplacing into a real directory, then checks the bytes, permission bits,
 * links and error text that result. The fixture gives each test a directory of its own, and its
 * helpers read a file back or list what the directory holds. The tests need a POSIX file system,
 * since they create FIFOs and symbolic links.
 */
#include "engine/storage/write_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Holdout {
namespace {

namespace fs = std::filesystem;

class WriteFile : public testing::Test {
 protected:
  void SetUp() override {
    // The test name and process id together keep tests apart when several processes run them at
    // the same time.
    dir = fs::path(testing::TempDir()) / ("holdout_write_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                          "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A file that cannot be opened reads as an empty string, so the tests expect non-empty contents
  // to prove that a file exists.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // directory_iterator gives entries in no fixed order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

TEST_F(WriteFile, NewAndExistingFilesGetTheBytesAndKeepTheirMode) {
  const fs::path file = dir / "out.json";
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(file.string(), "first", error)) << error;
  EXPECT_EQ(Read(file), "first");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteFileReplacing(file.string(), "second", error)) << error;
  EXPECT_EQ(Read(file), "second");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(), std::vector<std::string>{"out.json"}) << "no temporary file left";
}

TEST_F(WriteFile, ALinkIsWrittenThroughToItsTargetAndStaysALink) {
  fs::create_directory(dir / "real");
  std::ofstream(dir / "real" / "brain.json") << "old";
  fs::create_symlink(dir / "real" / "brain.json", dir / "hop");
  // A relative link resolves against the folder that holds it, so the chain runs link.json, hop,
  // real/brain.json.
  fs::create_symlink("hop", dir / "link.json");                      // relative, through a second link
  fs::create_symlink("real/fresh.json", dir / "dangling.json");      // its target does not exist yet
  std::string error;
  ASSERT_TRUE(WriteFileReplacing((dir / "link.json").string(), "new", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_TRUE(fs::is_symlink(dir / "hop"));
  EXPECT_EQ(Read(dir / "real" / "brain.json"), "new");
  ASSERT_TRUE(WriteFileReplacing((dir / "dangling.json").string(), "made", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.json"));
  EXPECT_EQ(Read(dir / "real" / "fresh.json"), "made");
}

TEST_F(WriteFile, WhatCannotBeReplacedIsRefusedWithTheReason) {
  fs::create_directory(dir / "folder");
  // Opening a FIFO for writing normally blocks until a reader appears, so its type has to be found
  // out before any such open or the test would hang.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "fifo", dir / "to_fifo");
  fs::create_symlink("loop_b", dir / "loop_a");
  fs::create_symlink("loop_a", dir / "loop_b");
  std::ofstream(dir / "plain") << "x";
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {dir / "folder", "is a folder, not a file"},
      {dir / "fifo", "not a regular file"},
      {dir / "to_fifo", "not a regular file"},
      {dir / "missing" / "out.json", "No such file or directory"},
      {dir / "plain" / "out.json", "Not a directory"},
      {dir / "loop_a", "cannot follow the link"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteFileReplacing(c.path.string(), "bytes", error)) << c.path;
    // Searching backwards from position 0 can match only at the start, so the error must begin
    // with the path as the caller gave it. For to_fifo that is the link, not its target.
    EXPECT_EQ(error.rfind(c.path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_EQ(Read(dir / "plain"), "x");
}

}  // namespace
}  // namespace Holdout
