/*
 * Ties each build setting to its key in a scene file, and tests the values against fixed ranges.
 * Validate() returns a message about the first value out of range, or an empty string when all
 * pass.
 */
#include "engine/nav/nav_mesh_settings.h"

#include <cmath>
#include <sstream>

namespace Holdout {

void NavMeshSettings::DescribeFields(RecordBuilder<NavMeshSettings>& b) {
  b.Field("agentRadius", &NavMeshSettings::agentRadius)
      .Field("agentHeight", &NavMeshSettings::agentHeight)
      .Field("agentClimb", &NavMeshSettings::agentClimb)
      .Field("agentSlope", &NavMeshSettings::agentSlope)
      .Field("voxelSize", &NavMeshSettings::voxelSize)
      .Field("voxelHeight", &NavMeshSettings::voxelHeight)
      .Field("tileSize", &NavMeshSettings::tileSize)
      .Field("minRegionArea", &NavMeshSettings::minRegionArea)
      .Field("maxEdgeLength", &NavMeshSettings::maxEdgeLength)
      .Field("maxSimplificationError", &NavMeshSettings::maxSimplificationError)
      .Field("detailSampleDistance", &NavMeshSettings::detailSampleDistance)
      .Field("detailSampleMaxError", &NavMeshSettings::detailSampleMaxError);
}

std::string NavMeshSettings::Validate() const {
  std::ostringstream why;
  auto check = [&](const char* name, float value, float lo, float hi, bool loOpen) {
    // Only the first failure is reported: once the stream holds text, later checks return at once,
    // so the order of the calls below decides which one it is.
    if (!why.str().empty()) return;
    // NaN and infinities fail. With loOpen the lower bound itself fails too: agentHeight 0 gives
    // "agentHeight must be above 0 and at most 100, got 0", while agentRadius 0 passes.
    const bool ok = std::isfinite(value) && (loOpen ? value > lo : value >= lo) && value <= hi;
    if (!ok) why << name << " must be " << (loOpen ? "above " : "at least ") << lo << " and at most " << hi << ", got "
                 << value;
  };
  check("agentRadius", agentRadius, 0.0f, 100.0f, false);
  check("agentHeight", agentHeight, 0.0f, 100.0f, true);
  check("agentClimb", agentClimb, 0.0f, 100.0f, false);
  check("agentSlope", agentSlope, 0.0f, 90.0f, false);
  check("voxelSize", voxelSize, 0.01f, 10.0f, false);
  check("voxelHeight", voxelHeight, 0.01f, 10.0f, false);
  // The cast is exact for integers from 16 to 1024.
  check("tileSize", static_cast<float>(tileSize), 16.0f, 1024.0f, false);
  check("minRegionArea", minRegionArea, 0.0f, 1e6f, false);
  check("maxEdgeLength", maxEdgeLength, 0.0f, 1e4f, false);
  check("maxSimplificationError", maxSimplificationError, 0.0f, 100.0f, false);
  check("detailSampleDistance", detailSampleDistance, 0.0f, 1000.0f, false);
  check("detailSampleMaxError", detailSampleMaxError, 0.0f, 1000.0f, false);
  return why.str();
}

}  // namespace Holdout
