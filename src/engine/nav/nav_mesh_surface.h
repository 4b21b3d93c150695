#pragma once
// Says "build this world's navigation mesh from the level colliders with
// these settings". Built before first use (a query, an agent's frame, or the
// end of a scene load), or at once with Build().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/scene/component.h"

namespace Holdout {

enum class CollectObjects { All, Children };

const std::vector<std::string>& EnumNames(CollectObjects);

class NavMeshSurface : public Behaviour {
  HOLDOUT_CLASS(NavMeshSurface, Behaviour)
 public:
  NavMeshSettings settings;
  std::int32_t layerMask = -1;                  // layers whose colliders are level geometry
  CollectObjects collectObjects = CollectObjects::All;
  // The best obstacle avoidance agents get while this surface's mesh is the
  // world's (the level's choice of steering quality against time).
  ObstacleAvoidanceType crowdAvoidance = ObstacleAvoidanceType::HighQualityObstacleAvoidance;

  // Builds from the colliders as they are now; on success the mesh becomes
  // the world's. On failure the reason is logged and kept in lastBuild().
  bool Build();
  // Drops this surface's mesh (and the world's, when it is this one).
  void RemoveData();
  const NavMeshBuildReport& lastBuild() const { return report_; }
  const std::shared_ptr<const NavMeshData>& data() const { return data_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<const NavMeshData> data_;
  NavMeshBuildReport report_;
};

}  // namespace Holdout
