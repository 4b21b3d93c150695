/*
 * Loads a scene into a fresh world, makes sure it has a navigation mesh, prints the mesh's size
 * and optionally draws the level as a PNG. RunNavmesh does the work and returns the exit code,
 * which the callback stores. A scene's own surfaces take precedence; only a scene without surfaces
 * gets a mesh built from its colliders. Both ways fill the same build report, which decides
 * between success and failure.
 */
#include "navmesh_command.h"

#include <CLI/CLI.hpp>

#include <iomanip>
#include <memory>
#include <ostream>
#include <string>

#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_geometry.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/render/level_picture.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "toolkit/level_markings.h"
#include "options.h"

namespace HoldoutApp {

namespace {

int RunNavmesh(const std::string& scenePath, const std::string& pngPath, std::ostream& out, std::ostream& err) {
  using namespace Holdout;
  std::string error;
  const std::optional<SceneFile> scene = SceneFile::Load(scenePath, error);
  if (!scene) {
    err << "holdout navmesh: " << error << "\n";
    return kExitBadInput;
  }
  World world;
  // The world loads scenes by name, so the scene has to be registered before LoadSceneNow can find
  // it.
  scene->Register(world);
  if (!world.LoadSceneNow(scene->name(), error)) {
    err << "holdout navmesh: " << error << "\n";
    return kExitBadInput;
  }

  // The scene's own surfaces were built when it finished loading; a scene
  // without one is built from all of its level colliders with default settings.
  NavMeshSystem& nav = world.System<NavMeshSystem>();
  NavMeshBuildReport report;
  const std::vector<NavMeshSurface*> surfaces = world.FindObjectsOfType<NavMeshSurface>();
  if (!surfaces.empty()) {
    for (NavMeshSurface* s : surfaces) {
      // No data and no error means that no build was tried. No data with an error means that one
      // failed, and its report is used as it stands instead of building again.
      if (!s->data() && s->lastBuild().error.empty()) s->Build();  // not built yet
      report = s->lastBuild();
      // Stops at the first failure, so that a later surface's success cannot overwrite the report
      // that explains it.
      if (!report.success) break;
    }
  } else {
    NavMeshGeometry geometry;
    geometry.CollectColliders(world);
    // The mesh is handed to the navigation system because the drawing code below fetches it from
    // there. A failed build leaves the system alone and is caught through `report`.
    if (auto mesh = NavMeshData::Build(geometry, NavMeshSettings{}, report)) nav.SetNavMesh(std::move(mesh));
  }
  if (!report.success) {
    err << "holdout navmesh: " << scenePath << ": navigation mesh build failed: " << report.error << "\n";
    return kExitBadInput;
  }
  // Printed before the picture is attempted, so the figures are still there when writing the PNG
  // fails.
  out << "navmesh " << scene->name() << ": " << report.polygons << " polygons, " << report.vertices << " vertices, "
      << report.tiles << " tiles from " << report.triangles << " triangles, built in " << std::fixed
      << std::setprecision(1) << report.milliseconds << " ms\n";

  if (!pngPath.empty()) {
    TopDownPicture picture(LevelBounds(world), 12.0f);
    // Later layers cover earlier ones: colliders at the bottom, then the mesh, then covers and
    // zones.
    DrawColliders(picture, world);
    // The system may have no current mesh, in which case the picture is drawn without that layer.
    if (const NavMeshData* mesh = nav.current().get()) DrawNavMesh(picture, *mesh);
    Flintmarch::DrawCoversAndZones(picture, world);
    if (!picture.WritePng(pngPath, error)) {
      err << "holdout navmesh: " << error << "\n";
      return kExitWriteFailed;
    }
    out << "picture " << pngPath << ": " << picture.width() << " x " << picture.height() << " pixels\n";
  }
  return kExitOk;
}

}  // namespace

void AddNavmeshCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode) {
  // Shared with the callback, because the options are filled after this function has returned.
  auto scene = std::make_shared<std::string>();
  auto png = std::make_shared<std::string>();
  CLI::App* cmd = app.add_subcommand("navmesh", "Build a scene's navigation mesh and report its size");
  cmd->add_option("SCENE", *scene, "Scene file (holdout.scene/1)")->required();
  cmd->add_option("--png", *png, "Draw the level and its navigation mesh top-down into this PNG file");
  cmd->callback([&out, &err, &exitCode, scene, png] { exitCode = RunNavmesh(*scene, *png, out, err); });
}

}  // namespace HoldoutApp
