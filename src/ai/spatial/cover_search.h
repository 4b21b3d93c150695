#pragma once
// Maps scene objects to their cover component, per world. Each answer is
// remembered for the rest of the run, "no cover" included; an entry goes when
// its object is destroyed.
#include <cstdint>
#include <unordered_map>

#include "ai/spatial/cover.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {

class CoverSearch final : public Holdout::WorldSystem {
 public:
  explicit CoverSearch(Holdout::World&) {}
  static CoverSearch& Of(Holdout::World& world) { return world.System<CoverSearch>(); }
  // The cover on `object`, or null (also for a null object).
  static Cover* GetCover(const Holdout::GameObject* object);

  Cover* Find(const Holdout::GameObject& object);
  void OnObjectDestroyed(Holdout::GameObject& object) override;

 private:
  std::unordered_map<std::uint64_t, Holdout::Ref<Cover>> cache_;
};

}  // namespace Flintmarch::AI
