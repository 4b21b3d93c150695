/*
 * Checks KeyValueStore both as a typed map in memory and as a file that must survive reopening,
 * damage and failed saves. File tests use the KeyValueStoreFile fixture, which gives a test its
 * own folder. They write bytes or save through one store, open another on the same path, and then
 * compare values, log lines and folder contents. Damaged files come from cutting or editing an
 * encoded one, or from forging a body with a correct checksum so that the record parser is
 * reached. Since a store with changes saves itself when destroyed, many tests use inner scopes to
 * fix when the file is written.
 */
#include "engine/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/app/log.h"

using namespace Holdout;
namespace fs = std::filesystem;

namespace {

// Independent bitwise CRC-32, to forge files whose checksum is right.
std::uint32_t ReferenceCrc32(std::string_view bytes) {
  // The register starts as all ones and is inverted at the end, the usual CRC-32 convention; with
  // a zero start, leading zero bytes would leave no trace in the result.
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char ch : bytes) {
    // The cast matters where char is signed: 0xff would otherwise widen to 0xffffffff and disturb
    // the upper bits too.
    c ^= static_cast<unsigned char>(ch);
    // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch: c = 1 becomes 0xEDB88320, c = 2 becomes 1.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

std::string Hex(std::uint32_t v) {
  // Eight hex digits and the terminating null; %08x keeps the leading zeros, so the field has a
  // fixed width.
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// The sum covers the body including its last newline but not the checksum line itself. A wrong
// record wrapped this way passes the checksum and is refused for its content.
std::string WithChecksum(const std::string& body) { return body + "crc32 " + Hex(ReferenceCrc32(body)) + "\n"; }

// Matches on the prefix because the rest of such a message holds a system error text or a size
// that the test does not spell out.
bool HasLineStartingWith(const LogCapture& log, LogLevel level, std::string_view prefix) {
  for (const auto& l : log.lines())
    if (l.level == level && l.text.starts_with(prefix)) return true;
  return false;
}

class KeyValueStoreFile : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The test name keeps tests apart and the process id keeps parallel runs apart; the folder is
    // cleared first in case an earlier run was killed before its clean-up.
    dir_ = fs::path(testing::TempDir()) / ("holdout_kvs_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken write permission from the folder, and its content could not be removed
    // without it. The error_code overloads keep a failed clean-up from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  fs::path file() const { return dir_ / "prefs.kvs"; }

  static void Write(const fs::path& path, std::string_view bytes) {
    // Binary mode keeps the damaged bytes exactly as given, and trunc drops what an earlier case
    // left in the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  // Builds the complete warning, so comparing with it fixes the path, the reason and the promise
  // to start empty all at once.
  std::string IgnoredLine(std::string_view reason) const {
    return "KeyValueStore: ignoring \"" + file().string() + "\": " + std::string(reason) + "; starting empty";
  }

  fs::path dir_;
};

// Source text for the damage tests. They search it for "Ann", "FirstTime" and "crc32" to find
// where to cut or edit, so these entries cannot be renamed freely.
std::string GoodFile() {
  KeyValueStore::Entries e;
  e["AudioTurnedOn"] = 1;
  e["FirstTime"] = 1;
  e["name"] = std::string("Ann");
  return KeyValueStore::Encode(e);
}

}  // namespace

TEST(KeyValueStore, InMemoryStoreKeepsTypedValues) {
  KeyValueStore store;
  EXPECT_TRUE(store.inMemory());
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetInt("missing", 7), 7);
  EXPECT_EQ(store.GetFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");

  store.SetInt("AudioTurnedOn", 1);
  store.SetFloat("volume", 0.25f);
  store.SetString("name", "Ann");
  EXPECT_EQ(store.GetInt("AudioTurnedOn"), 1);
  EXPECT_EQ(store.GetFloat("volume"), 0.25f);
  EXPECT_EQ(store.GetString("name"), "Ann");
  EXPECT_TRUE(store.HasKey("volume"));

  // A key read as another type gives the default, as callers expect from
  // player preferences.
  EXPECT_EQ(store.GetInt("volume", -1), -1);
  EXPECT_EQ(store.GetFloat("AudioTurnedOn", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("AudioTurnedOn", "x"), "x");

  // Setting replaces value and type.
  store.SetString("AudioTurnedOn", "yes");
  // The old integer 1 is gone, not hidden behind the string: the read gives the caller's default
  // 5.
  EXPECT_EQ(store.GetInt("AudioTurnedOn", 5), 5);
  EXPECT_EQ(store.GetString("AudioTurnedOn"), "yes");

  store.DeleteKey("volume");
  EXPECT_FALSE(store.HasKey("volume"));
  EXPECT_EQ(store.GetFloat("volume"), 0.0f);
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("name"));
  EXPECT_TRUE(store.entries().empty());
  // A store without a file has nowhere to write, and Save reports success so that callers need not
  // treat it differently.
  EXPECT_TRUE(store.Save());
}

TEST(KeyValueStore, OverlongKeysAreRefused) {
  LogCapture log;
  KeyValueStore store;
  // The limit is inclusive: 1024 bytes are stored silently, one more is refused and logged as an
  // error.
  const std::string longest(KeyValueStore::kMaxKeyLength, 'k');
  store.SetInt(longest, 1);
  EXPECT_EQ(store.GetInt(longest), 1);
  EXPECT_TRUE(log.lines().empty());

  const std::string tooLong(KeyValueStore::kMaxKeyLength + 1, 'k');
  store.SetString(tooLong, "v");
  EXPECT_FALSE(store.HasKey(tooLong));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  // Only the end of the line is compared, which leaves open how the message shows so long a key.
  EXPECT_TRUE(log.lines()[0].text.ends_with(" of 1025 bytes is longer than the 1024-byte limit; not stored"));
}

// Files written by earlier versions must stay readable: the format is fixed.
TEST(KeyValueStore, StoredFormatIsStable) {
  // The records come out sorted by key, with name before volume although volume is inserted first.
  // The newline and the two bytes of the accented letter are written as \x escapes, and the
  // checksum is a fixed number so that a change in either the text or the algorithm shows.
  KeyValueStore::Entries e;
  e["AudioTurnedOn"] = 1;
  e["volume"] = 0.75f;
  e["name"] = std::string("A\"b\n\xc3\xa9");
  EXPECT_EQ(KeyValueStore::Encode(e),
            "holdout.kvstore/1\n"
            "entries 3\n"
            "i \"AudioTurnedOn\" 1\n"
            "s \"name\" \"A\\\"b\\x0a\\xc3\\xa9\"\n"
            "f \"volume\" 0.75\n"
            "crc32 14768398\n");
}

TEST_F(KeyValueStoreFile, ValuesSurviveTwoOpensOfTheSameFile) {
  {
    KeyValueStore store(file());
    EXPECT_FALSE(store.inMemory());
    EXPECT_FALSE(store.HasKey("FirstTime"));
    store.SetInt("FirstTime", 1);
    store.SetFloat("sensitivity", 2.5f);
    EXPECT_TRUE(store.Save());
    // No Save follows, so this value reaches the file only if the destructor at the closing brace
    // writes it.
    store.SetString("name", "after save");  // saved on destruction
  }
  // Opened before the second and third stores, so a complaint from either reopening would show in
  // the final check.
  LogCapture log;
  {
    KeyValueStore store(file());
    EXPECT_EQ(store.GetInt("FirstTime"), 1);
    EXPECT_EQ(store.GetFloat("sensitivity"), 2.5f);
    EXPECT_EQ(store.GetString("name"), "after save");
    // The deletion too is left to the destructor; the third store shows that a removed key counts
    // as a change worth saving.
    store.DeleteKey("sensitivity");
  }
  KeyValueStore again(file());
  EXPECT_FALSE(again.HasKey("sensitivity"));
  EXPECT_EQ(again.GetInt("FirstTime"), 1);
  EXPECT_TRUE(log.lines().empty());
  // Only the store's file is left: no temporary files behind.
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"prefs.kvs"});
}

TEST_F(KeyValueStoreFile, AnyBytesInKeysAndValuesRoundTrip) {
  // The empty key is valid. The null byte needs the explicit length 8, or the string would end
  // after three characters. The last key is made of backslashes, which are escaped in the file, so
  // its written form is longer than the limit that applies to the key itself.
  const std::string keys[] = {"",
                              "with space",
                              "quote\"back\\slash",
                              std::string("nul\0byte", 8),
                              "\n\r\t\x7f",
                              "\xff\xfe\xc3\xa9",
                              std::string(KeyValueStore::kMaxKeyLength, '\\')};
  const float floats[] = {0.1f,
                          -0.0f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          1.0f / 3.0f};
  const int ints[] = {INT_MIN, INT_MAX, 0, -1};
  {
    KeyValueStore store(file());
    // Values are the same strings in reverse order: the empty key gets the 1024 backslashes and
    // the other way round, so the strings are tried on both sides.
    for (std::size_t i = 0; i < std::size(keys); ++i) store.SetString(keys[i], keys[std::size(keys) - 1 - i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) store.SetFloat("f" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < std::size(ints); ++i) store.SetInt("i" + std::to_string(i), ints[i]);
    // NaN is kept out of the table because only its being NaN is checked, not its bit pattern.
    store.SetFloat("nan", std::nanf(""));
    ASSERT_TRUE(store.Save());
  }
  KeyValueStore store(file());
  for (std::size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(store.GetString(keys[i]), keys[std::size(keys) - 1 - i]);
  // Compared by bits because -0.0f == 0.0f is true, so an ordinary comparison would miss a lost
  // sign.
  for (std::size_t i = 0; i < std::size(floats); ++i)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("f" + std::to_string(i))),
              std::bit_cast<std::uint32_t>(floats[i]));
  for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store.GetInt("i" + std::to_string(i)), ints[i]);
  EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
  // Whatever the bytes, the file itself is plain ASCII lines.
  for (const char c : Read(file())) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
}

