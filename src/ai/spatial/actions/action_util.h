#pragma once
// Pieces shared by the detection, query and cover actions: the cover volumes
// in a sphere, and the collection of found objects into a node's scratch
// array with the closest one and their average position.
#include <span>

#include "ai/model/ai_result.h"
#include "ai/model/value.h"
#include "engine/math/vector.h"

namespace Holdout {
class Collider;
class GameObject;
class World;
}  // namespace Holdout

namespace Flintmarch::AI {

class State;

// Every volume on the cover layer (trigger volumes included) touching the
// sphere, written into the world's shared cover buffer; the next cover
// query overwrites it.
std::span<Holdout::Collider* const> CoverHits(Holdout::World& world, Holdout::Vector3 center, float radius);

// Collects objects into the scratch array of the layer's current node (made
// with room for 8 and only grown) and keeps the closest of them to `origin`
// (the first of equals) and the sum of their positions. The array value of
// the result is a copy of the entries filled, so it stays valid whatever
// later happens to the buffer or the state.
class FoundObjects {
 public:
  FoundObjects(State& state, int layer, Holdout::Vector3 origin);

  void Add(Holdout::GameObject& object);
  int Count() const { return count_; }
  // "Closest" alone, or the array, "Closest" and "Average Position"; a
  // failure without values when nothing was added.
  AIResult Closest() const;
  AIResult All() const;

 private:
  ValueList* array_ = nullptr;
  Holdout::Vector3 origin_;
  Holdout::Vector3 sum_;
  Holdout::GameObject* closest_ = nullptr;
  float closestDistance_ = 0.0f;
  int count_ = 0;
};

}  // namespace Flintmarch::AI
