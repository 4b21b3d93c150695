#pragma once
// Output files of a command are written whole or not at all: the text goes to
// a temporary file beside the target, which replaces the target only once
// every byte is written, so a failed run leaves no partial file behind.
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

}  // namespace HoldoutApp
