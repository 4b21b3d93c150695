/*
 * Turns level triangles into a tiled Detour navigation mesh and answers position, path and ray
 * queries on it. Build checks the settings and the level size, sorts the triangles into a grid of
 * tiles, runs each tile through Recast on its own, and hands the packed results to one Detour
 * mesh. The query object is set up only after the tiles are in and at least one polygon exists.
 * Queries first snap their input to a nearby polygon that the area mask allows, then work on
 * polygon references. Path and ray queries share scratch buffers in Impl, so calls on one instance
 * must not overlap, although the methods are const.
 */
#include "engine/nav/nav_mesh_data.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/nav/nav_mesh_geometry.h"
#include "engine/nav/nav_mesh_internal.h"

namespace Holdout {

namespace {

// The limit is 2 to the power 12. Build splits 22 bits between tile and polygon indices, so a full
// grid still leaves 10 bits, or 1024 polygons, for each tile.
constexpr int kMaxTiles = 4096;
// Must not exceed DT_VERTS_PER_POLYGON, which Detour enforces when packing and which sizes the
// outline buffer in ForEachPolygon.
constexpr int kVertsPerPoly = 6;

// Keeps the last error Recast reports, for the build report.
class BuildContext final : public rcContext {
 public:
  BuildContext() : rcContext(true) {}
  std::string lastError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // The message is taken by its length, and a negative length is raised to 0 because it would
    // turn into a huge size_t. Each error replaces the one before.
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(std::max(0, len)));
  }
};

// Frees a Recast object on every way out of BuildTile. Copying is off because two owners would
// free the same pointer twice. The pointer may be null after a failed allocation, so test p before
// using the operators.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p;
  explicit Owned(T* ptr) : p(ptr) {}
  ~Owned() { Free(p); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
};

// Has three outcomes: data set means a packed tile, error set means the build must stop, and
// neither means a tile with nothing to walk on. The data comes from Detour's allocator and belongs
// to the receiver until a mesh accepts it.
struct TileResult {
  unsigned char* data = nullptr;
  int size = 0;
  std::string error;
};

