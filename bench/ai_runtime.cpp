// The AI runtime's frame: agents running the sentry brain on the skirmish
// level with their perception (visibility tests, friend and close-enemy
// scans, the visible-target search), and a 100-node brain without any body
// to give the cost of one node visited.
//
// Counters: us_per_frame and us_per_agent are the time of one frame of all
// agents and of one agent's update; ns_per_node is the layer pass's cost per
// node visited; allocs_per_frame counts heap allocations of a steady-state
// frame (it should stay 0). The sentry runs are reported next to the same
// agents with the target-seeking rules switched off, so the share of the
// sight and overlap queries shows in one run, and 100 agents are run with
// and without an observer on their States (the seam's cost).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ai/model/base_action.h"
#include "ai/model/brain.h"
#include "ai/model/brain_file.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_util.h"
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
using Flintmarch::AI::Actor;
using Flintmarch::AI::AIResult;
using Flintmarch::AI::AIResultType;
using Flintmarch::AI::AIUtil;
using Flintmarch::AI::Brain;
using Flintmarch::AI::Layers;
using Flintmarch::AI::State;
using Flintmarch::AI::StateRegistry;

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
// Frames run before measuring, so that every perception timer has fired a
// few times and the agents have found their targets and friends.
constexpr int kWarmUp = 240;

float Frac(std::uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return static_cast<float>(s >> 8) / 16777216.0f;
}

std::filesystem::path DataFolder() {
  const char* data = std::getenv("HOLDOUT_DATA");
  return data && *data ? std::filesystem::path(data) : std::filesystem::path(HOLDOUT_SOURCE_DIR "/data");
}

// The skirmish level with `count` AI soldiers of two sides on its standable
// ground, each running the sentry brain through its own State. Only the
// States are updated: the bodies stand where they were put.
struct Skirmish {
  std::unique_ptr<World> world;
  std::unique_ptr<Brain> brain;
  std::vector<std::unique_ptr<State>> states;
  std::string error;

  Skirmish(int count, bool perception, Flintmarch::AI::StateObserver* observer = nullptr) {
    auto scene = SceneFile::Load((DataFolder() / "scenes/skirmish.scene.json").string(), error);
    auto loaded = Flintmarch::AI::LoadBrainFile((DataFolder() / "brains/sentry.brain.json").string(), error);
    if (!scene || !loaded) return;
    brain = std::make_unique<Brain>(std::move(*loaded));
    if (!perception) {
      brain->SetVisibleTargetIfNone = false;
      brain->SetVeryCloseTargets = false;
      brain->TellFriendsAboutTarget = false;
    }
    SetDataRoot(DataFolder().string());
    world = std::make_unique<World>();
    world->random().InitState(7);
    scene->Register(*world);
    if (!world->LoadSceneNow(scene->name(), error)) {
      world.reset();
      return;
    }
    StateRegistry::Of(*world).SetObserver(observer);
    AIUtil& util = AIUtil::Of(*world);
    std::uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
      Vector3 p;
      do p = Vector3{Frac(seed) * 76 - 38, 0, Frac(seed) * 76 - 38};
      while (!util.GetClosestStandablePosition(p));
      GameObject* go = InstantiatePrefab(*world, "prefabs/ai_soldier.prefab.json", error);
      if (!go) {
        world.reset();
        return;
      }
      go->transform().SetPosition(p);
      go->transform().SetEulerAngles({0, Frac(seed) * 360.0f, 0});
      Actor& actor = *go->GetComponent<Actor>();
      actor.Side = i % 2;
      auto& state = states.emplace_back(std::make_unique<State>(*world));
      state->Setup(brain.get(), &actor);
      StateRegistry::Of(*world).Register(*state, *go);
    }
    Physics::SyncTransforms(*world);
    for (int f = 0; f < kWarmUp; ++f) Frame();
  }

  // One frame of every agent; the bodies stand still (they have no motor).
  void Frame() {
    world->time().deltaTime = kFrame;
    ++world->time().frameCount;
    for (auto& s : states) s->Update();
  }
};

