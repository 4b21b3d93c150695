#pragma once
// The persistent key-value store of int, float and string keys (player
// preferences). Values set are visible at once; Save() writes them to one
// file that is replaced atomically, so a crash mid-save leaves either the old
// file or the new one. A file that cannot be trusted (torn, truncated,
// corrupt, unreadable) is reported once to the engine log and read as empty.
//
// Stored form (ASCII; keys and strings quoted, with \\, \" and \xHH escapes
// for every byte outside printable ASCII):
//   holdout.kvstore/1
//   entries 2
//   i "AudioTurnedOn" 1
//   s "name" "Ann"
//   crc32 1a2b3c4d        <- CRC-32 of every byte above this line
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Holdout {

class KeyValueStore {
 public:
  using Value = std::variant<int, float, std::string>;
  using Entries = std::map<std::string, Value, std::less<>>;

  // A larger file is not read, and the store refuses to write one.
  static constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;
  // Longer keys are refused when set, and make a file corrupt when read.
  static constexpr std::size_t kMaxKeyLength = 1024;

  // In memory only: nothing is read or written (tests, headless runs).
  KeyValueStore() = default;
  // Backed by the file at `path`, read now; a missing file is an empty store.
  // Temporary files an interrupted save left beside it are removed first.
  explicit KeyValueStore(std::filesystem::path path);
  // Saves unsaved changes, best effort.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // A key holding another type reads as the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  // Setting a key replaces its value and type.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the store to its file if anything changed since the last save.
  // False (and an error in the log) when the file could not be replaced; the
  // previous file is then left as it was. Always true in memory.
  bool Save();

  bool inMemory() const { return path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  const Entries& entries() const { return entries_; }
  // Unsaved changes exist.
  bool dirty() const { return dirty_; }

  // The stored form of a set of entries.
  static std::string Encode(const Entries& entries);
  // Parses a stored form; on failure returns false, leaves `out` empty and
  // says why in `error`. Never reads past `bytes`.
  static bool Decode(std::string_view bytes, Entries& out, std::string& error);

 private:
  void Set(std::string_view key, Value value);
  void Load();
  // "<file name>.tmp-": the name of Save()'s temporary files, before mkostemp's six characters.
  std::string TemporaryPrefix() const;
  void RemoveStaleTemporaries() const;

  std::filesystem::path path_;
  Entries entries_;
  bool dirty_ = false;
};

}  // namespace Holdout
