#pragma once
// The collision layers the AI queries, as masks (bit = 1 << layer number).
#include <cstdint>

namespace Flintmarch::AI {

class Layers {
 public:
  // Level geometry: what blocks a line of sight.
  static constexpr std::int32_t Geometry = 0x1;
  // Cover volumes (layer 8).
  static constexpr std::int32_t Cover = 0x100;
  static constexpr std::int32_t Scope = 0x200;
  // Characters' collision volumes (layer 10).
  static constexpr std::int32_t Character = 0x400;
  // Darkness, light, grass and search zones (layer 11).
  static constexpr std::int32_t Zones = 0x800;

  // The layer number of a single-bit mask, for placing objects on it.
  static constexpr int LayerOf(std::int32_t mask) {
    int layer = 0;
    while (layer < 31 && (mask >> layer) != 1) ++layer;
    return layer;
  }
};

}  // namespace Flintmarch::AI
