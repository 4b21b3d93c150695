// Physics and navigation queries through our layer, side by side with the
// same query made straight on Bullet or Detour, in the same run.
//
// Counters: ours_per_s and raw_per_s are queries per second; overhead_pct is
// how much longer our call takes than the raw one (negative: ours is faster).
#include <benchmark/benchmark.h>

#include <DetourNavMeshQuery.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_geometry.h"
#include "engine/nav/nav_mesh_internal.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

namespace {

using namespace Holdout;
using Clock = std::chrono::steady_clock;

// The ground box counts as one of them, so the loop in Level adds 999 more.
constexpr int kColliders = 1000;
// Queries in one timed batch and the length of Level's three query lists, which the benchmarks
// index up to this bound without a check.
constexpr int kQueries = 1024;

// Steps a linear congruential generator whose unsigned arithmetic wraps at 2^32, then drops the
// low 8 bits. The 24 bits left fit a float exactly, so the result runs from 0 to 16777215/16777216
// and never reaches 1. The caller's seed is the whole state, so a fixed seed gives a fixed
// sequence.
float Frac(std::uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return static_cast<float>(s >> 8) / 16777216.0f;
}

// 1,000 colliders on 100 x 100 m: a ground box and a mix of boxes, spheres
// and capsules on two layers, built both in our world and in a bare Bullet
// collision world at the same places.
struct Level {
  World world;
  // Declaration order matters from here to raw: the dispatcher takes the address of config, and
  // raw takes the addresses of all three.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld raw{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<Vector3> origins, directions, centers;

  // Takes ownership of the shape. Bullet keeps plain pointers to shapes and objects, so both
  // vectors must hold them for as long as raw is queried. The layer becomes a group bit, 10 giving
  // 1 << 10 = 1024, and the mask of -1 accepts every group.
  void AddRaw(btCollisionShape* shape, Vector3 at, int layer) {
    shapes.emplace_back(shape);
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(at.x, at.y, at.z));
    o->setWorldTransform(t);
    raw.addCollisionObject(o.get(), 1 << layer, -1);
    objects.push_back(std::move(o));
  }

  Level() {
    std::uint32_t seed = 12345;
    GameObject& ground = world.CreateGameObject("ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({100, 1, 100});
    // Bullet takes half extents, so 50, 0.5, 50 matches the size of 100, 1, 100 above. The centre
    // at -0.5 puts the top face at y = 0.
    AddRaw(new btBoxShape(btVector3(50, 0.5f, 50)), {0, -0.5f, 0}, 0);
    for (int i = 1; i < kColliders; ++i) {
      // Drawn once and kept, so both worlds get the same place: x and z in [-48, 48), y in [0.5,
      // 2.5).
      const Vector3 at(Frac(seed) * 96 - 48, 0.5f + Frac(seed) * 2, Frac(seed) * 96 - 48);
      // Layers alternate by 2 and shapes by 3, so each shape occurs on both layers: the box of i =
      // 3 is on layer 10, that of i = 6 on layer 0.
      const int layer = i % 2 == 0 ? 0 : 10;
      GameObject& go = world.CreateGameObject("c");
      go.transform().SetPosition(at);
      go.SetLayer(layer);
      switch (i % 3) {
        case 0:
          go.AddComponent<BoxCollider>().SetSize({1, 1, 1});
          AddRaw(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), at, layer);
          break;
        case 1:
          go.AddComponent<SphereCollider>().SetRadius(0.5f);
          AddRaw(new btSphereShape(0.5f), at, layer);
          break;
        default: {
          auto& c = go.AddComponent<CapsuleCollider>();
          c.SetRadius(0.4f);
          c.SetHeight(2.0f);
          // Bullet's capsule height leaves out the round caps: 2.0 - 2 * 0.4 = 1.2.
          AddRaw(new btCapsuleShape(0.4f, 1.2f), at, layer);
        }
      }
    }
    raw.updateAabbs();
    for (int i = 0; i < kQueries; ++i) {
      origins.push_back({Frac(seed) * 90 - 45, 1.0f, Frac(seed) * 90 - 45});
      const float a = Frac(seed) * 6.2831853f;
      // Slightly longer than 1 because of the downward part, which lowers a ray from y = 1 to the
      // ground after 20 m of horizontal travel, if it has hit nothing and not passed the ground's
      // edge.
      directions.push_back({std::cos(a), -0.05f, std::sin(a)});
      centers.push_back({Frac(seed) * 90 - 45, 1.0f, Frac(seed) * 90 - 45});
    }
    Physics::SyncTransforms(world);
  }
};

// Built on the first call and then shared by the raycast, overlap and mesh-building benchmarks, so
// none of them may change it. Each calls this before its loop, which keeps the construction out of
// the timing.
Level& SharedLevel() {
  static Level level;
  return level;
}

