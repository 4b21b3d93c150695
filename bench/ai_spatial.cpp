// The AI's spatial queries on the skirmish level with 1,000 actors: FindActors
// beside the sphere query it wraps, IsInSight with its ray, and Path +
// DistanceOf beside the path query.
//
// Counters: ours_per_s and raw_per_s are queries per second; ratio is how
// many times longer our call takes than the raw one; allocs_per_query counts
// heap allocations made by our queries once warmed up (it must stay 0).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/layers.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

// Counts every allocation of the program; g++ cannot tell that the matching
// delete below frees what this new took from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using namespace Holdout;
using Flintmarch::AI::Actor;
using Flintmarch::AI::AIUtil;
using Flintmarch::AI::Layers;
using Clock = std::chrono::steady_clock;

constexpr int kActors = 1000;
constexpr int kQueries = 1024;

float Frac(std::uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return static_cast<float>(s >> 8) / 16777216.0f;
}

// The skirmish level (an 80 × 80 m walled level with cover chains and zones)
// with 1,000 actors of two sides scattered over its standable ground.
struct Level {
  std::unique_ptr<World> world;
  std::vector<Actor*> actors;
  std::vector<Vector3> points, targets;
  std::string error;

  Level() {
    const char* data = std::getenv("HOLDOUT_DATA");
    const std::filesystem::path folder = data && *data ? data : HOLDOUT_SOURCE_DIR "/data";
    auto scene = SceneFile::Load((folder / "scenes/skirmish.scene.json").string(), error);
    if (!scene) return;
    world = std::make_unique<World>();
    scene->Register(*world);
    if (!world->LoadSceneNow(scene->name(), error)) {
      world.reset();
      return;
    }
    AIUtil& util = AIUtil::Of(*world);
    std::uint32_t seed = 12345;
    auto standable = [&] {
      for (;;) {
        Vector3 p{Frac(seed) * 76 - 38, 0, Frac(seed) * 76 - 38};
        if (util.GetClosestStandablePosition(p)) return p;
      }
    };
    const int characterLayer = Layers::LayerOf(Layers::Character);
    for (int i = 0; i < kActors; ++i) {
      GameObject& go = world->CreateGameObject("actor");
      go.transform().SetPosition(standable());
      go.SetLayer(characterLayer);
      auto& capsule = go.AddComponent<CapsuleCollider>();
      capsule.SetRadius(0.4f);
      capsule.SetHeight(1.8f);
      capsule.SetCenter({0, 0.9f, 0});
      go.AddComponent<Rigidbody>().isKinematic = true;
      Actor& actor = go.AddComponent<Actor>();
      actor.Side = i % 2;
      actors.push_back(&actor);
    }
    for (int i = 0; i < kQueries; ++i) {
      points.push_back(standable() + Vector3{0, 1.0f, 0});
      targets.push_back(standable());
    }
    Physics::SyncTransforms(*world);
  }
};

// The level, or null after skipping the benchmark with the reason.
Level* SharedLevel(benchmark::State& state) {
  static Level level;
  if (!level.world) {
    state.SkipWithError(level.error.c_str());
    return nullptr;
  }
  return &level;
}

void Report(benchmark::State& state, double oursSeconds, double rawSeconds, double queries, long long allocations) {
  state.counters["ours_per_s"] = queries / oursSeconds;
  if (rawSeconds > 0) {
    state.counters["raw_per_s"] = queries / rawSeconds;
    state.counters["ratio"] = oursSeconds / rawSeconds;
  }
  state.counters["allocs_per_query"] = static_cast<double>(allocations) / queries;
}

