/*
 * Keeps typed values under string keys in memory and stores them as one checksummed text file.
 * Opening a store clears away leftovers of interrupted saves and loads the file; a file that fails
 * any check is ignored as a whole, leaving the store empty. Setters and deletions change only
 * memory and set dirty_, and Save, also run by the destructor, writes when that flag is set.
 * Encode and Decode define the format and must change together, because Decode refuses text that
 * strays from the layout Encode writes.
 */
#include "engine/storage/key_value_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "engine/app/log.h"

namespace Holdout {

namespace {

// Holds its newline, so one comparison covers the whole first line and "/1" cannot match "/10".
constexpr std::string_view kHeader = "holdout.kvstore/1\n";
// Lets Decode tell another version of this format from a file of another kind.
constexpr std::string_view kFormatPrefix = "holdout.kvstore/";
constexpr std::string_view kChecksumTag = "crc32 ";
constexpr char kHex[] = "0123456789abcdef";

// CRC-32 (IEEE 802.3, as in zip and PNG).
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  // Each entry is its index put through eight shift steps, so Crc32 can take a byte at a time.
  // constexpr lets the table be built at compile time.
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr auto kCrcTable = MakeCrcTable();

// Starts from all ones and inverts the result, as the standard asks; "123456789" gives cbf43926.
std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char ch : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Fills from the right and keeps leading zeros, since Decode expects exactly eight digits: 0x1A2B
// becomes "00001a2b".
std::string Hex32(std::uint32_t v) {
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 0xF];
  return s;
}

// Control and non-ASCII bytes become \x and two hex digits. A newline is written as \x0a, so an
// entry always stays on one line, which the line-based Reader depends on.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  out += '"';
}

// For messages only: the cut at 256 bytes keeps a huge key from flooding the log.
std::string Quoted(std::string_view text) {
  std::string out;
  AppendQuoted(out, text.substr(0, 256));
  if (text.size() > 256) out += "...";
  return out;
}

// Capital digits give -1, as the writer uses lower case only.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the body of a stored form, line by line. Every method consumes from
// `rest` and fails without reading past it.
class Reader {
 public:
  explicit Reader(std::string_view body) : rest_(body) {}

  bool AtEnd() const { return rest_.empty(); }
  int line() const { return line_; }

  // Consumes only on a match, so Decode can try "i ", "f " and "s " in turn. Near the end substr
  // returns what is left, and the comparison just fails.
  bool Literal(std::string_view text) {
    if (rest_.substr(0, text.size()) != text) return false;
    rest_.remove_prefix(text.size());
    return true;
  }

  bool EndOfLine() {
    if (!Literal("\n")) return false;
    ++line_;
    return true;
  }

  // A quoted, escaped string (the writer's canonical form only).
  bool QuotedString(std::string& out, std::size_t maxLength) {
    if (!Literal("\"")) return false;
    out.clear();
    while (!rest_.empty()) {
      const char ch = rest_.front();
      const auto c = static_cast<unsigned char>(ch);
      rest_.remove_prefix(1);
      if (ch == '"') return true;
      // The writer escapes these bytes, so a raw one is not its work. A raw newline fails here
      // too.
      if (c < 0x20 || c >= 0x7F) return false;
      if (ch == '\\') {
        if (rest_.empty()) return false;
        const char e = rest_.front();
        rest_.remove_prefix(1);
        if (e == '"' || e == '\\') {
          out += e;
        } else if (e == 'x' && rest_.size() >= 2 && HexDigit(rest_[0]) >= 0 && HexDigit(rest_[1]) >= 0) {
          // "\x0a" gives 0 * 16 + 10, the newline byte.
          out += static_cast<char>(HexDigit(rest_[0]) * 16 + HexDigit(rest_[1]));
          rest_.remove_prefix(2);
        } else {
          return false;
        }
      } else {
        out += ch;
      }
      // The limit counts decoded bytes, so \x41 counts as one, and it is tested as the string
      // grows rather than after a long read.
      if (out.size() > maxLength) return false;
    }
    // The text ran out before the closing quote.
    return false;
  }

  // The text up to the end of the line, not consuming the newline.
  std::string_view Token() {
    // Without a newline, find gives npos and the token is all that is left; the EndOfLine that
    // follows then fails.
    const std::size_t end = rest_.find('\n');
    const std::string_view token = rest_.substr(0, end);
    rest_.remove_prefix(token.size());
    return token;
  }

 private:
  std::string_view rest_;
  int line_ = 1;
};

