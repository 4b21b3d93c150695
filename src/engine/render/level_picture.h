#pragma once
// Draws what a level is made of: collider footprints and navigation mesh
// polygons. Game runs add their own paths and markers on top.
#include <vector>

#include "engine/math/bounds.h"
#include "engine/render/top_down_picture.h"

namespace Holdout {

class World;
class NavMeshData;
class Collider;

// What one enabled collider covers seen from above.
struct LevelFootprint {
  enum class Kind { Floor, Solid, Body, Trigger };
  Kind kind = Kind::Solid;
  std::vector<std::vector<Vector3>> polygons;  // x/z outlines (convex hulls, or a mesh's triangles)
  float area = 0.0f;                           // [m2]
  const Collider* collider = nullptr;
};

// The x/z extent of every enabled collider of the world (a unit box at the
// origin when there is none).
Bounds LevelBounds(const World& world);
// Footprints of the enabled colliders, largest first so that the ground lies
// beneath when they are drawn in order.
std::vector<LevelFootprint> LevelFootprints(const World& world);
// The footprints drawn: level geometry grey, moving bodies blue, triggers yellow.
void DrawColliders(TopDownPicture& picture, const World& world);
// Every polygon of the mesh, filled light blue with its edges.
void DrawNavMesh(TopDownPicture& picture, const NavMeshData& mesh);

}  // namespace Holdout
