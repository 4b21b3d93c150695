#pragma once
// How a navigation mesh is built: the agent it is built for and the voxel
// grid it is sampled on. Scene files set these through a NavMeshSurface's
// "settings" field; every key is optional.
#include <string>

#include "engine/scene/class_registry.h"

namespace Holdout {

struct NavMeshSettings {
  float agentRadius = 0.5f;            // [m] clearance kept from walls
  float agentHeight = 2.0f;            // [m] headroom needed
  float agentClimb = 0.4f;             // [m] highest step walked up or down
  float agentSlope = 45.0f;            // [degrees] steepest walkable slope
  float voxelSize = 0.1667f;           // [m] horizontal cell; a third of the radius keeps corners tight
  float voxelHeight = 0.1f;            // [m] vertical cell
  int tileSize = 256;                  // [voxels] tile edge; the level is built tile by tile
  float minRegionArea = 2.0f;          // [m^2] smaller islands are dropped
  float maxEdgeLength = 12.0f;         // [m] longest polygon edge along walls
  float maxSimplificationError = 1.3f; // [voxels] contour deviation allowed
  float detailSampleDistance = 6.0f;   // [voxels] height detail sampling (below 0.9, 0 included: none)
  float detailSampleMaxError = 1.0f;   // [voxel heights] height detail deviation allowed

  // Empty when usable, else what is wrong ("agentHeight must be above 0, got -1").
  std::string Validate() const;

  static void DescribeFields(RecordBuilder<NavMeshSettings>& b);
};

}  // namespace Holdout
