// The search space and the search on the skirmish level, and expressions:
//   BM_SearchSpaceBuild    one rebuild and publication of the level's search
//                          space (aim: under 20 ms), beside
//   BM_RawPointSnapping    the navigation-mesh look-ups of the same points alone;
//   BM_SearchUpdate        one Search update of each of 100 searchers, beside
//   BM_RawSightTests       one sight test per searcher;
//   BM_NestedExpression    a nested expression of ten nodes (aim: under 1 µs),
//                          beside BM_RawArithmetic, the same sums written in C++.
//
// allocs_per_op counts heap allocations per iteration once warmed up (the
// search update and the expression must stay at 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ai/model/brain.h"
#include "ai/model/expressions/arithmetic_expressions.h"
#include "ai/model/expressions/comparison_expressions.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_search_state.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/global_search_cache.h"
#include "ai/spatial/layers.h"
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
using namespace Flintmarch::AI;

constexpr int kSearchers = 100;

float Frac(std::uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return static_cast<float>(s >> 8) / 16777216.0f;
}

// The skirmish level, loaded once, with its navigation mesh built.
struct Skirmish {
  std::unique_ptr<World> world;
  std::string error;

  Skirmish() {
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
    Physics::SyncTransforms(*world);
    Vector3 probe;
    AIUtil::Of(*world).GetClosestStandablePosition(probe);  // builds the mesh
    GlobalSearchCache::Of(*world).Restart();
    Publish();
  }
  // The update after a rebuild, which publishes it.
  void Publish() {
    world->Step(1.0f / 60.0f);
    GlobalSearchCache::Of(*world).Update();
  }
  static Skirmish& Get() {
    static Skirmish level;
    return level;
  }
};

bool Ready(benchmark::State& bench, const Skirmish& level) {
  if (level.world) return true;
  bench.SkipWithError(("skirmish level: " + level.error).c_str());
  return false;
}

void BM_SearchSpaceBuild(benchmark::State& bench) {
  Skirmish& level = Skirmish::Get();
  if (!Ready(bench, level)) return;
  GlobalSearchCache& cache = GlobalSearchCache::Of(*level.world);
  for (auto _ : bench) {
    cache.Restart();
    bench.PauseTiming();
    level.world->Step(1.0f / 60.0f);
    bench.ResumeTiming();
    cache.Update();  // the merge step and the publication, at the next 1/60 s
  }
  bench.counters["points"] = static_cast<double>(cache.GeneratedPoints.Points.size());
  bench.counters["blocks"] = static_cast<double>(cache.GeneratedBlocks.size());
}
BENCHMARK(BM_SearchSpaceBuild)->Unit(benchmark::kMillisecond);

void BM_RawPointSnapping(benchmark::State& bench) {
  Skirmish& level = Skirmish::Get();
  if (!Ready(bench, level)) return;
  const auto& points = GlobalSearchCache::Of(*level.world).GeneratedPoints.Points;
  AIUtil& util = AIUtil::Of(*level.world);
  for (auto _ : bench)
    for (const SearchPoint& p : points) {
      Vector3 q = p.Position + Vector3(0.2f, 0.5f, 0.2f);
      benchmark::DoNotOptimize(util.GetClosestStandablePosition(q));
    }
}
BENCHMARK(BM_RawPointSnapping)->Unit(benchmark::kMillisecond);

// 100 bodies spread over the standable ground, each searching from a point 10 m off.
struct Searchers {
  std::vector<Actor*> actors;
  std::vector<AISearchState*> searches;
  std::vector<Vector3> lost;

  explicit Searchers(World& world) {
    AIUtil& util = AIUtil::Of(world);
    std::uint32_t seed = 777;
    auto standable = [&] {
      for (;;) {
        Vector3 p{Frac(seed) * 76 - 38, 0, Frac(seed) * 76 - 38};
        if (util.GetClosestStandablePosition(p)) return p;
      }
    };
    for (int i = 0; i < kSearchers; ++i) {
      GameObject& go = world.CreateGameObject("searcher");
      go.transform().SetPosition(standable());
      go.SetLayer(Layers::LayerOf(Layers::Character));
      auto& capsule = go.AddComponent<CapsuleCollider>();
      capsule.SetRadius(0.4f);
      capsule.SetHeight(1.8f);
      capsule.SetCenter({0, 0.9f, 0});
      go.AddComponent<Rigidbody>().isKinematic = true;
      actors.push_back(&go.AddComponent<Actor>());
      searches.push_back(&go.AddComponent<AISearchState>());
      lost.push_back(standable());
    }
    Physics::SyncTransforms(world);
  }
  void Update(float dt) {
    for (std::size_t i = 0; i < actors.size(); ++i)
      if (!searches[i]->Advance(*actors[i], dt, 0.7f, 90.0f, 8.0f)) searches[i]->Begin(*actors[i], lost[i], 8.0f);
  }
};