// One tile of the Recast pipeline: rasterise, filter, partition, trace
// contours, make polygons and their height detail, pack for Detour.
TileResult BuildTile(const NavMeshGeometry& geo, const std::vector<int>& tris, const NavMeshSettings& s,
                     const float* levelMin, const float* levelMax, int tx, int ty) {
  TileResult out;
  BuildContext ctx;
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = s.voxelSize;
  cfg.ch = s.voxelHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Rounding goes against the agent: height and radius up, climb down, so the voxel grid never
  // promises more room than the agent has. With 0.2 m voxels, a height of 1.75 m is 8.75 and
  // becomes 9 voxels, while a climb of 0.5 m is 2.5 and becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // Converts square metres to cells: 2 square metres at a voxel size of 0.25 is 2 / 0.0625 = 32
  // cells. The merge limit below is at least 400 cells and never under this minimum.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = std::max(cfg.minRegionArea, static_cast<int>(20.0f * 20.0f));
  cfg.maxVertsPerPoly = kVertsPerPoly;
  cfg.tileSize = s.tileSize;
  // The margin lets erosion and region building see past the tile's edge, so neighbouring tiles
  // agree along their seam. A radius of 2 cells gives a border of 5, and a 64-cell tile is then
  // voxelised as 74 by 74.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  // Values under 0.9 switch height sampling off. At a voxel size of 0.25, a setting of 6 samples
  // every 1.5 m, while 0.5 gives 0.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  // The box is the tile's own square grown by the border on all four sides, which must match the
  // width and height in cells set above. Vertically each tile spans the whole level.
  cfg.bmin[0] = levelMin[0] + static_cast<float>(tx) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[1] = levelMin[1];
  cfg.bmin[2] = levelMin[2] + static_cast<float>(ty) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[0] = levelMin[0] + static_cast<float>(tx + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[1] = levelMax[1];
  cfg.bmax[2] = levelMin[2] + static_cast<float>(ty + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;
  // An empty tile is a normal result, not an error, and Build skips it.
  if (tris.empty()) return out;

  auto fail = [&](const char* step) {
    out.error = std::string(step) + (ctx.lastError.empty() ? "" : ": " + ctx.lastError);
    return out;
  };
  Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
  if (!solid.p || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("out of memory for the voxel grid");
  const float* verts = geo.vertices().data();
  const int nverts = static_cast<int>(geo.vertices().size() / 3);
  std::vector<int> local;
  local.reserve(tris.size() * 3);
  // Only the index list is cut down to this tile. The indices still point into the full vertex
  // array, so no vertex is copied or renumbered.
  for (int t : tris)
    for (int k = 0; k < 3; ++k) local.push_back(geo.triangles()[static_cast<std::size_t>(t) * 3 + static_cast<std::size_t>(k)]);
  const int ntris = static_cast<int>(tris.size());
  // Every triangle starts as unwalkable and the next call marks those within the slope limit.
  // Steep ones stay in the list, because they must still be rasterised to block the way.
  std::vector<unsigned char> areas(tris.size(), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, local.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, local.data(), areas.data(), ntris, *solid, cfg.walkableClimb))
    return fail("rasterising the level failed");
  // The order matters. This filter makes low obstacles such as kerbs walkable again, so run after
  // the ledge filter it could restore spans that one had ruled out.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("compacting the voxel grid failed");
  // Shrinks the walkable area by the agent's radius, so later queries can treat the agent as a
  // point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding by the agent radius failed");
  // The region step reads this distance field, so it has to come first, and after erosion so that
  // it measures the shrunken area.
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field failed");
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail("partitioning into regions failed");

  Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
  if (!cset.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return fail("tracing contours failed");
  // Nothing walkable survived the filters, which leaves an empty tile without an error.
  if (cset->nconts == 0) return out;
  Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("making polygons failed");
  // Without detail sampling the tile carries no detail mesh: Detour then
  // triangulates each polygon from its own vertices. (Recast's detail builder
  // must not be asked for a sampling distance of zero: it never finishes.)
  const bool sampleDetail = cfg.detailSampleDist > 0.0f;
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh.p || (sampleDetail && !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                                          cfg.detailSampleMaxError, *dmesh)))
    return fail("sampling the height detail failed");
  // Detour refuses to pack zero polygons, so without this return an empty tile would be reported
  // as a packing failure.
  if (pmesh->npolys == 0) return out;

  for (int i = 0; i < pmesh->npolys; ++i) {
    // Everything Recast finds walkable is area 0 here.
    pmesh->areas[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 0 : pmesh->areas[i];
    // Query filters test flags, not areas, and a polygon with no flag would match no filter. Each
    // area gets the bit of its own number, so area 0 has flag 1 and area 3 has flag 8. Areas above
    // 15 share the top bit, since flags are 16 bits wide.
    pmesh->flags[i] = static_cast<unsigned short>(1u << std::min<unsigned>(pmesh->areas[i], 15u));
  }
  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  if (sampleDetail) {
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
  }
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  params.tileX = tx;
  params.tileY = ty;
  // Taken from the polygon mesh rather than from cfg, because Recast has already trimmed the
  // border off these bounds.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  // On success the caller owns the buffer in out.data.
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    out.error = "packing a tile failed (too many vertices in one tile; use a smaller tileSize)";
    out.data = nullptr;
  }
  return out;
}

Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

NavMeshData::NavMeshData() : impl_(std::make_unique<Impl>()) {}
// Defined here rather than in the header because destroying the unique_ptr needs the full Impl
// type.
NavMeshData::~NavMeshData() = default;

int NavMeshData::polygonCount() const { return impl_->polygons; }
int NavMeshData::vertexCount() const { return impl_->vertices; }
int NavMeshData::tileCount() const { return impl_->tiles; }

// Checks run from cheap to costly, and one failing tile fails the whole build, so a caller never
// receives a mesh with a tile missing through an error.
std::shared_ptr<NavMeshData> NavMeshData::Build(const NavMeshGeometry& geometry, const NavMeshSettings& settings,
                                                NavMeshBuildReport& report) {
  const auto started = std::chrono::steady_clock::now();
  // Clears whatever an earlier build left in a reused report.
  report = NavMeshBuildReport{};
  report.triangles = geometry.triangleCount();
  // Each return goes through here, so the time is recorded for failures too and success always
  // agrees with the returned pointer. Tile, polygon and vertex counts are filled in only at the
  // very end.
  auto finish = [&](std::shared_ptr<NavMeshData> result) {
    report.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    report.success = result != nullptr;
    return result;
  };
  // Has to come before the divisions by voxel and tile size below.
  if (const std::string why = settings.Validate(); !why.empty()) {
    report.error = "bad settings: " + why;
    return finish(nullptr);
  }
  if (geometry.empty()) {
    report.error = "no geometry to build from (no enabled solid level collider)";
    return finish(nullptr);
  }

  const Bounds b = geometry.bounds();
  // The height range is padded so that a flat level still has volume and its highest floor has
  // headroom. A floor at y = 0 with 0.2 m voxels and a 2 m agent spans -0.2 to 2.
  const float levelMin[3] = {b.min().x, b.min().y - settings.voxelHeight, b.min().z};
  const float levelMax[3] = {b.max().x, b.max().y + settings.agentHeight, b.max().z};
  const float tileWorld = static_cast<float>(settings.tileSize) * settings.voxelSize;
  // The small addend gives a level of zero width one tile, and gives an edge lying exactly on a
  // tile boundary a further tile: 32 m over 16 m tiles yields 3. Doubles hold counts that would
  // overflow an int.
  const double tw = std::ceil((levelMax[0] - levelMin[0]) / tileWorld + 1e-6);
  const double th = std::ceil((levelMax[2] - levelMin[2]) / tileWorld + 1e-6);
  // Written as a negated comparison so that a NaN count is refused as well. Past this point the
  // counts fit an int.
  if (!(tw * th <= kMaxTiles)) {
    std::ostringstream why;
    why << "the level is too large: " << b.size().x << " x " << b.size().z << " m needs " << tw * th
        << " tiles of " << tileWorld << " m (at most " << kMaxTiles << "); raise voxelSize or tileSize";
    report.error = why.str();
    return finish(nullptr);
  }
  const int tilesX = std::max(1, static_cast<int>(tw));
  const int tilesZ = std::max(1, static_cast<int>(th));

  // Which triangles touch which tile (with the border the erosion needs).
  const float border = (std::ceil(settings.agentRadius / settings.voxelSize) + 3.0f) * settings.voxelSize;
  std::vector<std::vector<int>> perTile(static_cast<std::size_t>(tilesX * tilesZ));
  const auto& v = geometry.vertices();
  const auto& t = geometry.triangles();
  for (int i = 0; i < geometry.triangleCount(); ++i) {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const std::size_t vi = static_cast<std::size_t>(t[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(k)]) * 3;
      lo[0] = std::min(lo[0], v[vi]);
      hi[0] = std::max(hi[0], v[vi]);
      lo[1] = std::min(lo[1], v[vi + 2]);
      hi[1] = std::max(hi[1], v[vi + 2]);
    }
    // A triangle goes to every tile its grown box touches. With 16 m tiles and a 1.5 m border, one
    // spanning 15 to 15.5 m gives 13.5 / 16 and 17 / 16, so tiles 0 and 1. Clamping handles the
    // border reaching outside the grid.
    const int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - border - levelMin[0]) / tileWorld)), 0, tilesX - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + border - levelMin[0]) / tileWorld)), 0, tilesX - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - border - levelMin[2]) / tileWorld)), 0, tilesZ - 1);
    const int z1 = std::clamp(static_cast<int>(std::floor((hi[1] + border - levelMin[2]) / tileWorld)), 0, tilesZ - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) perTile[static_cast<std::size_t>(z * tilesX + x)].push_back(i);
  }

  // The constructor is private, so make_shared cannot be used.
  std::shared_ptr<NavMeshData> data(new NavMeshData());
  data->settings_ = settings;
  Impl& impl = *data->impl_;
  impl.mesh = dtAllocNavMesh();
  impl.query = dtAllocNavMeshQuery();
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  // Detour finds tiles by position from this origin and the tile size, so both must be the values
  // BuildTile places its tiles with.
  params.orig[0] = levelMin[0];
  params.orig[1] = levelMin[1];
  params.orig[2] = levelMin[2];
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  // With 32-bit references Detour's init wants at least 10 bits for its salt, leaving 22 for tile
  // and polygon indices together. Twelve tiles need 4 bits, giving 16 slots and 2 to the power 18
  // polygons per tile. A single tile still takes 1 bit.
  const int tileBits = std::max(1, static_cast<int>(std::ceil(std::log2(static_cast<double>(tilesX * tilesZ)))));
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (22 - tileBits);
  if (!impl.mesh || !impl.query || dtStatusFailed(impl.mesh->init(&params))) {
    report.error = "out of memory for the navigation mesh";
    return finish(nullptr);
  }

  for (int z = 0; z < tilesZ; ++z)
    for (int x = 0; x < tilesX; ++x) {
      TileResult tile = BuildTile(geometry, perTile[static_cast<std::size_t>(z * tilesX + x)], settings, levelMin,
                                  levelMax, x, z);
      if (!tile.error.empty()) {
        std::ostringstream why;
        why << "tile (" << x << ", " << z << "): " << tile.error;
        report.error = why.str();
        return finish(nullptr);
      }
      if (!tile.data) continue;
      // With DT_TILE_FREE_DATA the mesh takes over the buffer, but only if adding succeeds. On
      // failure it is still ours and is freed here.
      if (dtStatusFailed(impl.mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(tile.data);
        report.error = "adding a tile to the navigation mesh failed";
        return finish(nullptr);
      }
    }

  const dtNavMesh* mesh = impl.mesh;
  bool first = true;
  // Slots are rounded up to a power of two and empty tiles were skipped, so slots without a header
  // are expected.
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (!tile || !tile->header) continue;
    ++impl.tiles;
    impl.polygons += tile->header->polyCount;
    impl.vertices += tile->header->vertCount;
    const Vector3 lo = V(tile->header->bmin), hi = V(tile->header->bmax);
    if (first) {
      data->bounds_.SetMinMax(lo, hi);
      first = false;
    } else {
      data->bounds_.Encapsulate(lo);
      data->bounds_.Encapsulate(hi);
    }
  }
  if (impl.polygons == 0) {
    std::ostringstream why;
    why << "no walkable surface: nothing in " << geometry.triangleCount()
        << " triangles is flat, wide and open enough for an agent of radius " << settings.agentRadius
        << " m and height " << settings.agentHeight << " m";
    report.error = why.str();
    return finish(nullptr);
  }
  if (dtStatusFailed(impl.query->init(mesh, Impl::kMaxNodes))) {
    report.error = "out of memory for the navigation queries";
    return finish(nullptr);
  }
  // Half-size of the box in which path and ray queries look for a polygon. It is at least 1 m
  // sideways: a radius of 0.3 gives 1, a radius of 0.8 gives 1.6.
  const float reach = std::max(1.0f, settings.agentRadius * 2.0f);
  impl.pathExtents[0] = reach;
  impl.pathExtents[1] = settings.agentHeight;
  impl.pathExtents[2] = reach;
  report.tiles = impl.tiles;
  report.polygons = impl.polygons;
  report.vertices = impl.vertices;
  return finish(data);
}

