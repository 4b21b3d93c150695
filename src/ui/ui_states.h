#pragma once
// The named screens of the game: each screen-space and world-space state maps
// to one panel of the UI manager.
#include <cstdint>
#include <string>
#include <vector>

namespace Kestrivane {

enum class AllScreenSpaceUiState : std::int32_t {
  Loading = 0,
  PlayScreen = 1,
  UpgradePanel = 2,
  MainMenu = 3,
  Settings = 4,
  Exit = 5,
  Pause = 6,
  LevelFailed = 7,
};

enum class AllWorldSpaceUiState : std::int32_t { Farm = 0, Building = 1, Bridge = 2 };

// Names in value order, so scene files may write states by name.
const std::vector<std::string>& EnumNames(AllScreenSpaceUiState);
const std::vector<std::string>& EnumNames(AllWorldSpaceUiState);

// The enumerator's name; a value outside the enumeration reads as its number.
std::string ToString(AllScreenSpaceUiState state);
std::string ToString(AllWorldSpaceUiState state);

}  // namespace Kestrivane