// The whole token must be the number: "12x", "+5", an empty token and a value too large for T all
// fail.
template <typename T>
bool ParseNumber(std::string_view token, T& value) {
  if (token.empty()) return false;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  return ec == std::errc() && end == token.data() + token.size();
}

// Reads errno, so call it straight after the call that failed, before another can overwrite it.
std::string Errno(const char* what) { return std::string(what) + " failed (" + std::strerror(errno) + ")"; }

// Writes all of `bytes` to `fd`, retrying short writes.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal came before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // If write takes 4096 of 10000 bytes, the next round starts at the remaining 5904.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// A store holding only coins = 5 becomes the header, then "entries 1", then i "coins" 5, then the
// crc32 line. The type letter lets Decode restore the same type, so int 5 and float 5 stay
// distinct.
std::string KeyValueStore::Encode(const Entries& entries) {
  std::string out(kHeader);
  out += "entries " + std::to_string(entries.size()) + "\n";
  for (const auto& [key, value] : entries) {
    if (const int* i = std::get_if<int>(&value)) {
      out += "i ";
      AppendQuoted(out, key);
      out += ' ';
      out += std::to_string(*i);
    } else if (const float* f = std::get_if<float>(&value)) {
      out += "f ";
      AppendQuoted(out, key);
      // Shortest form that reads back to the same float.
      char buf[64];
      // 0.1f is written as 0.1, not as the longer decimal expansion of its binary value.
      const auto res = std::to_chars(buf, buf + sizeof buf, *f);
      out += ' ';
      out.append(buf, res.ptr);
    } else {
      out += "s ";
      AppendQuoted(out, key);
      out += ' ';
      AppendQuoted(out, std::get<std::string>(value));
    }
    out += '\n';
  }
  // Taken before the tag is added, so it covers the header, count and entries but not its own
  // line.
  const std::uint32_t crc = Crc32(out);
  out += kChecksumTag;
  out += Hex32(crc);
  out += '\n';
  return out;
}

// Returns true with every entry in `out`, or false with `out` empty and the reason in `error`; a
// partly read file never reaches the caller.
bool KeyValueStore::Decode(std::string_view bytes, Entries& out, std::string& error) {
  out.clear();
  const auto fail = [&](std::string why) {
    out.clear();
    error = std::move(why);
    return false;
  };
  if (bytes.empty()) return fail("the file is empty");
  if (bytes.size() > kMaxFileSize) return fail("the file is larger than the 16 MiB limit");

  // Header first, so that a file of another kind is named as such.
  const std::size_t headerEnd = bytes.find('\n');
  if (headerEnd == std::string_view::npos) {
    // A file cut inside its first line, such as "holdout.kv", is still a prefix of the header, so
    // it is reported as truncated and not as foreign.
    if (kHeader.substr(0, bytes.size()) == bytes) return fail("the file is truncated (no checksum line)");
    return fail("not a key-value store file (unknown header)");
  }
  const std::string_view header = bytes.substr(0, headerEnd + 1);
  if (header != kHeader) {
    if (header.substr(0, kFormatPrefix.size()) == kFormatPrefix)
      return fail("unsupported format version " + Quoted(header.substr(0, header.size() - 1)));
    return fail("not a key-value store file (unknown header)");
  }

  // The last line carries the checksum of everything before it; a file cut
  // short anywhere has lost it.
  if (bytes.back() != '\n') return fail("the file is truncated (no checksum line)");
  // The search starts before the final newline to find the one ahead of the last line. With the
  // header alone, npos + 1 wraps to 0, and the "last line" is the header's 17 bytes instead of 14,
  // so it is refused. Past this check the body therefore always contains the header.
  const std::size_t lastStart = bytes.rfind('\n', bytes.size() - 2) + 1;
  const std::string_view last = bytes.substr(lastStart, bytes.size() - 1 - lastStart);
  if (last.size() != kChecksumTag.size() + 8 || last.substr(0, kChecksumTag.size()) != kChecksumTag)
    return fail("the file is truncated (no checksum line)");
  std::uint32_t stored = 0;
  for (const char c : last.substr(kChecksumTag.size())) {
    const int d = HexDigit(c);
    if (d < 0) return fail("the file is truncated (no checksum line)");
    stored = stored * 16 + static_cast<std::uint32_t>(d);
  }
  const std::string_view body = bytes.substr(0, lastStart);
  // Checked before any entry is parsed, so accidental damage is reported as such and not as a
  // puzzling syntax error.
  const std::uint32_t computed = Crc32(body);
  if (stored != computed)
    return fail("checksum mismatch (stored " + Hex32(stored) + ", computed " + Hex32(computed) + ")");

  // A matching checksum still does not prove the writer made the file.
  Reader in(body.substr(header.size()));
  const auto bad = [&](std::string_view what) {
    return fail("line " + std::to_string(in.line() + 1) + ": " + std::string(what));
  };
  std::size_t count = 0;
  if (!in.Literal("entries ") || !ParseNumber(in.Token(), count) || !in.EndOfLine())
    return bad("expected the entry count");
  std::string key;
  for (std::size_t n = 0; n < count; ++n) {
    // Nothing is reserved from `count`, so an absurd count costs no memory and ends here once the
    // text runs out.
    if (in.AtEnd()) return bad("expected " + std::to_string(count) + " entries, found " + std::to_string(n));
    char type = 0;
    if (in.Literal("i "))
      type = 'i';
    else if (in.Literal("f "))
      type = 'f';
    else if (in.Literal("s "))
      type = 's';
    else
      return bad("expected an entry of type i, f or s");
    if (!in.QuotedString(key, kMaxKeyLength) || !in.Literal(" "))
      return bad("expected a quoted key of at most 1024 bytes");
    // Encode writes a key once, so a repeat is refused rather than letting one of the values win
    // silently.
    if (out.contains(key)) return bad("duplicate key " + Quoted(key));
    Value value;
    if (type == 'i') {
      int v = 0;
      if (!ParseNumber(in.Token(), v)) return bad("expected an int value");
      value = v;
    } else if (type == 'f') {
      float v = 0;
      if (!ParseNumber(in.Token(), v)) return bad("expected a float value");
      value = v;
    } else {
      std::string v;
      if (!in.QuotedString(v, kMaxFileSize)) return bad("expected a quoted string value");
      value = std::move(v);
    }
    if (!in.EndOfLine()) return bad("expected the end of the entry");
    out.emplace(key, std::move(value));
  }
  // Together with the check in the loop, this makes the count match exactly.
  if (!in.AtEnd()) return bad("more entries than the count says");
  error.clear();
  return true;
}

