#pragma once
// A top-down picture of a level (x to the right, z up the page), drawn with
// Cairo into a PNG. Shapes are collected first and drawn in the order they
// were added when the picture is written.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/bounds.h"

namespace Holdout {

struct Rgba {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

class TopDownPicture {
 public:
  // Shows the x/z extent of `area` plus a margin; pixelsPerMetre sets the
  // size, capped so that neither side exceeds maxPixels.
  explicit TopDownPicture(const Bounds& area, float pixelsPerMetre = 10.0f, int maxPixels = 4096,
                          Rgba background = {1, 1, 1, 1});
  ~TopDownPicture();
  TopDownPicture(TopDownPicture&&) noexcept;
  TopDownPicture& operator=(TopDownPicture&&) noexcept;

  void AddPolygon(std::span<const Vector3> outline, Rgba fill, Rgba stroke = {0, 0, 0, 0}, float strokePixels = 1.0f);
  void AddCircle(Vector3 center, float radiusMetres, Rgba fill, Rgba stroke = {0, 0, 0, 0});
  // A polyline through the points (a path's corners).
  void AddPath(std::span<const Vector3> points, Rgba color, float widthPixels = 2.0f);
  // A cross with an optional label beside it.
  void AddMarker(Vector3 at, Rgba color, const std::string& label = {});
  // A dot of a fixed size in pixels.
  void AddPoint(Vector3 at, Rgba color, float radiusPixels = 3.0f);
  void AddLabel(Vector3 at, const std::string& text, Rgba color = {0, 0, 0, 1});

  int width() const;
  int height() const;
  // Writes the PNG; false with the reason when the file cannot be written.
  bool WritePng(const std::string& path, std::string& error) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Holdout
