#pragma once
// A level's exceptions to "every pair of layers collides": while this
// component is enabled the listed pairs of layers pass through one another in
// the world's contacts, triggers and character movers (queries keep their own
// masks). The skirmish level lets its soldiers (Character layer) pass through
// one another: they keep apart by avoidance instead, as crowd agents do, so
// that a crowd never locks solid.
#include <vector>

#include "engine/scene/class_registry.h"
#include "engine/scene/component.h"

namespace Flintmarch {

struct LayerPair {
  int A = 0;
  int B = 0;
  static void DescribeFields(Holdout::RecordBuilder<LayerPair>& b);
};

class LayerCollisions : public Holdout::Behaviour {
  HOLDOUT_CLASS(LayerCollisions, Holdout::Behaviour)
 public:
  std::vector<LayerPair> IgnoredPairs;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply(bool ignore);
};

}  // namespace Flintmarch
