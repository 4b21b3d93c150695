// The character body's frame on the skirmish level: N AI soldiers (from their
// prefab, with an empty brain) each walking a navigation path to a random
// point, re-targeted on arrival. Beside it, the same number of the game's
// navigation-mesh agents (DetourCrowd) walking to the same kind of points:
// the mover the game's enemies use. One iteration is one frame; frame_ms is
// the time of the whole world step, allocs_per_frame what it allocated.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ai/spatial/actor.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "toolkit/character_motor.h"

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
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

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

// A random point of the level's navigation mesh.
Vector3 RandomPoint(World& world) {
  for (;;) {
    const Vector3 p(world.random().Range(-38.0f, 38.0f), 0.0f, world.random().Range(-38.0f, 38.0f));
    NavMeshHit hit;
    if (NavMesh::SamplePosition(world, p, hit, 1.0f, NavMesh::AllAreas)) return hit.position;
  }
}

struct Walker {
  Flintmarch::AI::Actor* actor = nullptr;
  Vector3 target;
  int framesLeft = 0;  // a target that takes longer is given up
};

template <class Walk>
void RunFrames(benchmark::State& state, World& world, Walk&& walk) {
  world.Step(kFrame);
  for (int i = 0; i < 30; ++i) {  // settle into steady motion
    walk();
    world.Step(kFrame);
  }
  long long frames = 0;
  double seconds = 0.0;
  const long long allocationsBefore = g_allocations.load();
  for (auto _ : state) {
    walk();
    const auto t0 = Clock::now();
    world.Step(kFrame);
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++frames;
  }
  state.counters["frame_ms"] = seconds / static_cast<double>(frames) * 1000.0;
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - allocationsBefore) / static_cast<double>(frames);
}

void BM_CharacterBodiesWalking(benchmark::State& state) {
  std::string error;
  auto world = LoadSkirmish(error);
  if (!world) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int n = static_cast<int>(state.range(0));
  std::vector<Walker> walkers;
  for (int i = 0; i < n; ++i) {
    GameObject* go = InstantiatePrefab(*world, "prefabs/ai_soldier.prefab.json", error);
    if (!go) {
      state.SkipWithError(error.c_str());
      return;
    }
    go->transform().SetPosition(RandomPoint(*world));
    walkers.push_back({go->GetComponent<Flintmarch::AI::Actor>(), RandomPoint(*world), 600});
  }
  int moving = 0;
  RunFrames(state, *world, [&] {
    moving = 0;
    for (Walker& w : walkers) {
      if (!w.actor->IsMoving() || --w.framesLeft <= 0) {
        w.target = RandomPoint(*world);
        w.framesLeft = 600;
      }
      w.actor->InputMoveTo(w.target, 1.0f);
      const auto* motor = w.actor->GetComponent<Flintmarch::CharacterMotor>();
      moving += motor->Velocity().sqrMagnitude() > 0.25f;
    }
  });
  state.counters["moving"] = moving;
}
BENCHMARK(BM_CharacterBodiesWalking)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_CrowdAgentsWalking(benchmark::State& state) {
  std::string error;
  auto world = LoadSkirmish(error);
  if (!world) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int n = static_cast<int>(state.range(0));
  struct Agent {
    NavMeshAgent* agent;
    int framesLeft;
  };
  std::vector<Agent> agents;
  for (int i = 0; i < n; ++i) {
    GameObject& go = world->CreateGameObject("agent");
    go.transform().SetPosition(RandomPoint(*world));
    NavMeshAgent& agent = go.AddComponent<NavMeshAgent>();
    agent.speed = 4.0f;
    agent.radius = 0.4f;
    agents.push_back({&agent, 0});
  }
  int moving = 0;
  RunFrames(state, *world, [&] {
    moving = 0;
    for (Agent& a : agents) {
      if (--a.framesLeft <= 0 || (!a.agent->pathPending() && a.agent->remainingDistance() < 0.1f)) {
        a.agent->SetDestination(RandomPoint(*world));
        a.framesLeft = 600;
      }
      moving += a.agent->velocity().sqrMagnitude() > 0.25f;
    }
  });
  state.counters["moving"] = moving;
}
BENCHMARK(BM_CrowdAgentsWalking)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
