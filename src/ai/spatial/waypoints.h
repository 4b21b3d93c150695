#pragma once
// A character's patrol route: an ordered list of points it walks in a loop,
// each with the pace to get there and the pause to make once there.
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/component.h"

namespace Flintmarch::AI {

struct Waypoint {
  Holdout::Vector3 Position;
  // Run rather than walk there.
  bool Run = false;
  // [s] wait after reaching it.
  float Pause = 0.0f;

  static void DescribeFields(Holdout::RecordBuilder<Waypoint>& b);
};

class Waypoints : public Holdout::Behaviour {
  HOLDOUT_CLASS(Waypoints, Holdout::Behaviour)
 public:
  std::vector<Waypoint> Points;
};

}  // namespace Flintmarch::AI
