/*
 * Turns UI states into readable names. Both ToString overloads go through NameOf, which uses the
 * enum's value as an index into its name table, so each table must keep the order of its enum.
 */
#include "ui/ui_states.h"

namespace Kestrivane {

namespace {
template <class E>
std::string NameOf(E value) {
  // The argument only selects the overload; its value is not used.
  const auto& names = EnumNames(E{});
  const auto i = static_cast<std::int64_t>(value);
  // A value outside the table becomes its number: world state 1 gives "Building", 3 gives "3".
  return i >= 0 && i < static_cast<std::int64_t>(names.size()) ? names[static_cast<std::size_t>(i)] : std::to_string(i);
}
}  // namespace

const std::vector<std::string>& EnumNames(AllScreenSpaceUiState) {
  static const std::vector<std::string> names = {"Loading",  "PlayScreen", "UpgradePanel", "MainMenu",
                                                 "Settings", "Exit",       "Pause",        "LevelFailed"};
  return names;
}

const std::vector<std::string>& EnumNames(AllWorldSpaceUiState) {
  static const std::vector<std::string> names = {"Farm", "Building", "Bridge"};
  return names;
}

std::string ToString(AllScreenSpaceUiState state) { return NameOf(state); }
std::string ToString(AllWorldSpaceUiState state) { return NameOf(state); }

}  // namespace Kestrivane