TEST_F(KeyValueStoreFile, MissingFileIsAnEmptyStoreWithoutComplaint) {
  LogCapture log;
  KeyValueStore store(file());
  EXPECT_TRUE(store.entries().empty());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(store.Save());  // nothing changed: nothing written
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(KeyValueStoreFile, UntrustworthyFilesReadAsEmptyAndAreReportedOnce) {
  const std::string good = GoodFile();
  const std::string header = "holdout.kvstore/1\n";
  std::string changedValue = good;
  // The replacement has the same length, so the layout stays valid and only the checksum can
  // reveal the change.
  changedValue.replace(changedValue.find("Ann"), 3, "Bob");
  std::string zeroedBlock = good;
  // The header line takes bytes 0 to 17, so zeroing bytes 20 to 35 leaves it intact: the file is
  // recognised first and then fails its checksum.
  zeroedBlock.replace(20, 16, std::string(16, '\0'));
  // Two saves of equal length torn into one: the new file's records with the
  // old file's checksum line.
  KeyValueStore::Entries before, after;
  // Both scores have four digits, which gives the two encodings equal size, as the assertion below
  // confirms before they are spliced.
  before["score"] = 1000;
  after["score"] = 2000;
  const std::string oldFile = KeyValueStore::Encode(before), newFile = KeyValueStore::Encode(after);
  ASSERT_EQ(oldFile.size(), newFile.size());
  const std::string torn = newFile.substr(0, newFile.find("crc32")) + oldFile.substr(oldFile.find("crc32"));
  // Takes the stored sum from the last nine bytes, eight digits and a newline, and computes the
  // other over what precedes the checksum line. It needs input that still ends in a whole checksum
  // line.
  const auto mismatch = [](const std::string& bytes) {
    const std::string body = bytes.substr(0, bytes.rfind("crc32 "));
    return "checksum mismatch (stored " + bytes.substr(bytes.size() - 9, 8) + ", computed " +
           Hex(ReferenceCrc32(body)) + ")";
  };

  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"empty file", "", "the file is empty"},
      {"another kind of file", "{\"format\": \"holdout.scene/1\"}\n", "not a key-value store file (unknown header)"},
      {"binary garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\n\n",
                   12),
       "not a key-value store file (unknown header)"},
      {"newer format", "holdout.kvstore/2\n" + good.substr(header.size()),
       "unsupported format version \"holdout.kvstore/2\""},
      {"truncated inside the header", good.substr(0, 8), "the file is truncated (no checksum line)"},
      {"truncated mid-record", good.substr(0, good.find("FirstTime") + 4), "the file is truncated (no checksum line)"},
      {"truncated before the checksum", good.substr(0, good.rfind("crc32")),
       "the file is truncated (no checksum line)"},
      {"truncated inside the checksum", good.substr(0, good.size() - 3), "the file is truncated (no checksum line)"},
      {"changed value", changedValue, mismatch(changedValue)},
      {"zeroed block", zeroedBlock, mismatch(zeroedBlock)},
      {"torn between two saves", torn, mismatch(torn)},
      {"unknown entry type", WithChecksum(header + "entries 1\nx \"k\" 1\n"),
       "line 3: expected an entry of type i, f or s"},
      {"duplicate key", WithChecksum(header + "entries 2\ni \"k\" 1\ni \"k\" 2\n"), "line 4: duplicate key \"k\""},
      {"fewer entries than counted", WithChecksum(header + "entries 2\ni \"k\" 1\n"),
       "line 4: expected 2 entries, found 1"},
      {"more entries than counted", WithChecksum(header + "entries 0\ni \"k\" 1\n"),
       "line 3: more entries than the count says"},
      {"int out of range", WithChecksum(header + "entries 1\ni \"k\" 99999999999\n"), "line 3: expected an int value"},
      {"float out of range", WithChecksum(header + "entries 1\nf \"k\" 1e999\n"), "line 3: expected a float value"},
      {"raw newline in a string", WithChecksum(header + "entries 1\ns \"k\" \"a\nb\"\n"),
       "line 3: expected a quoted string value"},
      {"bad escape", WithChecksum(header + "entries 1\ns \"k\" \"\\q\"\n"), "line 3: expected a quoted string value"},
      {"overlong key", WithChecksum(header + "entries 1\ni \"" + std::string(1025, 'k') + "\" 1\n"),
       "line 3: expected a quoted key of at most 1024 bytes"},
      {"missing entry count", WithChecksum(header + "i \"k\" 1\n"), "line 2: expected the entry count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(file(), c.bytes);
    LogCapture log;
    // Nothing is set on this store, so its destruction leaves the file alone, and the next row
    // writes its own bytes to the same path.
    KeyValueStore store(file());
    // A file is taken whole or not at all: in the duplicate-key row the first k is well formed,
    // yet it must not be visible.
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_EQ(store.GetInt("AudioTurnedOn", 9), 9);
    EXPECT_EQ(store.GetInt("score", -1), -1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].text, IgnoredLine(c.reason));
  }
}