KeyValueStore::KeyValueStore(std::filesystem::path path) : path_(std::move(path)) {
  RemoveStaleTemporaries();
  Load();
}

std::string KeyValueStore::TemporaryPrefix() const { return path_.filename().string() + ".tmp-"; }

void KeyValueStore::RemoveStaleTemporaries() const {
  // Only names Save() makes: the prefix and the six letters or digits of mkostemp.
  const std::string prefix = TemporaryPrefix();
  // The exact length matters: "save.tmp-a1B2c3" belongs to a store named "save", while
  // "save.tmp-backup1" does not and is left alone.
  const auto isOurs = [&](const std::string& name) {
    return name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
  };
  std::filesystem::path folder = path_.parent_path();
  // A bare file name has no parent path, and the directory to scan is then the current one.
  if (folder.empty()) folder = ".";
  // The error_code overloads do not throw on file system errors, so an unreadable folder just ends
  // the scan and opening the store goes on.
  std::error_code ec;
  int removed = 0;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::error_code typeError;
    // symlink_status does not follow links, so a link or folder with a matching name is not
    // removed.
    if (isOurs(it->path().filename().string()) && it->symlink_status(typeError).type() == std::filesystem::file_type::regular &&
        std::filesystem::remove(it->path(), typeError))
      ++removed;
  }
  if (removed > 0)
    Log::Info("KeyValueStore: removed " + std::to_string(removed) + " temporary file(s) an interrupted save left beside \"" +
              path_.string() + "\"");
}

KeyValueStore::~KeyValueStore() {
  // A failure here is only logged by Save, as a destructor has no way to return it.
  if (dirty_) Save();
}

