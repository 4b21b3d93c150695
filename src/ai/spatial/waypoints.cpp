/*
 * Registers the patrol route component and describes its point record, so that both can be read
 * field by field.
 */
#include "ai/spatial/waypoints.h"

namespace Flintmarch::AI {

void Waypoint::DescribeFields(Holdout::RecordBuilder<Waypoint>& b) {
  b.Field("Position", &Waypoint::Position).Field("Run", &Waypoint::Run).Field("Pause", &Waypoint::Pause);
}

HOLDOUT_REGISTER_CLASS(Waypoints, "Waypoints", [](auto& c) { c.Field("Points", &Waypoints::Points); })

}  // namespace Flintmarch::AI
