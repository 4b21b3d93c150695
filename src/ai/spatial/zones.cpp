/*
 * Turns zone settings into view distances and search boxes into world coordinates. The view zones
 * share one formula, while a search zone reads its collider and transform on each call and caches
 * nothing.
 */
#include "ai/spatial/zones.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

const std::vector<std::string>& EnumNames(ZoneType) {
  static const std::vector<std::string> names{"constant", "multiplier"};
  return names;
}

// With a base of 40, a constant 10 gives 10 and a multiplier 0.5 gives 20. Nothing is clamped
// here: a constant 60 gives 60.
float ApplyZoneValue(ZoneType type, float value, float viewDistance) {
  return type == ZoneType::multiplier ? value * viewDistance : value;
}

HOLDOUT_REGISTER_CLASS(DarknessZone, "DarknessZone", [](auto& c) {
  c.Field("Type", &DarknessZone::Type);
  c.Field("DefaultValue", &DarknessZone::DefaultValue);
  c.Field("AlertValue", &DarknessZone::AlertValue);
})

HOLDOUT_REGISTER_CLASS(LightZone, "LightZone", [](auto& c) {
  c.Field("Type", &LightZone::Type);
  c.Field("Value", &LightZone::Value);
})

HOLDOUT_REGISTER_CLASS(GrassZone, "GrassZone", [](auto& c) {
  c.Field("Type", &GrassZone::Type);
  c.Field("DefaultValue", &GrassZone::DefaultValue);
  c.Field("AlertValue", &GrassZone::AlertValue);
})

HOLDOUT_REGISTER_CLASS(SearchZone, "SearchZone", nullptr)

Vector3 SearchZone::Size() const {
  const Holdout::BoxCollider* box = Box();
  return box ? Vector3::Scale(box->size(), transform().lossyScale()) : Vector3::zero();
}

Vector3 SearchZone::BoxToWorld(Vector3 local) const {
  const Holdout::BoxCollider* box = Box();
  if (!box) return transform().position();
  const Vector3 scale = transform().lossyScale();
  // Undo the object's scale on the offset: `local` is in world units along the box's axes.
  const Vector3 unscaled{scale.x != 0.0f ? local.x / scale.x : 0.0f, scale.y != 0.0f ? local.y / scale.y : 0.0f,
                         scale.z != 0.0f ? local.z / scale.z : 0.0f};
  // The box centre is already in object units, so only the offset is divided. At scale 2, an
  // offset of 3 becomes 1.5 and TransformPoint doubles it back.
  return transform().TransformPoint(box->center() + unscaled);
}

}  // namespace Flintmarch::AI
