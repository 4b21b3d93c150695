#pragma once
// Core state reached through static calls (singleton registrations, the
// singleton holder, static object pools) keeps handles into worlds, and tests
// make and drop many worlds. That state is per thread: a world lives and steps
// on one thread, so sessions run on several threads side by side never share
// it. Each holder of such state subscribes here once per world it points
// into. From the moment the world's teardown starts nothing new may be built
// in it; when the world is finally gone its resets drop every handle into it,
// so no static ever outlives the world it points into.
#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/world.h"

namespace Kestrivane {

class WorldTeardownHooks final : public Holdout::WorldSystem {
 public:
  using Reset = std::function<void(Holdout::World&)>;

  explicit WorldTeardownHooks(Holdout::World& world);
  // Runs inside the world's destructor after every object is gone, while its
  // slot table still answers handle lookups (they all read null by then).
  ~WorldTeardownHooks() override;

  // Runs `reset` when `world` goes; once per key (later calls with the same
  // key keep the first reset).
  static void Watch(Holdout::World& world, const void* key, Reset reset);
  // True once the world's teardown has started: callers must not build
  // objects in it any more.
  static bool IsTearingDown(const Holdout::World& world);

 private:
  Holdout::World& world_;
  std::vector<std::pair<const void*, Reset>> resets_;
  bool tearingDown_ = false;
};

}  // namespace Kestrivane