// Each failure ends in a warning and an empty store, never in an error for the caller. Load does
// not set dirty_, so refusing a file is not in itself a reason for Save to replace it.
void KeyValueStore::Load() {
  const auto ignore = [&](const std::string& why) {
    Log::Warning("KeyValueStore: ignoring \"" + path_.string() + "\": " + why + "; starting empty");
  };
  // Non-blocking so that a FIFO in the way cannot hang the game.
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) ignore(Errno("open"));
    return;  // a missing file is a fresh install
  }
  std::string bytes;
  std::string why;
  struct stat st {};
  // Asks about the open descriptor, not the path, so the checks apply to the very file that is
  // read.
  if (fstat(fd, &st) != 0) {
    why = Errno("stat");
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
    why = "the file is larger than the 16 MiB limit";
  } else {
    // Read at most one byte past the limit, in case the file grows meanwhile.
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (why.empty()) {
      // The spare byte lets a file of unchanged size finish without growing the buffer: 100 bytes
      // go into 101, and the next read returns 0. A full buffer means the file grew, so it is
      // doubled, up to one byte past the limit.
      if (got == bytes.size()) {
        if (bytes.size() > kMaxFileSize) {
          why = "the file is larger than the 16 MiB limit";
          break;
        }
        bytes.resize(std::min(bytes.size() * 2, kMaxFileSize + 1));
      }
      // The buffer has room at this point; asking for zero bytes would return 0 and look like the
      // end of the file.
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) why = Errno("read");
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    // Drops the unused tail, which Decode would otherwise take as part of the file.
    bytes.resize(got);
  }
  close(fd);
  if (why.empty() && !Decode(bytes, entries_, why)) entries_.clear();
  if (!why.empty()) ignore(why);
}

// A value of another type counts as missing: after SetFloat on a key, GetInt returns the default,
// without conversion. The other getters work the same way.
int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  const auto it = entries_.find(key);
  const int* v = it == entries_.end() ? nullptr : std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = entries_.find(key);
  const float* v = it == entries_.end() ? nullptr : std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = entries_.find(key);
  const std::string* v = it == entries_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

void KeyValueStore::SetInt(std::string_view key, int value) { Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

// The setters all end here, so a new value replaces one of any type. Setting an equal value still
// marks the store dirty.
void KeyValueStore::Set(std::string_view key, Value value) {
  // Decode refuses a whole file over one longer key, so storing it would cost every other entry at
  // the next load.
  if (key.size() > kMaxKeyLength) {
    Log::Error("KeyValueStore: key " + Quoted(key) + " of " + std::to_string(key.size()) +
               " bytes is longer than the 1024-byte limit; not stored");
    return;
  }
  entries_.insert_or_assign(std::string(key), std::move(value));
  dirty_ = true;
}

bool KeyValueStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void KeyValueStore::DeleteKey(std::string_view key) {
  const auto it = entries_.find(key);
  // Nothing changed, so dirty_ stays as it was and no needless write follows.
  if (it == entries_.end()) return;
  entries_.erase(it);
  dirty_ = true;
}

void KeyValueStore::DeleteAll() {
  if (entries_.empty()) return;
  entries_.clear();
  dirty_ = true;
}

// Returns true when there is nothing to write. After a failure dirty_ stays set, so a later Save
// or the destructor tries again.
bool KeyValueStore::Save() {
  if (inMemory() || !dirty_) return true;
  const auto failed = [&](const std::string& why) {
    Log::Error("KeyValueStore: could not save \"" + path_.string() + "\": " + why + "; the previous file is kept");
    return false;
  };
  const std::string bytes = Encode(entries_);
  // Load would refuse such a file, so the older, readable one is worth more.
  if (bytes.size() > kMaxFileSize) return failed(std::to_string(bytes.size()) + " bytes is over the 16 MiB limit");

  std::filesystem::path folder = path_.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return failed("cannot create the folder (" + ec.message() + ")");

  // The new contents go to a temporary file beside the target and replace it
  // by rename only once they are safely on disk.
  std::string temp = (folder / (TemporaryPrefix() + "XXXXXX")).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return failed(Errno("creating the temporary file"));
  std::string why;
  // fsync must come before the rename; otherwise a power cut could leave the final name on a file
  // whose data never reached the disk.
  if (!WriteAll(fd, bytes))
    why = Errno("write");
  else if (fsync(fd) != 0)
    why = Errno("fsync");
  // Closes in every case, but keeps an earlier error, which is the real cause.
  if (close(fd) != 0 && why.empty()) why = Errno("close");
  if (why.empty() && rename(temp.c_str(), path_.c_str()) != 0) why = Errno("rename");
  if (!why.empty()) {
    // `why` was built before this call, so unlink changing errno does not alter the message.
    unlink(temp.c_str());
    return failed(why);
  }
  dirty_ = false;

  // Make the rename itself durable. The new file is already in place, so a
  // failure here is worth a warning but not a failed save.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // EINVAL means the file system cannot sync a folder, which is no reason for a warning.
  if (dir < 0 || (fsync(dir) != 0 && errno != EINVAL))
    Log::Warning("KeyValueStore: saved \"" + path_.string() + "\" but could not sync its folder (" +
                 std::strerror(errno) + ")");
  if (dir >= 0) close(dir);
  return true;
}

}  // namespace Holdout
