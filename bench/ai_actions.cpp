// The agents' actions at work.
//
// Cover search: FindCoverAgainst and FindClosestCover over 30 and 300 covers
// around the agent (all inside the 30 m search sphere, a threat 25 m beyond
// them), beside the bare sphere query of the cover layer that every search
// starts with. One iteration is one update of the action.
//
// Fighting: a frame of the skirmish level with 100 and 1,000 soldiers on the
// shipped cover soldier brain, two sides, after 5 s of play (they have met, taken
// cover and are shooting), beside the same soldiers on a brain that only
// holds (bodies, controllers and perception without the actions). One
// iteration is one frame; frame_ms is the whole world step, allocs_per_frame
// what it allocated.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ai/model/brain_file.h"
#include "ai/runtime/action_state.h"
#include "ai/runtime/actions/flow_actions.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actions/find_cover.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "toolkit/ai_controller.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

// The replaced new and delete count every allocation of the program; GCC
// cannot see that this delete frees what this new took from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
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
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

// --- Cover search ----------------------------------------------------------

// Ground, `count` covers on a grid around the origin (a third of them tall,
// facing +z with a little spread), an agent at the origin and its State.
struct CoverField {
  World world;
  Brain brain;
  std::unique_ptr<State> state;
  Actor* agent = nullptr;
  int covers = 0;

  explicit CoverField(int count) {
    world.random().InitState(3);
    Solid({0, -0.5f, 0}, {120, 1, 120}, 0);
    world.CreateGameObject("nav").AddComponent<NavMeshSurface>().layerMask = Layers::Geometry;
    // Rows of covers over 40 x 40 m (every one within the 30 m search
    // sphere) with walkable lanes between them, the middle left for the agent.
    const int columns = count <= 30 ? 5 : 15;
    const int rows = count <= 30 ? 7 : 21;
    const float dx = 40.0f / static_cast<float>(columns), dz = 40.0f / static_cast<float>(rows);
    int placed = 0;
    for (int row = 0; row < rows && placed < count; ++row)
      for (int col = 0; col < columns && placed < count; ++col) {
        const Vector3 at(-20 + dx * (col + 0.5f), 0, -20 + dz * (row + 0.5f));
        if (at.magnitude() < 1.5f) continue;
        const float height = placed % 3 == 0 ? 2.0f : 1.0f;
        AddCover(at, world.random().Range(-8.0f, 8.0f), 1.2f, height);
        ++placed;
      }
    covers = placed;
    GameObject& go = world.CreateGameObject("agent");
    go.SetLayer(Layers::LayerOf(Layers::Character));
    auto& capsule = go.AddComponent<CapsuleCollider>();
    capsule.SetHeight(1.8f);
    capsule.SetRadius(0.3f);
    capsule.SetCenter({0, 0.9f, 0});
    agent = &go.AddComponent<Actor>();
    state = std::make_unique<State>(world);
    Physics::SyncTransforms(world);
    NavMeshHit hit;
    NavMesh::SamplePosition(world, {0, 0, 0}, hit, 1.0f, NavMesh::AllAreas);  // builds the mesh
  }

  void Solid(Vector3 center, Vector3 size, float yaw) {
    GameObject& go = world.CreateGameObject("solid");
    go.transform().SetPosition(center);
    go.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
    go.AddComponent<BoxCollider>().SetSize(size);
  }

  void AddCover(Vector3 at, float yaw, float width, float height) {
    Solid(at + Vector3(0, height * 0.5f, 0), {width, height, 0.8f}, yaw);
    GameObject& volume = world.CreateGameObject("cover");
    volume.SetLayer(Layers::LayerOf(Layers::Cover));
    volume.transform().SetPosition(at);
    volume.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
    auto& box = volume.AddComponent<BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({width, height, 1.3f});
    box.SetCenter({0, height * 0.5f, -0.25f});
    Cover& cover = volume.AddComponent<Cover>();
    cover.OpenLeft = cover.OpenRight = true;
  }

  template <class A>
  A& Use(std::unique_ptr<A> action) {
    A& a = *action;
    const int layer = brain.AddLayer("Search");
    const int node = brain.AddAction(layer, 0, std::move(action), {0, 0});
    brain.GetNodeTrigger(brain.Layers[0].Entry.Init)->Target = node;
    state->Setup(&brain, agent);
    return a;
  }
};

template <class A>
void RunSearch(benchmark::State& bench, A& action, State& state) {
  ActionState values;
  int found = 0;
  for (auto _ : bench) {
    const AIResult r = action.Update(state, 0, values);
    found = r.Type == AIResultType::Success;
    benchmark::DoNotOptimize(r);
  }
  bench.counters["found"] = found;
}

void Report(benchmark::State& bench, const CoverField& field) { bench.counters["covers"] = field.covers; }

