#pragma once
// Reads a whole file of outside input, refusing one larger than a cap before
// reading a byte of it.
#include <cstddef>
#include <optional>
#include <string>

namespace Holdout {

// The file's bytes, or nothing with `error` naming the file and the reason.
std::optional<std::string> ReadFileCapped(const std::string& path, std::size_t maxBytes, std::string& error);

}  // namespace Holdout
