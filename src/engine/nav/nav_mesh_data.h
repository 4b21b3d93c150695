#pragma once
// A built navigation mesh (Recast, Detour) and its queries.
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/math/bounds.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_settings.h"

namespace Holdout {

class NavMeshGeometry;

struct NavMeshBuildReport {
  bool success = false;
  std::string error;  // why the build failed
  int tiles = 0;
  int polygons = 0;
  int vertices = 0;
  int triangles = 0;  // input triangles
  double milliseconds = 0.0;
};

class NavMeshData {
 public:
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  // Builds from the geometry; null with report.error on failure.
  static std::shared_ptr<NavMeshData> Build(const NavMeshGeometry& geometry, const NavMeshSettings& settings,
                                            NavMeshBuildReport& report);

  const NavMeshSettings& settings() const { return settings_; }
  const Bounds& bounds() const { return bounds_; }
  int polygonCount() const;
  int vertexCount() const;
  int tileCount() const;

  bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, std::int32_t areaMask) const;
  bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, std::int32_t areaMask, NavMeshPath& path) const;
  bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, std::int32_t areaMask) const;

  // Every polygon's outline, for pictures and checks.
  void ForEachPolygon(const std::function<void(std::span<const Vector3> outline, int area)>& fn) const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  NavMeshData();
  NavMeshSettings settings_;
  Bounds bounds_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Holdout
