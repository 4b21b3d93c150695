/*
 * Writes output through a temporary file that is renamed over the target at the end.
 * WriteWholeFile is the plain-text case and passes a small writer to WriteWholeFileWith, which
 * handles the temporary file, the cleanup and the error text for both.
 */
#include "output_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace HoldoutApp {

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error) {
  return WriteWholeFileWith(
      path,
      [&](const std::string& temporary, std::string&) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Buffered bytes may fail only when they reach the disk, so the stream is flushed before
        // its state is taken as the result. A failed open also shows up in that state.
        out.flush();
        return static_cast<bool>(out);
      },
      error);
}

bool WriteWholeFileWith(const std::string& path, const std::function<bool(const std::string&, std::string&)>& write,
                        std::string& error) {
  // Beside the target, so that the rename stays within one file system.
  const std::string temporary = path + ".partial";
  std::string reason;
  if (!write(temporary, reason)) {
    std::error_code ignored;
    // The writer may have failed before creating anything, so the outcome of the removal does not
    // matter.
    std::filesystem::remove(temporary, ignored);
    error = "cannot write " + path + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    // `ec` is overwritten here, which is harmless because the message does not use the rename's
    // reason.
    std::filesystem::remove(temporary, ec);
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace HoldoutApp