void BM_FindActorsVsOverlapSphere(benchmark::State& state) {
  Level* shared = SharedLevel(state);
  if (!shared) return;
  Level& level = *shared;
  AIUtil& util = AIUtil::Of(*level.world);
  std::array<Collider*, AIUtil::MaxColliders> buffer;
  const float radius = static_cast<float>(state.range(0));
  util.FindActors(level.points[0], radius);
  double ours = 0, raw = 0, queries = 0;
  long long allocations = 0, found = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    auto t0 = Clock::now();
    for (int i = 0; i < kQueries; ++i) found += util.FindActors(level.points[i], radius, level.actors[i % kActors]);
    auto t1 = Clock::now();
    allocations += gAllocations.load() - before;
    for (int i = 0; i < kQueries; ++i)
      found += Physics::OverlapSphere(*level.world, level.points[i], radius, buffer, Layers::Character);
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
    queries += kQueries;
  }
  benchmark::DoNotOptimize(found);
  Report(state, ours, raw, queries, allocations);
}
BENCHMARK(BM_FindActorsVsOverlapSphere)->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_IsInSightVsRaycast(benchmark::State& state) {
  Level* shared = SharedLevel(state);
  if (!shared) return;
  Level& level = *shared;
  double ours = 0, raw = 0, queries = 0;
  long long allocations = 0, seen = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    auto t0 = Clock::now();
    for (int i = 0; i < kQueries; ++i)
      seen += AIUtil::IsInSight(*level.actors[i % kActors], level.points[i], 200.0f, 360.0f, 0.0f);
    auto t1 = Clock::now();
    allocations += gAllocations.load() - before;
    for (int i = 0; i < kQueries; ++i) {
      const Vector3 eye = level.actors[i % kActors]->StandingTopPosition();
      const Vector3 d = level.points[i] - eye;
      RaycastHit hit;
      seen += Physics::Raycast(*level.world, eye, d, hit, d.magnitude() + 0.5f, Layers::Geometry,
                               QueryTriggerInteraction::Ignore);
    }
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
    queries += kQueries;
  }
  benchmark::DoNotOptimize(seen);
  Report(state, ours, raw, queries, allocations);
}
BENCHMARK(BM_IsInSightVsRaycast)->Unit(benchmark::kMillisecond);

void BM_PathAndDistanceOfVsCalculatePath(benchmark::State& state) {
  Level* shared = SharedLevel(state);
  if (!shared) return;
  Level& level = *shared;
  AIUtil& util = AIUtil::Of(*level.world);
  NavMeshPath path, rawPath;
  constexpr int kPaths = 256;
  double ours = 0, raw = 0, queries = 0, length = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    auto t0 = Clock::now();
    for (int i = 0; i < kPaths; ++i) {
      util.Path(path, level.targets[i], level.targets[i + kPaths]);
      length += util.DistanceOf(path);
    }
    auto t1 = Clock::now();
    allocations += gAllocations.load() - before;
    for (int i = 0; i < kPaths; ++i) {
      NavMesh::CalculatePath(*level.world, level.targets[i], level.targets[i + kPaths], NavMesh::AllAreas, rawPath);
      length += rawPath.Length();
    }
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
    queries += kPaths;
  }
  benchmark::DoNotOptimize(length);
  Report(state, ours, raw, queries, allocations);
}
BENCHMARK(BM_PathAndDistanceOfVsCalculatePath)->Unit(benchmark::kMillisecond);

// The actors' own per-frame work for all 1,000: height, the move bookkeeping
// and the cover registration at each destination. Half of them are sent to a
// new point every frame (a forced cover look-up each), the rest keep theirs.
void BM_ActorFrame(benchmark::State& state) {
  Level* shared = SharedLevel(state);
  if (!shared) return;
  Level& level = *shared;
  long long allocations = 0, frames = 0, warm = 0;
  int turn = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    for (int i = 0; i < kActors; ++i) {
      Actor& actor = *level.actors[static_cast<std::size_t>(i)];
      const int pick = i % 2 == 0 ? (i + turn) % kQueries : i % kQueries;
      actor.InputMoveTo(level.targets[static_cast<std::size_t>(pick)], 1.0f);
      actor.Update();
    }
    ++turn;
    // The first frames register users on covers for the first time.
    if (++frames > 4) {
      allocations += gAllocations.load() - before;
      ++warm;
    }
  }
  state.counters["actors_per_s"] = benchmark::Counter(static_cast<double>(frames) * kActors, benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = warm > 0 ? static_cast<double>(allocations) / static_cast<double>(warm) : 0.0;
}
BENCHMARK(BM_ActorFrame)->Unit(benchmark::kMillisecond);

}  // namespace