TEST_F(KeyValueStoreFile, OversizedFileIsNotRead) {
  Write(file(), GoodFile());
  // Growing the file pads it with zeros to one byte over the limit. The expected reason is the
  // size, not the checksum, so the size is judged first.
  fs::resize_file(file(), KeyValueStore::kMaxFileSize + 1);
  LogCapture log;
  KeyValueStore store(file());
  EXPECT_TRUE(store.entries().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, IgnoredLine("the file is larger than the 16 MiB limit")));
}

TEST_F(KeyValueStoreFile, FolderInPlaceOfTheFileIsReported) {
  fs::create_directories(file());
  LogCapture log;
  KeyValueStore store(file());
  EXPECT_TRUE(store.entries().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, IgnoredLine("not a regular file")));
}

TEST_F(KeyValueStoreFile, UnreadableFileIsReported) {
  // Root can open the file whatever its mode, so the failure under test would not occur.
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  Write(file(), GoodFile());
  fs::permissions(file(), fs::perms::none);
  LogCapture log;
  KeyValueStore store(file());
  EXPECT_TRUE(store.entries().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, IgnoredLine("open failed (Permission denied)")));
}

TEST_F(KeyValueStoreFile, SavingOverACorruptFileReplacesIt) {
  Write(file(), GoodFile().substr(0, 30));
  {
    LogCapture log;
    KeyValueStore store(file());
    // Checked before the save: opening reports the damage once, and the scope then leaves a good
    // file for the second store.
    EXPECT_EQ(log.lines().size(), 1u);
    store.SetInt("AudioTurnedOn", 1);
    EXPECT_TRUE(store.Save());
  }
  LogCapture log;
  KeyValueStore store(file());
  EXPECT_EQ(store.GetInt("AudioTurnedOn"), 1);
  EXPECT_TRUE(log.lines().empty());
}