void BM_SearchUpdate(benchmark::State& bench) {
  Skirmish& level = Skirmish::Get();
  if (!Ready(bench, level)) return;
  static Searchers searchers(*level.world);
  for (std::size_t i = 0; i < searchers.actors.size(); ++i)
    searchers.searches[i]->Begin(*searchers.actors[i], searchers.lost[i], 8.0f);
  for (int i = 0; i < 120; ++i) searchers.Update(1.0f / 60.0f);  // past the first decisions and look-arounds
  const long long before = gAllocations.load();
  for (auto _ : bench) searchers.Update(1.0f / 60.0f);
  bench.counters["allocs_per_op"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
  // Seconds per agent's update.
  bench.counters["per_agent"] =
      benchmark::Counter(kSearchers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchUpdate)->Unit(benchmark::kMicrosecond);

void BM_RawSightTests(benchmark::State& bench) {
  Skirmish& level = Skirmish::Get();
  if (!Ready(bench, level)) return;
  static Searchers searchers(*level.world);
  for (auto _ : bench)
    for (std::size_t i = 0; i < searchers.actors.size(); ++i)
      benchmark::DoNotOptimize(AIUtil::IsInSight(*searchers.actors[i], searchers.lost[i], 16.0f, 90.0f, 1.0f));
}
BENCHMARK(BM_RawSightTests)->Unit(benchmark::kMicrosecond);

// ((a + b) * (c − d)) / max(e, f) > g, with the seven leaves themselves
// expressions over constants: ten expression nodes.
struct NestedExpression {
  World world;
  Brain brain;
  State state{world};
  Value top;

  NestedExpression() {
    brain.AddLayer("Main");
    auto node = [&](std::unique_ptr<BaseExpression> e) {
      return Value::Variable(ValueType::Float, brain.AddExpression(0, 0, std::move(e), {}));
    };
    auto list = [](auto e, ValueList values) {
      e->Values = std::move(values);
      return e;
    };
    const Value a = node(list(std::make_unique<Add>(), {Value(1.0f), Value(2.0f)}));
    const Value b = node(list(std::make_unique<Multiply>(), {Value(3.0f), Value(4.0f)}));
    const Value c = node(list(std::make_unique<Subtract>(), {Value(9.0f), Value(1.0f)}));
    const Value d = node(list(std::make_unique<Divide>(), {Value(8.0f), Value(2.0f)}));
    const Value sum = node(list(std::make_unique<Add>(), {a, b}));
    const Value difference = node(list(std::make_unique<Subtract>(), {c, d}));
    const Value product = node(list(std::make_unique<Multiply>(), {sum, difference}));
    const Value largest = node(list(std::make_unique<Max>(), {Value(5.0f), Value(3.0f)}));
    const Value quotient = node(list(std::make_unique<Divide>(), {product, largest}));
    top = node(list(std::make_unique<Greater>(), {quotient, Value(10.0f)}));
    state.Setup(&brain, nullptr);
  }
};

void BM_NestedExpression(benchmark::State& bench) {
  static NestedExpression e;
  benchmark::DoNotOptimize(e.state.Dereference(e.top));
  const long long before = gAllocations.load();
  for (auto _ : bench) benchmark::DoNotOptimize(e.state.Dereference(e.top));
  bench.counters["allocs_per_op"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NestedExpression)->Unit(benchmark::kNanosecond);

void BM_RawArithmetic(benchmark::State& bench) {
  volatile float leaves[] = {1, 2, 3, 4, 9, 1, 8, 2, 5, 3, 10};
  for (auto _ : bench) {
    const float product =
        ((leaves[0] + leaves[1]) + leaves[2] * leaves[3]) * ((leaves[4] - leaves[5]) - leaves[6] / leaves[7]);
    const float largest = leaves[8] > leaves[9] ? leaves[8] : leaves[9];
    benchmark::DoNotOptimize(product / largest > leaves[10]);
  }
}
BENCHMARK(BM_RawArithmetic)->Unit(benchmark::kNanosecond);

}  // namespace