// Counts what the States report, allocating nothing.
class CountingObserver : public Flintmarch::AI::StateObserver {
 public:
  long long reports = 0;
  void OnTransition(const Flintmarch::AI::TransitionRecord&) override { ++reports; }
  void OnEventFed(const State&, const Flintmarch::AI::EventDesc&, bool) override { ++reports; }
  void OnEventConsumed(const State&, int, int, const Flintmarch::AI::EventDesc&) override { ++reports; }
  void OnActionResult(const State&, int, int, const AIResult&) override { ++reports; }
};

void BM_SentryAgents(benchmark::State& bench) {
  const int count = static_cast<int>(bench.range(0));
  const bool perception = bench.range(1) != 0;
  CountingObserver counting;
  Skirmish level(count, perception, bench.range(2) != 0 ? &counting : nullptr);
  if (!level.world) {
    bench.SkipWithError(level.error.c_str());
    return;
  }
  long long frames = 0, allocations = 0;
  double seconds = 0;
  for (auto _ : bench) {
    const long long before = gAllocations.load();
    const auto t0 = Clock::now();
    level.Frame();
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    allocations += gAllocations.load() - before;
    ++frames;
  }
  bench.counters["us_per_frame"] = 1e6 * seconds / static_cast<double>(frames);
  bench.counters["us_per_agent"] = 1e6 * seconds / static_cast<double>(frames) / count;
  bench.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  if (bench.range(2) != 0) bench.counters["reports_per_frame"] = static_cast<double>(counting.reports) / static_cast<double>(frames);
}
BENCHMARK(BM_SentryAgents)
    ->ArgNames({"agents", "perception", "observed"})
    ->Args({1, 1, 0})
    ->Args({100, 1, 0})
    ->Args({100, 1, 1})
    ->Args({1000, 1, 0})
    ->Args({1000, 0, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace Flintmarch::AI::RuntimeBench {
// An action that succeeds at once, so that a ring of them makes the layer
// visit node after node until the level's transition bound ends the pass.
class BenchPass : public BaseAction {
  FLINTMARCH_ATTACHMENT(BenchPass, BaseAction)
 public:
  AIResult Update(State&, int, ActionState&) override { return AIResult::Success(); }
};
FLINTMARCH_REGISTER_ATTACHMENT(BenchPass, [](auto& c) { c.Class(SuccessAttribute{"Done"}); })
}  // namespace Flintmarch::AI::RuntimeBench

namespace {

void BM_HundredNodeRing(benchmark::State& bench) {
  World world;
  Brain brain;
  const int layer = brain.AddLayer("Ring");
  constexpr int kNodes = 100;
  std::vector<int> ids;
  for (int i = 0; i < kNodes; ++i) ids.push_back(brain.AddAction(layer, 0, std::make_unique<Flintmarch::AI::RuntimeBench::BenchPass>(), {0, 0}));
  for (int i = 0; i < kNodes; ++i)
    brain.GetNodeTrigger(brain.GetAction(ids[i])->SuccessTrigger)->Target = ids[(i + 1) % kNodes];
  brain.GetNodeTrigger(brain.Layers[0].Entry.Init)->Target = ids[0];
  State state(world);
  state.Setup(&brain, nullptr);
  world.time().deltaTime = kFrame;
  for (int f = 0; f < 10; ++f) state.Update();
  long long frames = 0, allocations = 0;
  double seconds = 0;
  for (auto _ : bench) {
    const long long before = gAllocations.load();
    const auto t0 = Clock::now();
    state.Update();
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    allocations += gAllocations.load() - before;
    ++frames;
  }
  // Each pass makes 100 transitions and so updates 100 nodes.
  bench.counters["ns_per_node"] = 1e9 * seconds / static_cast<double>(frames) / kNodes;
  bench.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_HundredNodeRing)->Unit(benchmark::kMicrosecond);

}  // namespace
