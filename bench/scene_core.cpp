// The scene core's hot paths: per-frame Update dispatch over 100,000
// behaviours, handle resolution, and Instantiate of a 10-object prefab with
// cross references. Figures are printed, not asserted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "engine/scene/world.h"

namespace {

using Holdout::GameObject;
using Holdout::Ref;

class Ticker : public Holdout::Behaviour {
  HOLDOUT_CLASS(Ticker, Holdout::Behaviour)
 public:
  void Update() override { ++ticks; }
  std::uint64_t ticks = 0;
};
HOLDOUT_REGISTER_CLASS(Ticker, "BenchTicker", nullptr)

// A prefab piece: plain fields, a reference to another object of the
// hierarchy, one to a component of it and a list of transforms.
class Piece : public Holdout::Behaviour {
  HOLDOUT_CLASS(Piece, Holdout::Behaviour)
 public:
  int hits = 3;
  float speed = 1.5f;
  Ref<GameObject> target;
  Ref<Piece> peer;
  std::vector<Ref<Holdout::Transform>> points;
};
HOLDOUT_REGISTER_CLASS(Piece, "BenchPiece", [](auto& c) {
  c.Field("hits", &Piece::hits);
  c.Field("speed", &Piece::speed);
  c.Field("target", &Piece::target);
  c.Field("peer", &Piece::peer);
  c.Field("points", &Piece::points);
})

class Marker : public Holdout::Behaviour {
  HOLDOUT_CLASS(Marker, Holdout::Behaviour)
 public:
  int id = 0;
};
HOLDOUT_REGISTER_CLASS(Marker, "BenchMarker", [](auto& c) { c.Field("id", &Marker::id); })

// Seconds per unit, printed with an SI prefix ("9.5n" is 9.5 ns).
benchmark::Counter PerCall(double calls) {
  return benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_UpdateDispatch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Holdout::World world;
  for (int i = 0; i < count; ++i) world.CreateGameObject("t").AddComponent<Ticker>();
  world.Step(1.0f / 60.0f);  // runs every Start
  for (auto _ : state) world.Step(1.0f / 60.0f);
  state.counters["per_call"] = PerCall(static_cast<double>(state.iterations()) * count);
}
BENCHMARK(BM_UpdateDispatch)->Arg(100000)->Unit(benchmark::kMillisecond);

// Resolving handles to components, in creation order and in random order;
// the last argument also reads a field of each component (the cost of
// reaching the object itself, not of the handle).
void BM_RefResolve(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool shuffled = state.range(1) != 0;
  const bool touch = state.range(2) != 0;
  Holdout::World world;
  std::vector<Ref<Ticker>> refs;
  refs.reserve(count);
  for (int i = 0; i < count; ++i) refs.emplace_back(&world.CreateGameObject("t").AddComponent<Ticker>());
  if (shuffled) std::shuffle(refs.begin(), refs.end(), std::mt19937(7));
  for (auto _ : state) {
    std::uint64_t sum = 0;
    if (touch) {
      for (const Ref<Ticker>& r : refs)
        if (const Ticker* t = r.Get()) sum += t->ticks + 1;
    } else {
      for (const Ref<Ticker>& r : refs) sum += reinterpret_cast<std::uintptr_t>(r.Get());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_call"] = PerCall(static_cast<double>(state.iterations()) * count);
}
BENCHMARK(BM_RefResolve)
    ->ArgNames({"handles", "shuffled", "touch"})
    ->Args({1000, 0, 0})
    ->Args({1000, 0, 1})
    ->Args({100000, 0, 0})
    ->Args({100000, 0, 1})
    ->Args({100000, 1, 0})
    ->Args({100000, 1, 1});

// A root with three children of two grandchildren each (10 objects), every
// object with a Piece pointing across the hierarchy and most with a Marker.
GameObject& BuildPrefab(Holdout::World& world, bool active) {
  GameObject& root = world.CreateGameObject("root");
  root.SetActive(false);
  std::vector<GameObject*> all{&root};
  for (int c = 0; c < 3; ++c) {
    GameObject& child = world.CreateGameObject("child");
    child.transform().SetParent(&root.transform());
    all.push_back(&child);
    for (int g = 0; g < 2; ++g) {
      GameObject& grand = world.CreateGameObject("grandchild");
      grand.transform().SetParent(&child.transform());
      all.push_back(&grand);
    }
  }
  std::vector<Piece*> pieces;
  for (std::size_t i = 0; i < all.size(); ++i) {
    pieces.push_back(&all[i]->AddComponent<Piece>());
    if (i % 3 != 2) all[i]->AddComponent<Marker>().id = static_cast<int>(i);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    pieces[i]->target = all[(i + 1) % all.size()];
    pieces[i]->peer = pieces[(i + 3) % pieces.size()];
    pieces[i]->points = {&all[0]->transform(), &all[(i + 5) % all.size()]->transform()};
  }
  root.SetActive(active);
  return root;
}

void BM_InstantiatePrefab10(benchmark::State& state) {
  const bool active = state.range(0) != 0;
  Holdout::World world;
  GameObject& prefab = BuildPrefab(world, active);
  std::vector<GameObject*> copies;
  copies.reserve(256);
  for (auto _ : state) {
    copies.push_back(&world.Instantiate(prefab));
    if (copies.size() == 256) {
      state.PauseTiming();
      for (GameObject* c : copies) world.DestroyImmediate(c);
      copies.clear();
      world.Step(0.0f);  // compacts the object list
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(active ? "active template" : "inactive template");
}
BENCHMARK(BM_InstantiatePrefab10)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