// A write that fails part-way (here: the disk "fills up") must leave the
// previous file untouched and no temporary file behind.
TEST_F(KeyValueStoreFile, FailedWriteKeepsThePreviousFile) {
  {
    KeyValueStore store(file());
    store.SetInt("AudioTurnedOn", 1);
    ASSERT_TRUE(store.Save());
  }
  const std::string previous = Read(file());

  KeyValueStore store(file());
  // 64 KiB is far over the 4096-byte file limit set below, so the write must break off part-way.
  store.SetString("big", std::string(64 * 1024, 'x'));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. An unprivileged process may raise it again up to the unchanged
  // hard limit, which the restore below depends on.
  small.rlim_cur = 4096;
  // By default the signal raised at the size limit ends the process; ignored, it lets the write
  // return the "File too large" error that the store has to handle.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  LogCapture log;
  const bool saved_ok = store.Save();
  // Restored before the first expectation, since the limit applies to the whole process and could
  // also cut off other files, such as a test report.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "KeyValueStore: could not save \"" + file().string() +
                                                "\": write failed (File too large); the previous file is kept"));
  EXPECT_EQ(Read(file()), previous);
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"prefs.kvs"});
  // The values stay visible and unsaved; the next save can still succeed.
  EXPECT_EQ(store.GetString("big").size(), 64u * 1024);
  // The failed save must leave the store dirty, or the next Save would find nothing to do and the
  // big value would be lost.
  EXPECT_TRUE(store.dirty());
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(KeyValueStore(file()).GetString("big").size(), 64u * 1024);
}

