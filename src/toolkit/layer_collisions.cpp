#include "toolkit/layer_collisions.h"

#include "engine/physics/physics.h"
#include "engine/scene/world.h"

namespace Flintmarch {

void LayerPair::DescribeFields(Holdout::RecordBuilder<LayerPair>& b) {
  b.Field("A", &LayerPair::A).Field("B", &LayerPair::B);
}

HOLDOUT_REGISTER_CLASS(LayerCollisions, "LayerCollisions",
                       [](auto& c) { c.Field("IgnoredPairs", &LayerCollisions::IgnoredPairs); })

void LayerCollisions::OnEnable() { Apply(true); }

void LayerCollisions::OnDisable() { Apply(false); }

void LayerCollisions::Apply(bool ignore) {
  // Layer numbers out of 0..31 are reported by the physics world and skipped.
  for (const LayerPair& p : IgnoredPairs) Holdout::Physics::IgnoreLayerCollision(world(), p.A, p.B, ignore);
}

}  // namespace Flintmarch
