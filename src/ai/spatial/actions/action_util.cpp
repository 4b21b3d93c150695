/*
 * Collects cover colliders and found objects into buffers that outlive a single search, so a count
 * marks how much of each belongs to the current one. A FoundObjects is built for one search,
 * filled through Add, then read through Closest or All.
 */
#include "ai/spatial/actions/action_util.h"

#include <memory>

#include "ai/runtime/state.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {
constexpr int kInitialCapacity = 8;
}

std::span<Holdout::Collider* const> CoverHits(Holdout::World& world, Vector3 center, float radius) {
  Util& util = Util::Of(world);
  const int count = Holdout::Physics::OverlapSphere(world, center, radius, util.Colliders, Layers::Cover,
                                                    Holdout::QueryTriggerInteraction::Collide);
  return {util.Colliders.data(), static_cast<std::size_t>(count)};
}

FoundObjects::FoundObjects(State& state, int layer, Vector3 origin)
    : array_(&state.GetArray(state.GetCurrentNode(layer), kInitialCapacity)), origin_(origin) {}

void FoundObjects::Add(Holdout::GameObject& object) {
  const Vector3 position = object.transform().position();
  const Value entry(&object);
  // Entries from an earlier search are overwritten in place, and the array grows only when full:
  // at size 8, the ninth object is appended.
  if (count_ < static_cast<int>(array_->size()))
    (*array_)[static_cast<std::size_t>(count_)] = entry;
  else
    array_->push_back(entry);
  ++count_;
  sum_ += position;
  const float distance = Vector3::Distance(position, origin_);
  // The null test admits the first object, since closestDistance_ starts at 0 and no distance is
  // below that.
  if (!closest_ || distance < closestDistance_) {
    closest_ = &object;
    closestDistance_ = distance;
  }
}

AIResult FoundObjects::Closest() const {
  if (count_ == 0) return AIResult::Failure();
  return AIResult::Success({Value(closest_)});
}

AIResult FoundObjects::All() const {
  if (count_ == 0) return AIResult::Failure();
  // The array may be longer than this search's finds: at size 8 with 3 found, just the first 3 are
  // copied.
  auto entries = std::make_shared<ValueList>(array_->begin(), array_->begin() + count_);
  return AIResult::Success({Value(std::move(entries), count_, ValueType::SceneObject), Value(closest_),
                            Value(sum_ / static_cast<float>(count_), ValueType::Vector3)});
}

}  // namespace Flintmarch::AI
