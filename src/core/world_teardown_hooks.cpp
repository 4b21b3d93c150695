#include "core/world_teardown_hooks.h"

#include <algorithm>

namespace Kestrivane {

WorldTeardownHooks::WorldTeardownHooks(Holdout::World& world) : world_(world) {
  // The listener lives as long as this system, which lives as long as the world.
  world.AddTeardownListener([this](Holdout::World&) { tearingDown_ = true; });
}

WorldTeardownHooks::~WorldTeardownHooks() {
  tearingDown_ = true;
  // A reset may not add more; walk a copy anyway so that one that does is harmless.
  const auto resets = resets_;
  for (const auto& [key, reset] : resets) reset(world_);
}

void WorldTeardownHooks::Watch(Holdout::World& world, const void* key, Reset reset) {
  auto& hooks = world.System<WorldTeardownHooks>();
  const bool known =
      std::any_of(hooks.resets_.begin(), hooks.resets_.end(), [key](const auto& r) { return r.first == key; });
  if (!known) hooks.resets_.emplace_back(key, std::move(reset));
}

bool WorldTeardownHooks::IsTearingDown(const Holdout::World& world) {
  const auto* hooks = world.FindSystem<WorldTeardownHooks>();
  return hooks && hooks->tearingDown_;
}

}  // namespace Kestrivane
