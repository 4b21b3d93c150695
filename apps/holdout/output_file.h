#pragma once
// Output files of a command are written whole or not at all: the text goes to
// a temporary file beside the target, which replaces the target only once
// every byte is written, so a failed run leaves no partial file behind.
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace HoldoutApp {

// False with the reason (naming the file) when it cannot be written.
bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error);
// The same for a writer that takes a file name (a picture library's):
// `write` fills the temporary file, which then replaces `path`.
bool WriteWholeFileWith(const std::string& path, const std::function<bool(const std::string&, std::string&)>& write,
                        std::string& error);

// A file written through a stream as it goes (a trace): the stream writes a
// temporary file beside `path`, which Commit puts in place; a file never
// committed is removed.
class PartialFile {
 public:
  explicit PartialFile(std::string path);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  std::ostream& stream() { return out_; }
  bool ok() const { return static_cast<bool>(out_); }
  // False with the reason (naming the file) when it could not be written.
  bool Commit(std::string& error);

 private:
  std::string path_;
  std::ofstream out_;
  bool committed_ = false;
};

}  // namespace HoldoutApp