// --- queries -------------------------------------------------------------------

namespace {

dtQueryFilter FilterFor(std::int32_t areaMask) {
  dtQueryFilter filter;
  filter.setIncludeFlags(IncludeFlags(areaMask));
  filter.setExcludeFlags(0);
  return filter;
}

// Gives the area as a single mask bit, so area 3 becomes 8, or 0 when the reference is not valid.
// The limit of 31 keeps the shift within 32 bits.
std::int32_t MaskOfPoly(const dtNavMesh& mesh, dtPolyRef ref) {
  unsigned char area = 0;
  if (dtStatusFailed(mesh.getPolyArea(ref, &area))) return 0;
  return static_cast<std::int32_t>(1u << std::min<unsigned>(area, 31u));
}

}  // namespace

bool NavMeshData::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, std::int32_t areaMask) const {
  hit = NavMeshHit{};
  if (!source.IsFinite() || !std::isfinite(maxDistance) || maxDistance < 0.0f || IncludeFlags(areaMask) == 0)
    return false;
  const dtQueryFilter filter = FilterFor(areaMask);
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour can succeed without finding a polygon, so the reference is tested too. Passing the
  // address of x relies on x, y and z lying next to each other.
  if (dtStatusFailed(impl_->query->findNearestPoly(&source.x, extents, &filter, &ref, nearest)) || !ref) return false;
  const Vector3 p = V(nearest);
  const float d = Vector3::Distance(source, p);
  // The search covers a box, whose corners lie beyond maxDistance. With a limit of 2, a point
  // offset by 1.8 on two axes is about 2.55 away and is rejected.
  if (d > maxDistance) return false;
  hit.position = p;
  hit.normal = Vector3::up();
  hit.distance = d;
  hit.mask = MaskOfPoly(*impl_->mesh, ref);
  hit.hit = true;
  return true;
}

