/*
 * Builds navigation meshes from colliders, raw triangles and a scene file, then checks what
 * position, path and ray queries answer on them. A surface gathers the level's solid boxes and
 * builds on request or when a query first needs a mesh, so tests that change settings or geometry
 * call the build themselves afterwards. Queries report through a hit or path object that the tests
 * reuse, so a failed call must overwrite the earlier result. Tolerances are wide because the mesh
 * is made from voxels and kept an agent's radius away from obstacles.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/app/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_geometry.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

// The position is the box's centre, so its top is at y plus half the height. The world owns the
// object, and the reference must not be used after the world is gone.
GameObject& Box(World& world, const std::string& name, Vector3 position, Vector3 size) {
  GameObject& go = world.CreateGameObject(name);
  go.transform().SetPosition(position);
  go.AddComponent<BoxCollider>().SetSize(size);
  return go;
}

// 40 x 40 m of ground split by a wall along z 0 with a 4 m gap at x 4..8,
// and a 3 m high block whose top is an island no agent can reach.
class WalledLevel : public ::testing::Test {
 protected:
  WalledLevel() {
    Box(world, "ground", {0, -0.5f, 0}, {40, 1, 40});
    Box(world, "wallWest", {-8, 1, 0}, {24, 2, 1});
    Box(world, "wallEast", {14, 1, 0}, {12, 2, 1});
    Box(world, "block", {14, 1.5f, 14}, {6, 3, 6});
    // Adding the surface builds nothing yet, so a test can still change its settings or add more
    // boxes.
    surface = &world.CreateGameObject("nav").AddComponent<NavMeshSurface>();
  }
  World world;
  NavMeshSurface* surface;
};

TEST_F(WalledLevel, TheSurfaceBuildsOnFirstUseAndReportsItsSize) {
  EXPECT_EQ(surface->data(), nullptr);
  NavMeshHit hit;
  // This query is what triggers the build; there was no mesh one line earlier.
  ASSERT_TRUE(NavMesh::SamplePosition(world, {-10, 0, -10}, hit, 1.0f, NavMesh::AllAreas));
  ASSERT_NE(surface->data(), nullptr);
  const NavMeshBuildReport& r = surface->lastBuild();
  EXPECT_TRUE(r.success);
  EXPECT_GT(r.polygons, 4);
  EXPECT_GT(r.vertices, 4);
  EXPECT_GE(r.tiles, 1);
  EXPECT_GT(r.milliseconds, 0.0);
  const Bounds b = surface->data()->bounds();
  // The ground ends at 20 and the walkable part about a radius earlier, so 19 leaves room for
  // voxel rounding.
  EXPECT_LT(b.min().x, -19.0f);
  EXPECT_GT(b.max().x, 19.0f);
}

TEST_F(WalledLevel, SamplePositionFindsTheNearestPointWithinTheDistance) {
  struct Case {
    const char* name;
    Vector3 from;
    float maxDistance;
    std::int32_t mask;
    bool found;
  };
  // The reach counts height too: from 5 m up, 6 is enough and 4 is not. The mask is a set of area
  // bits, so 0 allows nothing. A negative distance or a NaN position must count as a plain miss.
  const Case cases[] = {
      {"on the ground", {-10, 0, -10}, 0.5f, NavMesh::AllAreas, true},
      {"5 m above, reach 6", {-10, 5, -10}, 6.0f, NavMesh::AllAreas, true},
      {"5 m above, reach 4", {-10, 5, -10}, 4.0f, NavMesh::AllAreas, false},
      {"walkable mask", {-10, 0, -10}, 0.5f, 1 << NavMesh::WalkableArea, true},
      {"no area in the mask", {-10, 0, -10}, 0.5f, 0, false},
      {"an area nothing has", {-10, 0, -10}, 0.5f, 1 << 3, false},
      {"far outside the level", {100, 0, 100}, 5.0f, NavMesh::AllAreas, false},
      {"negative distance", {-10, 0, -10}, -1.0f, NavMesh::AllAreas, false},
      {"NaN position", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, 5.0f, NavMesh::AllAreas, false},
  };
  for (const Case& c : cases) {
    NavMeshHit hit;
    EXPECT_EQ(NavMesh::SamplePosition(world, c.from, hit, c.maxDistance, c.mask), c.found) << c.name;
    EXPECT_EQ(hit.hit, c.found) << c.name;
    if (!c.found) {
      // A miss leaves an infinite position in the hit, so callers have to check the result before
      // using the point.
      EXPECT_TRUE(std::isinf(hit.position.x)) << c.name;
    }
  }
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition(world, {-10, 5, -10}, hit, 6.0f, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 0.0f, 0.2f);
  EXPECT_NEAR(hit.distance, 5.0f, 0.2f);
  EXPECT_EQ(hit.mask, 1);
  // Inside the wall: the nearest point is beside it, a radius off its face.
  ASSERT_TRUE(NavMesh::SamplePosition(world, {-8, 0, 0.1f}, hit, 3.0f, NavMesh::AllAreas));
  // Half the wall's thickness plus the agent's radius is 0.5 + 0.5 = 1. The absolute value accepts
  // either side of the wall.
  EXPECT_NEAR(std::fabs(hit.position.z), 1.0f, 0.25f);
}

TEST_F(WalledLevel, PathsAreCompletePartialOrInvalid) {
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(world, {-10, 0, -10}, {-10, 0, 10}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  // The straight line is blocked, so there is at least one turn between the start and the end.
  ASSERT_GE(path.corners().size(), 3u);
  EXPECT_NEAR(path.corners().front().x, -10.0f, 0.2f);
  EXPECT_NEAR(path.corners().back().z, 10.0f, 0.2f);
  // The way round goes through the gap.
  bool throughGap = false;
  for (Vector3 c : path.corners()) throughGap |= c.x > 3.5f && c.x < 8.5f && std::fabs(c.z) < 1.5f;
  EXPECT_TRUE(throughGap);
  // The detour has two legs of about hypot(15, 10) = 18 m each. A path cutting through the wall
  // would be near 20 m, well under this bound of 35.
  EXPECT_GT(path.Length(), 2 * std::hypot(15.0f, 10.0f) - 1.0f);

  // The block's top is mesh no path reaches: the path stops as near as it can.
  ASSERT_TRUE(NavMesh::CalculatePath(world, {-10, 0, -10}, {14, 3, 14}, NavMesh::AllAreas, path));
  // The call returned true for this path as well, so success alone does not mean that the goal can
  // be reached; the status tells.
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
  const Vector3 end = path.corners().back();
  EXPECT_NEAR(end.y, 0.0f, 0.2f);
  // The block's faces are 3 m from its centre and the radius adds 0.5, so the nearest reachable
  // point is about 3.5 m away.
  EXPECT_LT(Vector3::Distance({end.x, 0, end.z}, {14, 0, 14}), 5.0f);

  // Off the mesh altogether.
  EXPECT_FALSE(NavMesh::CalculatePath(world, {-10, 0, -10}, {100, 0, 100}, NavMesh::AllAreas, path));
  // The same object held the partial route a moment ago. The failed call has to clear it, or a
  // caller could follow old corners.
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(path.corners().empty());
  // Here the start is the bad end, 40 m above the ground. The call after it has two good ends but
  // a mask that allows no area.
  EXPECT_FALSE(NavMesh::CalculatePath(world, {-10, 40, -10}, {-10, 0, 10}, NavMesh::AllAreas, path));
  EXPECT_FALSE(NavMesh::CalculatePath(world, {-10, 0, -10}, {-10, 0, 10}, 0, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
}

TEST_F(WalledLevel, PathCornersCopyIntoABufferOfAnySize) {
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(world, {-10, 0, -10}, {-10, 0, 10}, NavMesh::AllAreas, path));
  std::array<Vector3, 2> two;
  // The path has at least three corners, so a buffer of two is filled and the rest is left out.
  // The return value is the number copied, not the number of corners in the path.
  EXPECT_EQ(path.GetCornersNonAlloc(two), 2);
  EXPECT_EQ(two[0], path.corners()[0]);
  EXPECT_EQ(path.GetCornersNonAlloc(std::span<Vector3>()), 0);
  // A buffer of kMaxCorners holds any path, so nothing is cut off here.
  std::array<Vector3, NavMeshPath::kMaxCorners> all;
  EXPECT_EQ(path.GetCornersNonAlloc(all), static_cast<int>(path.corners().size()));
}

TEST_F(WalledLevel, RaycastAlongTheMeshStopsAtTheWallEdge) {
  NavMeshHit hit;
  // True means that the ray was blocked. It starts at z −5 and meets the mesh edge at −1, a radius
  // before the wall's face at −0.5, hence a distance of 4. The normal points back toward the
  // start.
  ASSERT_TRUE(NavMesh::Raycast(world, {-10, 0, -5}, {-10, 0, 5}, hit, NavMesh::AllAreas));
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.position.z, -1.0f, 0.25f);
  EXPECT_NEAR(hit.distance, 4.0f, 0.25f);
  EXPECT_LT(hit.normal.z, -0.9f);
  // Through the gap nothing stops it.
  EXPECT_FALSE(NavMesh::Raycast(world, {6, 0, -5}, {6, 0, 5}, hit, NavMesh::AllAreas));
  // Without an obstacle the hit holds the end of the ray, so the position is usable even though
  // nothing was struck.
  EXPECT_FALSE(hit.hit);
  EXPECT_NEAR(hit.position.z, 5.0f, 0.01f);
  // From off the mesh it stops at once.
  EXPECT_TRUE(NavMesh::Raycast(world, {100, 0, 100}, {100, 0, 110}, hit, NavMesh::AllAreas));
  // A start off the mesh counts as blocked after no distance, so code that moves along the ray
  // stays where it is.
  EXPECT_EQ(hit.distance, 0.0f);
}

TEST_F(WalledLevel, MovingBodiesTriggersAndOtherLayersAreNotLevelGeometry) {
  GameObject& crate = Box(world, "crate", {-10, 0.5f, -10}, {3, 1, 3});
  crate.AddComponent<Rigidbody>();
  GameObject& zone = Box(world, "zone", {-10, 0.5f, 10}, {3, 1, 3});
  zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject& marker = Box(world, "marker", {10, 0.5f, -10}, {3, 1, 3});
  marker.SetLayer(12);
  // Every layer except 12, the marker's.
  surface->layerMask = ~(1 << 12);
  // Called after all the changes above, since a mesh built earlier would not contain them.
  ASSERT_TRUE(surface->Build());
  NavMeshHit hit;
  for (Vector3 p : {Vector3(-10, 0, -10), Vector3(-10, 0, 10), Vector3(10, 0, -10)}) {
    // Had a box counted as level, its 1 m height would have left no ground within 0.3 m of its
    // centre.
    ASSERT_TRUE(NavMesh::SamplePosition(world, p, hit, 0.3f, NavMesh::AllAreas)) << p;
    EXPECT_NEAR(hit.position.y, 0.0f, 0.2f) << p;
  }
}

TEST_F(WalledLevel, WithoutDetailSamplingTheMeshStillSamplesAndRoutesOverTheGround) {
  for (const float distance : {0.0f, 0.5f}) {
    // A distance of 0 turns the extra height samples off. The second round rebuilds the same
    // surface with 0.5, and both meshes must answer alike.
    surface->settings.detailSampleDistance = distance;
    ASSERT_TRUE(surface->Build()) << distance << ": " << surface->lastBuild().error;
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(world, {-10, 1, -10}, hit, 2.0f, NavMesh::AllAreas)) << distance;
    EXPECT_NEAR(hit.position.y, 0.0f, 0.2f);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(world, {-10, 0, -10}, {-10, 0, 10}, NavMesh::AllAreas, path)) << distance;
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners().back().z, 10.0f, 0.2f);
  }
}

TEST(NavMeshBuild, FailuresSayWhy) {
  struct Case {
    const char* name;
    std::function<void(World&, NavMeshSurface&)> setup;
    const char* reason;
  };
  // The post's top is 0.3 m wide, so keeping an agent's radius away from its edges leaves nothing
  // to stand on. The plain is 100 km wide and must be turned down before a grid of that size is
  // attempted.
  const Case cases[] = {
      {"nothing solid",
       [](World& w, NavMeshSurface&) {
         // A trigger is not solid, so the level has an object in it and still no geometry.
         Box(w, "zone", {0, 0, 0}, {10, 1, 10}).GetComponent<BoxCollider>()->SetIsTrigger(true);
       },
       "no geometry to build from"},
      {"bad settings",
       [](World& w, NavMeshSurface& s) {
         Box(w, "ground", {0, -0.5f, 0}, {10, 1, 10});
         s.settings.agentHeight = -1.0f;
       },
       "bad settings: agentHeight must be above 0 and at most 100, got -1"},
      {"too small to stand on",
       [](World& w, NavMeshSurface&) { Box(w, "post", {0, 0, 0}, {0.3f, 1, 0.3f}); }, "no walkable surface"},
      {"too large",
       [](World& w, NavMeshSurface&) { Box(w, "plain", {0, -0.5f, 0}, {100000, 1, 100000}); }, "the level is too large"},
  };
  for (const Case& c : cases) {
    World world;
    auto& surface = world.CreateGameObject("nav").AddComponent<NavMeshSurface>();
    c.setup(world, surface);
    // Starts after the setup, so the message found below comes from this build.
    LogCapture log;
    EXPECT_FALSE(surface.Build()) << c.name;
    EXPECT_NE(surface.lastBuild().error.find(c.reason), std::string::npos) << c.name << ": " << surface.lastBuild().error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NavMeshSurface 'nav': navigation mesh build failed: " +
                                                  surface.lastBuild().error))
        << c.name;
    NavMeshHit hit;
    // After a failed build a query simply finds nothing, even at a point inside the level.
    EXPECT_FALSE(NavMesh::SamplePosition(world, {0, 0, 0}, hit, 5.0f, NavMesh::AllAreas)) << c.name;
  }
}

TEST(NavMeshBuild, ExplicitGeometryAndMeshTrianglesBuildToo) {
  NavMeshGeometry geometry;
  // The last triangle names vertex 9 of five and is dropped, which leaves two triangles forming
  // the square. Vertex 4 belongs to neither and does no harm.
  geometry.AddTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 0, 0}}, {0, 3, 2, 0, 2, 1, 0, 9, 1});
  EXPECT_EQ(geometry.triangleCount(), 2);
  NavMeshBuildReport report;
  auto mesh = NavMeshData::Build(geometry, NavMeshSettings{}, report);
  ASSERT_NE(mesh, nullptr) << report.error;
  NavMeshHit hit;
  EXPECT_TRUE(mesh->SamplePosition({0, 1, 0}, hit, 1.5f, NavMesh::AllAreas));
  int polygons = 0;
  mesh->ForEachPolygon([&](std::span<const Vector3> outline, int area) {
    // No polygon can have fewer than three corners; the visits are counted to compare them with
    // the mesh's own total.
    EXPECT_GE(outline.size(), 3u);
    EXPECT_EQ(area, NavMesh::WalkableArea);
    ++polygons;
  });
  EXPECT_EQ(polygons, mesh->polygonCount());

  // Triangles facing down are not walkable.
  NavMeshGeometry upsideDown;
  // The same square with the corner order of each triangle reversed, which turns both faces down.
  upsideDown.AddTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 3, 0, 1, 2});
  // The report is reused from the build that succeeded, so this failure has to write its own
  // reason into it.
  EXPECT_EQ(NavMeshData::Build(upsideDown, NavMeshSettings{}, report), nullptr);
  EXPECT_NE(report.error.find("no walkable surface"), std::string::npos);
}

TEST(NavMeshBuild, AHundredMetreLevelWithHundredsOfObstaclesBuildsInTiles) {
  World world;
  Box(world, "ground", {0, -0.5f, 0}, {100, 1, 100});
  for (int i = 0; i < 300; ++i) {
    // Twenty columns 4.5 m apart and fifteen rows 6 m apart, with z shifted by 0, 1 or 2 m in
    // turn. Crates 1.2 m wide leave 3.3 m between columns, so the field stays passable.
    const float x = -45.0f + static_cast<float>(i % 20) * 4.5f;
    const float z = -45.0f + static_cast<float>(i / 20) * 6.0f + static_cast<float>(i % 3);
    Box(world, "crate" + std::to_string(i), {x, 0.5f, z}, {1.2f, 1, 1.2f});
  }
  auto& surface = world.CreateGameObject("nav").AddComponent<NavMeshSurface>();
  ASSERT_TRUE(surface.Build()) << surface.lastBuild().error;
  EXPECT_GT(surface.lastBuild().tiles, 1);
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition(world, {-45, 0, -45}, hit, 3.0f, NavMesh::AllAreas));
  // Crate 0 stands on this very point. Its half width of 0.6 plus the radius of 0.5 puts the
  // nearest free ground about 1.1 m away.
  EXPECT_GT(Vector3::Distance(hit.position, {-45, 0, -45}), 1.0f);  // pushed out of the crate
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(world, {-48, 0, -48}, {48, 0, 48}, NavMesh::AllAreas, path));
  // Corner to corner over the whole level, so a complete path shows that neighbouring tiles are
  // joined.
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
}

TEST(NavMeshBuild, ASceneFileDeclaresTheSurfaceAndItsSettings) {
  const char* text = R"({"format": "holdout.scene/1", "name": "NavScene", "objects": [
      {"id": "ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
      {"id": "pillar", "position": [0, 1, 0],
       "components": [{"type": "CapsuleCollider", "fields": {"radius": 1, "height": 2}}]},
      {"id": "nav", "components": [{"type": "NavMeshSurface",
        "fields": {"settings": {"agentRadius": 0.3, "voxelSize": 0.1}, "layerMask": -1, "collectObjects": "All"}}]}
  ]})";
  std::string error;
  // Three stages share the one error text: parse the JSON, turn it into a scene, then load it. The
  // scene must be registered before the world can load it by name.
  auto doc = ParseJsonText(text, "nav.scene.json", error);
  ASSERT_TRUE(doc) << error;
  auto scene = SceneFile::FromJson(*doc, "nav.scene.json", error);
  ASSERT_TRUE(scene) << error;
  World world;
  scene->Register(world);
  ASSERT_TRUE(world.LoadSceneNow("NavScene", error)) << error;
  // Built when the scene finished loading.
  const NavMeshData* mesh = world.System<NavMeshSystem>().current().get();
  ASSERT_NE(mesh, nullptr);
  // Comes from the nested settings in the text, so this shows that they reached the built mesh.
  EXPECT_FLOAT_EQ(mesh->settings().agentRadius, 0.3f);
  NavMeshHit hit;
  // Round pillar of radius 1, agents of radius 0.3: the mesh starts 1.3 from its axis.
  ASSERT_TRUE(NavMesh::SamplePosition(world, {0.5f, 0, 0}, hit, 3.0f, NavMesh::AllAreas));
  // The query point lies inside the pillar, so the distance from the axis shows how far back the
  // mesh was pulled. The tolerance is two voxels of 0.1.
  EXPECT_NEAR(Vector3::Distance({hit.position.x, 0, hit.position.z}, {0, 0, 0}), 1.3f, 0.2f);
}

}  // namespace
}  // namespace Holdout
