/*
 * Builds a navigation mesh from the world's colliders and hands it to the NavMeshSystem. Enabling
 * only queues the surface there; the system calls Build() later, and disabling takes the surface
 * off the queue and drops its mesh.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/app/log.h"
#include "engine/nav/nav_mesh_geometry.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/scene/world.h"

namespace Holdout {

const std::vector<std::string>& EnumNames(CollectObjects) {
  static const std::vector<std::string> names = {"All", "Children"};
  return names;
}

HOLDOUT_REGISTER_CLASS(NavMeshSurface, "NavMeshSurface", [](auto& c) {
  c.Field("settings", &NavMeshSurface::settings);
  c.Field("layerMask", &NavMeshSurface::layerMask);
  c.Field("collectObjects", &NavMeshSurface::collectObjects);
  c.Field("crowdAvoidance", &NavMeshSurface::crowdAvoidance);
})

bool NavMeshSurface::Build() {
  NavMeshGeometry geometry;
  geometry.CollectColliders(world(), layerMask, collectObjects == CollectObjects::Children ? &transform() : nullptr);
  std::shared_ptr<NavMeshData> built = NavMeshData::Build(geometry, settings, report_);
  // A failed build leaves data_ and the world's mesh as they were.
  if (!built) {
    Log::Error("NavMeshSurface '" + gameObject().name() + "': navigation mesh build failed: " + report_.error);
    return false;
  }
  data_ = std::move(built);
  NavMeshSystem& system = world().System<NavMeshSystem>();
  // The limit goes in first, because SetNavMesh places the agents at once and their crowd
  // parameters read it.
  system.SetAvoidanceLimit(crowdAvoidance);
  system.SetNavMesh(data_);
  return true;
}

void NavMeshSurface::RemoveData() {
  if (!data_) return;
  NavMeshSystem& nav = world().System<NavMeshSystem>();
  // Another surface may have replaced the world's mesh since; that one must stay.
  if (nav.current() == data_) nav.ClearNavMesh();
  data_.reset();
}

void NavMeshSurface::OnEnable() { world().System<NavMeshSystem>().AddSurface(*this); }

void NavMeshSurface::OnDisable() {
  if (NavMeshSystem* nav = world().FindSystem<NavMeshSystem>()) nav->RemoveSurface(*this);
  RemoveData();
}

}  // namespace Holdout