// Both times must cover the same number of queries. With 1.2 s for ours and 1.0 s for raw the
// overhead is 20; with 0.9 s it is -10.
void Report(benchmark::State& state, double oursSeconds, double rawSeconds, double queries) {
  state.counters["ours_per_s"] = queries / oursSeconds;
  state.counters["raw_per_s"] = queries / rawSeconds;
  state.counters["overhead_pct"] = (oursSeconds / rawSeconds - 1.0) * 100.0;
}

// Each iteration runs the whole batch through our layer and then through Bullet. The clock is read
// only around batches, so its cost is spread over 1,024 queries. The benchmark's own time covers
// both halves; the counters separate them.
void BM_Raycast(benchmark::State& state) {
  Level& level = SharedLevel();
  double ours = 0, raw = 0, queries = 0;
  int found = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kQueries; ++i) {
      RaycastHit hit;
      found += Physics::Raycast(level.world, level.origins[i], level.directions[i], hit, 50.0f, Physics::AllLayers,
                                QueryTriggerInteraction::Ignore);
    }
    auto t1 = Clock::now();
    for (int i = 0; i < kQueries; ++i) {
      // Bullet wants end points instead of a direction and a length. Normalizing first keeps the
      // ray at 50 m, since the stored directions are not unit length.
      const Vector3 o = level.origins[i], e = o + level.directions[i].normalized() * 50.0f;
      const btVector3 from(o.x, o.y, o.z), to(e.x, e.y, e.z);
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      level.raw.rayTest(from, to, cb);
      found += cb.hasHit();
    }
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
    queries += kQueries;
  }
  benchmark::DoNotOptimize(found);
  Report(state, ours, raw, queries);
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMillisecond);

// Bullet reports contact points, not objects, so a box resting on the probe can call this several
// times. Remembering the last object counts it once, which relies on the points of one object
// arriving in a row.
struct RawOverlap final : btCollisionWorld::ContactResultCallback {
  int count = 0;
  const btCollisionObject* last = nullptr;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper* other, int, int) override {
    // A positive distance is a near miss inside Bullet's contact margin and does not count as an
    // overlap.
    if (cp.getDistance() <= 0 && other->getCollisionObject() != last) {
      last = other->getCollisionObject();
      ++count;
    }
    return 0;
  }
};

void BM_OverlapSphere(benchmark::State& state) {
  Level& level = SharedLevel();
  std::array<Collider*, 512> buffer;
  btSphereShape probeShape(3.0f);
  // Never added to the raw world; contactTest takes it from outside, so one probe can be moved
  // from centre to centre.
  btCollisionObject probe;
  probe.setCollisionShape(&probeShape);
  double ours = 0, raw = 0, queries = 0;
  int found = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kQueries; ++i) found += Physics::OverlapSphere(level.world, level.centers[i], 3.0f, buffer);
    auto t1 = Clock::now();
    for (int i = 0; i < kQueries; ++i) {
      btTransform t;
      t.setIdentity();
      t.setOrigin(btVector3(level.centers[i].x, level.centers[i].y, level.centers[i].z));
      probe.setWorldTransform(t);
      RawOverlap cb;
      level.raw.contactTest(&probe, cb);
      found += cb.count;
    }
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
    queries += kQueries;
  }
  benchmark::DoNotOptimize(found);
  Report(state, ours, raw, queries);
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMillisecond);

// The arena scene the game plays in.
std::unique_ptr<World> LoadArena(std::string& error) {
  // Resolved from the source file's path, two levels up, and not from the working directory.
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "data/scenes/arena.scene.json";
  auto scene = SceneFile::Load(path.string(), error);
  if (!scene) return nullptr;
  auto world = std::make_unique<World>();
  scene->Register(*world);
  if (!world->LoadSceneNow(scene->name(), error)) return nullptr;
  // BM_CalculatePath dereferences this pointer without a test, so a missing mesh has to fail here.
  if (!world->System<NavMeshSystem>().navMesh()) {
    error = "the arena has no navigation mesh";
    return nullptr;
  }
  return world;
}

