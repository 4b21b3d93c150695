#pragma once
// Draws what the AI knows of a level on top of its colliders and mesh:
// covers (low orange, tall red, a tick toward the threat side, green dots on
// open corners, grey links between adjacent covers), darkness, light and
// grass zones, search zones (blue outlines) and the teams' spawn areas.
namespace Holdout {
class TopDownPicture;
class World;
}  // namespace Holdout

namespace Flintmarch {

void DrawCoversAndZones(Holdout::TopDownPicture& picture, const Holdout::World& world);

}  // namespace Flintmarch
