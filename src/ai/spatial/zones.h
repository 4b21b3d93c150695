#pragma once
// Zones of a level that change how far a body sees, and the zones that
// searching agents comb. Each is a component on an object with a box-shaped
// trigger volume on the Zones layer; a body is in a zone while the centre of
// its collision volume lies inside the zone's volume.
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/scene/component.h"

namespace Flintmarch::AI {

// How a zone's value applies to a base view distance.
enum class ZoneType : int {
  constant = 0,    // the value is a distance [m]
  multiplier = 1,  // the value multiplies the base distance
};

const std::vector<std::string>& EnumNames(ZoneType);

// A zone's value applied to a base view distance.
float ApplyZoneValue(ZoneType type, float value, float viewDistance);

// Darkness shortens sight: a body inside sees no farther than the zone allows.
class DarknessZone : public Holdout::Behaviour {
  HOLDOUT_CLASS(DarknessZone, Holdout::Behaviour)
 public:
  ZoneType Type = ZoneType::constant;
  float DefaultValue = 10.0f;  // while the viewer is not alerted
  float AlertValue = 15.0f;    // while it is alerted

  float ViewDistance(float viewDistance, bool isAlerted) const {
    return ApplyZoneValue(Type, isAlerted ? AlertValue : DefaultValue, viewDistance);
  }
};

// Light lengthens sight: a body inside sees at least as far as the zone allows.
class LightZone : public Holdout::Behaviour {
  HOLDOUT_CLASS(LightZone, Holdout::Behaviour)
 public:
  ZoneType Type = ZoneType::constant;
  float Value = 60.0f;

  float ViewDistance(float viewDistance) const { return ApplyZoneValue(Type, Value, viewDistance); }
};

// Tall grass hides: a crouching body inside sees no farther than the zone allows.
class GrassZone : public Holdout::Behaviour {
  HOLDOUT_CLASS(GrassZone, Holdout::Behaviour)
 public:
  ZoneType Type = ZoneType::constant;
  float DefaultValue = 4.0f;
  float AlertValue = 8.0f;

  float ViewDistance(float viewDistance, bool isAlerted) const {
    return ApplyZoneValue(Type, isAlerted ? AlertValue : DefaultValue, viewDistance);
  }
};

// An area that searching agents cover with a grid of points. Its box is the
// box collider on its object.
class SearchZone : public Holdout::Behaviour {
  HOLDOUT_CLASS(SearchZone, Holdout::Behaviour)
 public:
  // The box volume on this object, or null.
  Holdout::BoxCollider* Box() const { return GetComponent<Holdout::BoxCollider>(); }
  // [m] the box's edge lengths in world units (object scale applied); zero without a box.
  Holdout::Vector3 Size() const;
  // [m] along the object's x and z axes.
  float Width() const { return Size().x; }
  float Depth() const { return Size().z; }
  // A point of the box's own space (centre at the origin, edges Size()) in world space.
  Holdout::Vector3 BoxToWorld(Holdout::Vector3 local) const;
  // Appends the zone's grid for a spacing of `threshold`: an odd number of at
  // least 3 points along each edge of the bottom face, each moved onto the
  // navigation mesh (points with no mesh near are left out).
  void Points(float threshold, std::vector<Holdout::Vector3>& points) const;
};

}  // namespace Flintmarch::AI
