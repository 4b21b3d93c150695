#pragma once
// The recording inside a replay page, as the page carries it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace HoldoutAppTest {

// The page's data block parsed; a discarded or null value when there is none.
inline nlohmann::json ReplayDataOfPage(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"replay-data\">";
  const std::size_t from = page.find(open);
  const std::size_t to = page.find("</script>", from);
  if (from == std::string::npos || to == std::string::npos) return nlohmann::json();
  return nlohmann::json::parse(page.substr(from + open.size(), to - from - open.size()), nullptr, false);
}

inline nlohmann::json ReplayDataOfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return ReplayDataOfPage(text.str());
}

}  // namespace HoldoutAppTest