TEST_F(KeyValueStoreFile, UnwritableFolderKeepsThePreviousFile) {
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root; FailedWriteKeepsThePreviousFile covers it";
  {
    KeyValueStore store(file());
    store.SetInt("FirstTime", 1);
    ASSERT_TRUE(store.Save());
  }
  const std::string previous = Read(file());
  KeyValueStore store(file());
  store.SetInt("FirstTime", 2);
  // Read and execute still allow listing the folder and opening the file in it, but not creating
  // an entry, so the save stops at its temporary file.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "KeyValueStore: could not save \"" + file().string() +
                                                "\": creating the temporary file failed (Permission denied); the "
                                                "previous file is kept"));
  // Given back before the store is destroyed, because the value 2 is still unsaved and the
  // destructor tries once more; the file is compared before that happens.
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(Read(file()), previous);
  EXPECT_EQ(store.GetInt("FirstTime"), 2);
}

TEST_F(KeyValueStoreFile, FolderThatCannotBeCreatedFailsTheSave) {
  // A plain file stands where the path needs a folder, so creating the parent fails even for root
  // and no skip is needed.
  Write(dir_ / "blocker", "a file, not a folder");
  const fs::path path = dir_ / "blocker" / "prefs.kvs";
  LogCapture log;
  KeyValueStore store(path);
  store.SetInt("FirstTime", 1);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(HasLineStartingWith(
      log, LogLevel::Error, "KeyValueStore: could not save \"" + path.string() + "\": cannot create the folder ("));
  EXPECT_EQ(store.GetInt("FirstTime"), 1);
}