void BM_FindCoverAgainst(benchmark::State& bench) {
  CoverField field(static_cast<int>(bench.range(0)));
  auto action = std::make_unique<FindCoverAgainst>();
  action->EnemyPosition = Value(Vector3(0, 0, 45), ValueType::Vector3);
  action->MaxEnemyDistance = Value(60.0f);
  RunSearch(bench, field.Use(std::move(action)), *field.state);
  Report(bench, field);
}
BENCHMARK(BM_FindCoverAgainst)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_FindClosestCover(benchmark::State& bench) {
  CoverField field(static_cast<int>(bench.range(0)));
  RunSearch(bench, field.Use(std::make_unique<FindClosestCover>()), *field.state);
  Report(bench, field);
}
BENCHMARK(BM_FindClosestCover)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

// The sphere query alone, as the searches make it.
void BM_CoverSphereQuery(benchmark::State& bench) {
  CoverField field(static_cast<int>(bench.range(0)));
  Util& util = Util::Of(field.world);
  int hits = 0;
  for (auto _ : bench) {
    hits = Physics::OverlapSphere(field.world, {0, 0, 0}, 30.0f, util.Colliders, Layers::Cover,
                                  QueryTriggerInteraction::Collide);
    benchmark::DoNotOptimize(hits);
  }
  bench.counters["hits"] = hits;
}
BENCHMARK(BM_CoverSphereQuery)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

// --- Fighting on the skirmish level --------------------------------------------

std::unique_ptr<World> LoadSkirmish(std::string& error) {
  SetDataRoot(std::string(HOLDOUT_SOURCE_DIR) + "/data");
  auto scene = SceneFile::Load(DataRoot() + "/scenes/skirmish.scene.json", error);
  if (!scene) return nullptr;
  auto world = std::make_unique<World>();
  world->random().InitState(11);
  scene->Register(*world);
  if (!world->LoadSceneNow(scene->name(), error)) return nullptr;
  return world;
}

// A random point of the navigation mesh on one side's half of the level.
Vector3 RandomPointOfHalf(World& world, int side) {
  for (;;) {
    const float x = world.random().Range(6.0f, 38.0f) * (side == 0 ? -1.0f : 1.0f);
    const Vector3 p(x, 0.0f, world.random().Range(-38.0f, 38.0f));
    NavMeshHit hit;
    if (NavMesh::SamplePosition(world, p, hit, 1.0f, NavMesh::AllAreas)) return hit.position;
  }
}

void RunSkirmish(benchmark::State& bench, const std::shared_ptr<const Brain>& brain) {
  std::string error;
  auto world = LoadSkirmish(error);
  if (!world) {
    bench.SkipWithError(error.c_str());
    return;
  }
  const int n = static_cast<int>(bench.range(0));
  std::vector<Ref<Actor>> soldiers;
  for (int i = 0; i < n; ++i) {
    GameObject* go = InstantiatePrefab(*world, "prefabs/ai_soldier.prefab.json", error);
    if (!go) {
      bench.SkipWithError(error.c_str());
      return;
    }
    const int side = i % 2;
    go->transform().SetPosition(RandomPointOfHalf(*world, side));
    go->GetComponent<Actor>()->Side = side;
    go->GetComponent<Flintmarch::AIController>()->Brain = brain;
    soldiers.emplace_back(go->GetComponent<Actor>());
  }
  for (int i = 0; i < 300; ++i) world->Step(kFrame);  // 5 s: meet, take cover, shoot
  long long frames = 0;
  double seconds = 0.0;
  const long long allocationsBefore = g_allocations.load();
  for (auto _ : bench) {
    const auto t0 = Clock::now();
    world->Step(kFrame);
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++frames;
  }
  bench.counters["frame_ms"] = seconds / static_cast<double>(frames) * 1000.0;
  bench.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - allocationsBefore) / static_cast<double>(frames);
  int inCover = 0;
  for (const Ref<Actor>& soldier : soldiers) inCover += soldier && soldier->Cover() != nullptr;
  bench.counters["in_cover"] = inCover;
}

void BM_SoldiersFighting(benchmark::State& bench) {
  std::string error;
  auto brain = LoadBrainFile(std::string(HOLDOUT_SOURCE_DIR) + "/data/brains/cover_soldier.brain.json", error);
  if (!brain) {
    bench.SkipWithError(error.c_str());
    return;
  }
  RunSkirmish(bench, std::make_shared<const Brain>(std::move(*brain)));
}
BENCHMARK(BM_SoldiersFighting)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_SoldiersHolding(benchmark::State& bench) {
  auto brain = std::make_shared<Brain>();
  const int layer = brain->AddLayer("Hold");
  const int node = brain->AddAction(layer, 0, std::make_unique<Hold>(), {0, 0});
  brain->GetNodeTrigger(brain->Layers[0].Entry.Init)->Target = node;
  RunSkirmish(bench, brain);
}
BENCHMARK(BM_SoldiersHolding)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
