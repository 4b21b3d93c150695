#pragma once
// The places a searching agent looks at: cover corners and points spread over
// search zones, each on the navigation mesh, and the ordered list that owns
// them (indices into it name points everywhere else).
#include <vector>

#include "engine/math/vector.h"

namespace Holdout {
class World;
}

namespace Flintmarch::AI {

struct SearchPoint {
  // Until CalcVisibility: seen from anywhere.
  static constexpr float UnknownVisibility = 9999999.0f;

  Holdout::Vector3 Position;
  // Direction the point's surface faces (a cover corner: away from the
  // threat side); zero when none.
  Holdout::Vector3 Normal;
  // Where an agent coming from behind the surface goes first.
  Holdout::Vector3 ApproachPosition;
  bool HasNormal = false;
  // [m] how far the point can be seen from.
  float Visibility = UnknownVisibility;
  // Neighbouring points along the same cover chain; −1 for none.
  int Left = -1;
  int Right = -1;
  // Counts as searched only once the agent stands within 0.5 of it.
  bool RequiresReaching = false;

  SearchPoint() = default;
  SearchPoint(Holdout::Vector3 position, Holdout::Vector3 approachPosition, Holdout::Vector3 normal,
              bool requiresReaching);
  SearchPoint(Holdout::Vector3 position, Holdout::Vector3 normal, bool requiresReaching);
  SearchPoint(Holdout::Vector3 position, bool requiresReaching);

  // Visibility becomes the view distance at the point for base `maxDistance`:
  // the darkness, light and grass zones within 1 of it, combined as for a body.
  void CalcVisibility(Holdout::World& world, float maxDistance, bool isAlerted);
};

class SearchPointData {
 public:
  std::vector<SearchPoint> Points;

  // Appends and returns the new index.
  int Add(const SearchPoint& point);
  void Clear() { Points.clear(); }
  // Appends every point to `other`.
  void WriteTo(SearchPointData& other) const;
  // `left` becomes `middle`'s Left neighbour and `middle` its Right one.
  void LinkLeft(int left, int middle);
  // `right` becomes `middle`'s Right neighbour and `middle` its Left one.
  void LinkRight(int middle, int right);

  SearchPoint& operator[](int index) { return Points[static_cast<std::size_t>(index)]; }
  const SearchPoint& operator[](int index) const { return Points[static_cast<std::size_t>(index)]; }
  int Count() const { return static_cast<int>(Points.size()); }
};

}  // namespace Flintmarch::AI