void BM_CalculatePath(benchmark::State& state) {
  std::string error;
  auto world = LoadArena(error);
  if (!world) {
    state.SkipWithError(error.c_str());
    return;
  }
  const NavMeshData& mesh = *world->System<NavMeshSystem>().navMesh();
  // Taken from the world's own mesh data, so the raw half searches the same polygons.
  dtNavMeshQuery* query = mesh.impl().query;
  std::uint32_t seed = 99;
  std::vector<std::pair<Vector3, Vector3>> ends;
  for (int i = 0; i < 256; ++i) {
    const Vector3 a(Frac(seed) * 56 - 28, 0, Frac(seed) * 56 - 28), b(Frac(seed) * 56 - 28, 0, Frac(seed) * 56 - 28);
    ends.emplace_back(a, b);
  }
  NavMeshPath path;
  dtQueryFilter filter;
  // Detour refuses a polygon that shares no flag with the filter; all 16 bits admit any polygon
  // with at least one flag set.
  filter.setIncludeFlags(0xffff);
  std::vector<dtPolyRef> polys(1024);
  std::vector<float> straight(NavMeshPath::kMaxCorners * 3);
  // Half extents: the nearest polygon is sought in a box of 2 x 4 x 2 m around each point.
  const float extents[3] = {1, 2, 1};
  double ours = 0, raw = 0, queries = 0;
  int corners = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const auto& [a, b] : ends) {
      NavMesh::CalculatePath(*world, a, b, NavMesh::AllAreas, path);
      corners += static_cast<int>(path.corners().size());
    }
    auto t1 = Clock::now();
    for (const auto& [a, b] : ends) {
      dtPolyRef sa = 0, sb = 0;
      float pa[3], pb[3];
      // Passes the vector as three floats, which needs x, y and z to lie next to each other in
      // Vector3.
      query->findNearestPoly(&a.x, extents, &filter, &sa, pa);
      query->findNearestPoly(&b.x, extents, &filter, &sb, pb);
      int n = 0, m = 0;
      // Random ends may lie off the mesh, which leaves a zero reference. Such a pair adds no
      // corners but still counts as a query.
      if (!sa || !sb) continue;
      // If the goal cannot be reached, Detour returns the way to the polygon closest to it, so
      // corners can still follow. The limit of 1024 must not exceed the size of polys.
      query->findPath(sa, sb, pa, pb, &filter, polys.data(), &n, 1024);
      query->findStraightPath(pa, pb, polys.data(), n, straight.data(), nullptr, nullptr, &m, NavMeshPath::kMaxCorners);
      corners += m;
    }
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
    queries += static_cast<double>(ends.size());
  }
  benchmark::DoNotOptimize(corners);
  Report(state, ours, raw, queries);
}
BENCHMARK(BM_CalculatePath)->Unit(benchmark::kMillisecond);

// The 100 x 100 m level of 1,000 colliders as navigation geometry.
void BM_BuildNavMesh(benchmark::State& state) {
  Level& level = SharedLevel();
  NavMeshGeometry geometry;
  // Collected once before the loop, so only the build itself is timed.
  geometry.CollectColliders(level.world);
  NavMeshBuildReport report;
  for (auto _ : state) benchmark::DoNotOptimize(NavMeshData::Build(geometry, NavMeshSettings{}, report));
  state.counters["polygons"] = report.polygons;
  state.counters["tiles"] = report.tiles;
  // Read from the report after the loop, so this is not an average over the iterations.
  state.counters["build_ms"] = report.milliseconds;
}
BENCHMARK(BM_BuildNavMesh)->Unit(benchmark::kMillisecond);

// 500 agents chasing a target that circles the arena, re-targeted every
// frame as the enemies chase the player; one iteration is one frame.
void BM_Agents500Chasing(benchmark::State& state) {
  std::string error;
  auto world = LoadArena(error);
  if (!world) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<NavMeshAgent*> agents;
  std::uint32_t seed = 7;
  for (int i = 0; i < 500; ++i) {
    GameObject& go = world->CreateGameObject("enemy");
    go.transform().SetPosition({Frac(seed) * 56 - 28, 0, Frac(seed) * 56 - 28});
    agents.push_back(&go.AddComponent<NavMeshAgent>());
  }
  // An untimed first step, so that the agents' start-up does not count as a frame.
  world->Step(1.0f / 60.0f);
  int frame = 0;
  double seconds = 0;
  for (auto _ : state) {
    // At 0.01 rad a frame on an 18 m radius the target moves 0.18 m a frame, or 10.8 m/s at 60
    // frames a second. The 600 iterations cover 6 rad, just short of a full circle.
    const float a = static_cast<float>(frame++) * 0.01f;
    const Vector3 target(18.0f * std::cos(a), 0, 18.0f * std::sin(a));
    auto t0 = Clock::now();
    // Inside the timed part, as re-targeting is part of the frame's cost.
    for (NavMeshAgent* agent : agents) agent->SetDestination(target);
    world->Step(1.0f / 60.0f);
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  int onMesh = 0;
  for (const NavMeshAgent* agent : agents) onMesh += agent->isOnNavMesh();
  // Shows how many agents really took part, since their random starting points are not checked
  // against the mesh.
  state.counters["agents_on_mesh"] = onMesh;
  state.counters["frame_ms"] = seconds / static_cast<double>(frame) * 1000.0;
}
BENCHMARK(BM_Agents500Chasing)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