bool NavMeshData::CalculatePath(Vector3 source, Vector3 target, std::int32_t areaMask, NavMeshPath& path) const {
  // The path is emptied and marked invalid first, so every early return leaves it in that state.
  path.ClearCorners();
  path.status_ = NavMeshPathStatus::PathInvalid;
  if (!source.IsFinite() || !target.IsFinite() || IncludeFlags(areaMask) == 0) return false;
  Impl& m = *impl_;
  const dtQueryFilter filter = FilterFor(areaMask);
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (dtStatusFailed(m.query->findNearestPoly(&source.x, m.pathExtents, &filter, &startRef, start)) || !startRef)
    return false;
  if (dtStatusFailed(m.query->findNearestPoly(&target.x, m.pathExtents, &filter, &endRef, end)) || !endRef)
    return false;
  int count = 0;
  const dtStatus found =
      m.query->findPath(startRef, endRef, start, end, &filter, m.polys.data(), &count, Impl::kMaxPathPolys);
  if (dtStatusFailed(found) || count == 0) return false;
  // Partial covers both a target that cannot be reached and a route cut short by the polygon
  // buffer. It still returns true, so callers must read the status to tell it from a complete
  // path.
  const bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || m.polys[static_cast<std::size_t>(count - 1)] != endRef;
  if (partial) {
    // End at the reachable point nearest the target.
    float closest[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(m.polys[static_cast<std::size_t>(count - 1)], end, closest, nullptr)))
      dtVcopy(end, closest);
  }
  int corners = 0;
  m.query->findStraightPath(start, end, m.polys.data(), count, m.straight.data(), nullptr, nullptr, &corners,
                            NavMeshPath::kMaxCorners);
  for (int i = 0; i < corners; ++i) path.corners_.push_back(V(&m.straight[static_cast<std::size_t>(i) * 3]));
  path.status_ = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

