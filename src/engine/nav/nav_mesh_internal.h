#pragma once
// Detour objects behind NavMeshData, shared by the navigation sources (and
// the benchmark that compares them with raw Detour calls).
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

#include "engine/nav/nav_mesh_data.h"

namespace Holdout {

struct NavMeshData::Impl {
  static constexpr int kMaxNodes = 4096;
  static constexpr int kMaxPathPolys = 1024;

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  float pathExtents[3] = {1, 2, 1};  // how far off the mesh a path end may lie
  int polygons = 0;
  int vertices = 0;
  int tiles = 0;
  // Scratch space of the queries, made once.
  std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
  std::vector<float> straight = std::vector<float>(NavMeshPath::kMaxCorners * 3);

  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

// Polygon flags: bit `area` for a polygon of that area; a query filter's
// include flags are the low 16 bits of an area mask.
inline unsigned short IncludeFlags(std::int32_t areaMask) {
  return static_cast<unsigned short>(static_cast<std::uint32_t>(areaMask) & 0xffffu);
}

}  // namespace Holdout