TEST_F(KeyValueStoreFile, MissingFolderIsCreatedOnSave) {
  // Two levels are absent, so creating only the last folder would not be enough.
  const fs::path path = dir_ / "a" / "b" / "prefs.kvs";
  {
    KeyValueStore store(path);
    store.SetInt("FirstTime", 1);
    EXPECT_TRUE(store.Save());
  }
  EXPECT_EQ(KeyValueStore(path).GetInt("FirstTime"), 1);
}

TEST_F(KeyValueStoreFile, OpeningRemovesOnlyTheStaleTemporaryFilesOfItsOwnSaves) {
  {
    KeyValueStore store(file());
    store.SetInt("level", 3);
    ASSERT_TRUE(store.Save());
  }
  // A stale name is the store's file name, ".tmp-" and exactly six letters or digits. The names to
  // keep each miss that in one way: seven characters, two characters, punctuation among the six,
  // another store's name or another suffix.
  const std::vector<std::string> stale = {"prefs.kvs.tmp-a1B2c3", "prefs.kvs.tmp-000000"};
  const std::vector<std::string> kept = {"prefs.kvs.tmp-a1B2c3x", "prefs.kvs.tmp-ab", "prefs.kvs.tmp-a.b-c3",
                                         "other.kvs.tmp-a1B2c3", "prefs.kvs.backup", "prefs.kvs"};
  for (const auto& name : stale) Write(dir_ / name, "half a save");
  for (const auto& name : kept)
    if (name != "prefs.kvs") Write(dir_ / name, "someone else's");
  // "folder" and "link00" also have six characters, so these two entries fit the name pattern and
  // must be spared for their kind, not their name.
  fs::create_directory(dir_ / "prefs.kvs.tmp-folder");
  // Lies beside the test folder, where TearDown does not reach, so the test removes it itself
  // further down.
  const fs::path outside = dir_.string() + "_outside";
  Write(outside, "not the store's");
  fs::create_symlink(outside, dir_ / "prefs.kvs.tmp-link00");

  Holdout::LogCapture log;
  KeyValueStore store(file());
  EXPECT_EQ(store.GetInt("level"), 3);
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {"prefs.kvs.tmp-folder", "prefs.kvs.tmp-link00"});
  // Directory iteration has no fixed order, so both lists are sorted before they are compared.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> left = FilesInFolder();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected);
  // Checks the link's target as well: following the link and emptying or deleting the file behind
  // it would not show in the folder listing.
  EXPECT_EQ(Read(outside), "not the store's");
  EXPECT_TRUE(log.Contains(Holdout::LogLevel::Info, "KeyValueStore: removed 2 temporary file(s) an interrupted save left beside \"" +
                                                         file().string() + "\""));
  fs::remove(outside);

  store.SetInt("level", 4);
  ASSERT_TRUE(store.Save());
  left = FilesInFolder();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected) << "a save leaves no temporary file behind";
}

TEST_F(KeyValueStoreFile, StoreTooLargeToReadBackIsNotSaved) {
  {
    KeyValueStore store(file());
    store.SetInt("FirstTime", 1);
    ASSERT_TRUE(store.Save());
  }
  const std::string previous = Read(file());
  LogCapture log;
  KeyValueStore store(file());
  // The value alone is as long as the largest readable file, so the header, key and checksum
  // around it take the encoding over the limit.
  store.SetString("huge", std::string(KeyValueStore::kMaxFileSize, 'x'));
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(HasLineStartingWith(log, LogLevel::Error, "KeyValueStore: could not save \"" + file().string() + "\": "));
  EXPECT_TRUE(log.lines().back().text.ends_with(" bytes is over the 16 MiB limit; the previous file is kept"));
  EXPECT_EQ(Read(file()), previous);
  // The store is still dirty after the refused save; with the huge value gone the destructor
  // writes a small file instead of logging a second error.
  store.DeleteKey("huge");  // so that destruction saves a readable file
}