bool NavMeshData::Raycast(Vector3 source, Vector3 target, NavMeshHit& hit, std::int32_t areaMask) const {
  hit = NavMeshHit{};
  if (!source.IsFinite() || !target.IsFinite()) return false;
  Impl& m = *impl_;
  const dtQueryFilter filter = FilterFor(areaMask);
  dtPolyRef startRef = 0;
  float start[3];
  // A source with no allowed polygon nearby counts as blocked on the spot, with distance 0.
  if (IncludeFlags(areaMask) == 0 ||
      dtStatusFailed(m.query->findNearestPoly(&source.x, m.pathExtents, &filter, &startRef, start)) || !startRef) {
    hit.position = source;
    hit.distance = 0.0f;
    hit.hit = true;
    return true;
  }
  float t = 0.0f, normal[3] = {0, 0, 0};
  int visited = 0;
  if (dtStatusFailed(m.query->raycast(startRef, start, &target.x, &filter, &t, normal, m.polys.data(), &visited,
                                      Impl::kMaxPathPolys)))
    return false;
  const Vector3 from = V(start);
  // Detour gives t as a fraction of the way to the wall, or a huge value when the target is
  // reached. From x = 0 to 10, t = 0.4 stops at x = 4.
  const bool blocked = t <= 1.0f;
  Vector3 stop = blocked ? from + (target - from) * t : target;
  // The ray ignores height, so the stop point takes its y from the last polygon crossed. If that
  // lookup fails, the height on the straight line stays.
  if (visited > 0) {
    float h = stop.y;
    if (dtStatusSucceed(m.query->getPolyHeight(m.polys[static_cast<std::size_t>(visited - 1)], &stop.x, &h))) stop.y = h;
    hit.mask = MaskOfPoly(*m.mesh, m.polys[static_cast<std::size_t>(visited - 1)]);
  }
  hit.position = stop;
  hit.normal = V(normal);
  hit.distance = Vector3::Distance(from, stop);
  hit.hit = blocked;
  return blocked;
}

void NavMeshData::ForEachPolygon(const std::function<void(std::span<const Vector3>, int)>& fn) const {
  const dtNavMesh* mesh = impl_->mesh;
  // One buffer serves all polygons, so the span passed to fn is valid only during that call and
  // must be copied to be kept.
  Vector3 outline[DT_VERTS_PER_POLYGON];
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      for (int k = 0; k < poly.vertCount; ++k) outline[k] = V(&tile->verts[poly.verts[k] * 3]);
      fn(std::span<const Vector3>(outline, poly.vertCount), poly.getArea());
    }
  }
}

}  // namespace Holdout
