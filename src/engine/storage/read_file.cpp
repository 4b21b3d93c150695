/*
 * Checks the size on disk against the cap, then copies the whole file into a string through a
 * binary stream.
 */
#include "engine/storage/read_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Holdout {

std::optional<std::string> ReadFileCapped(const std::string& path, std::size_t maxBytes, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = path + ": cannot read (" + ec.message() + ")";
    return std::nullopt;
  }
  if (size > maxBytes) {
    error = path + ": larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open";
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file inserts no characters, which sets only the stream's fail state; the result is
  // still an empty string.
  text << in.rdbuf();
  return text.str();
}

}  // namespace Holdout
