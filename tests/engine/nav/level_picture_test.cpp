/*
 * Draws a small level from above, with its colliders, navigation mesh, a path and marks, and
 * checks the size of the PNG written to disk. The level's bounds fix the picture's extent, so the
 * colliders must exist before the picture is created. The size is read back from the file itself,
 * which shows that a well-formed header was written. A second case covers the size limit and the
 * error text of a failed write.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/render/level_picture.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

// The process id in the folder name keeps test processes running at the same time from overwriting
// each other's files.
std::filesystem::path Scratch(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("holdout_picture_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

// Width and height from a PNG file's header chunk.
std::pair<int, int> PngSize(const std::filesystem::path& file) {
  // A PNG starts with an 8-byte signature, then the header chunk's length and type, 4 bytes each.
  // Width and height follow at offsets 16 and 20, highest byte first, so 24 bytes are enough.
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof(head));
  // A missing or short file leaves the stream failed and gives {0, 0}, which matches no expected
  // size.
  if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
  auto be = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  return {be(16), be(20)};
}

TEST(LevelPicture, DrawsCollidersMeshAndAPathIntoAPng) {
  World world;
  GameObject& ground = world.CreateGameObject("ground");
  // The box is 1 m high and centred at −0.5, which puts its top at y 0.
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize({20, 1, 10});
  GameObject& pillar = world.CreateGameObject("pillar");
  pillar.AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
  world.CreateGameObject("nav").AddComponent<NavMeshSurface>();
  // No frame has been stepped yet; asking for the mesh is enough to get one.
  const NavMeshData* mesh = world.System<NavMeshSystem>().navMesh();
  ASSERT_NE(mesh, nullptr);

  const Bounds area = LevelBounds(world);
  EXPECT_NEAR(area.size().x, 20.0f, 0.01f);
  EXPECT_NEAR(area.size().z, 10.0f, 0.01f);
  // At 10 pixels per metre the width is (20 + 2 × 2) × 10 = 240 and the height (10 + 2 × 2) × 10 =
  // 140.
  TopDownPicture picture(area, 10.0f);
  // 2 m of margin on every side.
  EXPECT_EQ(picture.width(), 240);
  EXPECT_EQ(picture.height(), 140);
  DrawColliders(picture, world);
  DrawNavMesh(picture, *mesh);
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(world, {-8, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
  picture.AddPath(path.corners(), {0.9f, 0.1f, 0.1f, 1});
  picture.AddMarker({8, 0, 0}, {0, 0.5f, 0, 1}, "goal");
  picture.AddPoint({-8, 0, 0}, {0, 0, 0, 1});
  picture.AddCircle({0, 0, 0}, 3.0f, {0, 0, 0, 0}, {1, 0, 0, 1});
  picture.AddLabel({-9, 0, 4}, "arena");

  const auto file = Scratch("level.png");
  std::string error;
  ASSERT_TRUE(picture.WritePng(file.string(), error)) << error;
  EXPECT_EQ(PngSize(file), std::make_pair(240, 140));
}

TEST(LevelPicture, OversizedAreasAreScaledDownAndBadPathsSayWhy) {
  // At the requested 10 pixels per metre this would be over 100,000 pixels wide. The last argument
  // caps both sides, and the longer side of the area stays the longer one.
  TopDownPicture huge(Bounds({0, 0, 0}, {10000, 1, 5000}), 10.0f, 1000);
  EXPECT_LE(huge.width(), 1000);
  EXPECT_LE(huge.height(), 1000);
  EXPECT_GT(huge.width(), huge.height());
  std::string error;
  EXPECT_FALSE(huge.WritePng("/nonexistent-folder/level.png", error));
  EXPECT_NE(error.find("/nonexistent-folder/level.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace Holdout
