// data/scenes/skirmish.scene.json is this generator's output. To regenerate it
// after changing the layout, run
//   HOLDOUT_WRITE_LEVELS=1 toolkit_tests --gtest_filter='SkirmishLevel.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/spatial/cover.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/zones.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "toolkit/spawn_area.h"

namespace Flintmarch {
namespace {

using nlohmann::json;

const std::string kSkirmishPath = std::string(HOLDOUT_SOURCE_DIR) + "/data/scenes/skirmish.scene.json";

// Collision layers of the level (bit numbers; the AI's masks are 1 << layer).
constexpr int kGeometryLayer = 0;
constexpr int kCoverLayer = 8;
constexpr int kZonesLayer = 11;

constexpr double kCoverDepth = 0.8;
// The cover volume reaches this far behind the block, over the ground where
// its users stand, so that a sphere probe at a user's feet finds it.
constexpr double kCoverReach = 0.5;
constexpr double kLow = 1.0;
constexpr double kTall = 2.0;

// Rounded to the millimetre so the file reads as written.
double Mm(double v) { return std::round(v * 1000.0) / 1000.0 + 0.0; }
json Vec(double x, double y, double z) { return json::array({Mm(x), Mm(y), Mm(z)}); }

json Box(json size, bool trigger = false, json center = nullptr) {
  json fields = {{"size", std::move(size)}};
  if (!center.is_null()) fields["center"] = std::move(center);
  if (trigger) fields["isTrigger"] = true;
  return {{"type", "BoxCollider"}, {"fields", std::move(fields)}};
}

json Object(const std::string& id, const std::string& name, json position, std::vector<json> components,
            double yaw = 0.0, int layer = kGeometryLayer) {
  json o = {{"id", id}, {"name", name}, {"position", std::move(position)}};
  if (yaw != 0.0) o["rotation"] = Vec(0, yaw, 0);
  if (layer != kGeometryLayer) o["layer"] = layer;
  o["components"] = std::move(components);
  return o;
}

json CoverRef(const std::string& id) {
  if (id.empty()) return nullptr;
  return {{"ref", id + "Volume"}, {"component", "Cover"}};
}

struct Segment {
  double width;
  double height;
};

// A row of covers side by side, listed from its left end to its right end as
// seen by a user facing the threat (the cover's forward, `yaw` degrees about
// up from +z). `start` is the left end of the row on the ground.
// Returns the ids of its covers, left to right.
std::vector<std::string> AddChain(json& level, int& counter, double startX, double startZ, double yaw,
                                  const std::vector<Segment>& segments, bool openLeft, bool openRight) {
  const double a = yaw * 3.14159265358979 / 180.0;
  const double rightX = std::cos(a), rightZ = -std::sin(a);
  std::vector<std::string> ids;
  double along = 0.0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment s = segments[i];
    const std::string id = "cover" + std::to_string(counter);
    const std::string left = i > 0 ? "cover" + std::to_string(counter - 1) : "";
    const std::string right = i + 1 < segments.size() ? "cover" + std::to_string(counter + 1) : "";
    const double mid = along + s.width * 0.5;
    json block = Object(id, id,
                        Vec(startX + rightX * mid, s.height * 0.5, startZ + rightZ * mid),
                        {Box(Vec(s.width, s.height, kCoverDepth))}, yaw);
    json cover = {{"type", "Cover"},
                  {"fields",
                   {{"OpenLeft", openLeft && i == 0},
                    {"OpenRight", openRight && i + 1 == segments.size()},
                    {"LeftAdjacent", CoverRef(left)},
                    {"RightAdjacent", CoverRef(right)}}}};
    json volume = Object(id + "Volume", "CoverVolume", Vec(0, 0, 0),
                         {Box(Vec(s.width, s.height, kCoverDepth + kCoverReach), true, Vec(0, 0, -kCoverReach * 0.5)),
                          std::move(cover)},
                         0.0, kCoverLayer);
    volume.erase("position");
    block["children"] = json::array({std::move(volume)});
    level["children"].push_back(std::move(block));
    along += s.width;
    ++counter;
    ids.push_back(id);
  }
  return ids;
}

json& CoverFields(json& level, const std::string& id) {
  for (json& part : level["children"])
    if (part["id"] == id) return part["children"][0]["components"][1]["fields"];
  throw std::logic_error("no cover " + id);
}

// Continues the chain ending in `left` with the one starting at `right`
// (two rows meeting at a corner).
void Link(json& level, const std::string& left, const std::string& right) {
  CoverFields(level, left)["RightAdjacent"] = CoverRef(right);
  CoverFields(level, right)["LeftAdjacent"] = CoverRef(left);
}

json Zone(const std::string& id, const std::string& type, json position, json size, json fields) {
  return Object(id, type, std::move(position), {Box(std::move(size), true), {{"type", type}, {"fields", fields}}},
                0.0, kZonesLayer);
}

json SpawnAreaObject(const std::string& id, double x, double z, int side) {
  return {{"id", id},
          {"name", id},
          {"position", Vec(x, 0, z)},
          {"components", json::array({{{"type", "SpawnArea"}, {"fields", {{"Side", side}, {"Size", Vec(6, 0, 20)}}}}})}};
}

}  // namespace

// A walled 80 × 80 m field for two teams that spawn at its west and east ends.
// The layout is point-symmetric about the centre so neither side is favoured:
// chains of low and tall covers across each half, two corner chains, lone
// pillars and crates, a dark ruin in the middle with a lamp in one corner, a
// grass patch on each flank and four areas to search.
json MakeSkirmishScene() {
  json level = {{"id", "level"}, {"name", "Level"}, {"children", json::array()}};
  auto& parts = level["children"];
  parts.push_back(Object("ground", "Ground", Vec(0, -0.5, 0), {Box(Vec(80, 1, 80))}));
  parts.push_back(Object("wallNorth", "Wall", Vec(0, 2, 40.5), {Box(Vec(82, 4, 1))}));
  parts.push_back(Object("wallSouth", "Wall", Vec(0, 2, -40.5), {Box(Vec(82, 4, 1))}));
  parts.push_back(Object("wallEast", "Wall", Vec(40.5, 2, 0), {Box(Vec(1, 4, 80))}));
  parts.push_back(Object("wallWest", "Wall", Vec(-40.5, 2, 0), {Box(Vec(1, 4, 80))}));
  // The ruin: four walls in a pinwheel, each leaving a doorway beside it.
  parts.push_back(Object("ruinNorth", "RuinWall", Vec(-3.5, 1.5, 6), {Box(Vec(5, 3, 0.5))}));
  parts.push_back(Object("ruinSouth", "RuinWall", Vec(3.5, 1.5, -6), {Box(Vec(5, 3, 0.5))}));
  parts.push_back(Object("ruinEast", "RuinWall", Vec(6, 1.5, 3.5), {Box(Vec(0.5, 3, 5))}));
  parts.push_back(Object("ruinWest", "RuinWall", Vec(-6, 1.5, -3.5), {Box(Vec(0.5, 3, 5))}));

  int counter = 0;
  const Segment low{2.5, kLow}, tall{2.0, kTall}, pillar{1.2, 2.2}, crate{1.5, kLow};
  // Each half's chains, then the same turned half a circle for the other team.
  for (double s : {1.0, -1.0}) {
    const double yaw = s > 0 ? 90.0 : -90.0;  // facing the other team
    AddChain(level, counter, -22 * s, 14 * s, yaw, {low, low, low}, true, true);
    AddChain(level, counter, -22 * s, -4 * s, yaw, {low, tall, tall, low}, true, true);
    AddChain(level, counter, -12 * s, 3 * s, yaw, {tall, tall}, true, false);
    // A corner chain: a tall wall along the field's edge turning back toward it.
    const auto along = AddChain(level, counter, -30 * s, 34 * s, yaw, {{3.0, kTall}}, true, false);
    const auto back = AddChain(level, counter, -30 * s, 31 * s, s > 0 ? 180.0 : 0.0, {{3.0, kTall}}, false, true);
    Link(level, along.back(), back.front());
    AddChain(level, counter, -15 * s, 22.6 * s, yaw, {pillar}, true, true);
    AddChain(level, counter, -15 * s, -24.4 * s, yaw, {pillar}, true, true);
    AddChain(level, counter, -28 * s, -21.25 * s, yaw, {crate}, true, true);
    AddChain(level, counter, -8.75 * s, -12 * s, s > 0 ? 0.0 : 180.0, {crate}, true, true);
  }
  // The middle rows, one each side of the ruin, facing across it.
  AddChain(level, counter, 5, 20, 180.0, {low, low, tall, low}, true, true);
  AddChain(level, counter, -5, -20, 0.0, {low, tall, low, low}, true, true);

  json zones = {{"id", "zones"}, {"name", "Zones"}, {"children", json::array()}};
  auto& z = zones["children"];
  z.push_back(Zone("ruinDarkness", "DarknessZone", Vec(0, 1.5, 0), Vec(14, 3, 14),
                   {{"Type", "constant"}, {"DefaultValue", 8}, {"AlertValue", 14}}));
  z.push_back(Zone("ruinLamp", "LightZone", Vec(3.5, 1.5, -3.5), Vec(4, 3, 4), {{"Type", "constant"}, {"Value", 40}}));
  z.push_back(Zone("grassSouthWest", "GrassZone", Vec(-10, 0.5, -30), Vec(14, 1, 10),
                   {{"Type", "multiplier"}, {"DefaultValue", 0.25}, {"AlertValue", 0.5}}));
  z.push_back(Zone("grassNorthEast", "GrassZone", Vec(10, 0.5, 30), Vec(14, 1, 10),
                   {{"Type", "multiplier"}, {"DefaultValue", 0.25}, {"AlertValue", 0.5}}));
  z.push_back(Zone("searchNorthWest", "SearchZone", Vec(-25, 1, 28), Vec(18, 2, 12), json::object()));
  z.push_back(Zone("searchSouthEast", "SearchZone", Vec(25, 1, -28), Vec(18, 2, 12), json::object()));
  z.push_back(Zone("searchRuin", "SearchZone", Vec(0, 1, 0), Vec(10, 2, 10), json::object()));
  z.push_back(Zone("searchNorthEast", "SearchZone", Vec(26, 1, 28), Vec(16, 2, 12), json::object()));

  json navigation = {{"id", "navigation"},
                     {"name", "Navigation"},
                     {"components",
                      json::array({{{"type", "NavMeshSurface"},
                                    {"fields",
                                     {{"settings",
                                       {{"agentRadius", 0.4}, {"agentHeight", 1.8}, {"agentClimb", 0.4},
                                        {"agentSlope", 45}}},
                                      {"layerMask", 1 << kGeometryLayer}}}}})}};

  return {{"format", "holdout.scene/1"},
          {"name", "Skirmish"},
          {"objects",
           json::array({std::move(level), std::move(zones), SpawnAreaObject("spawnWest", -34, 0, 0),
                        SpawnAreaObject("spawnEast", 34, 0, 1), std::move(navigation)})}};
}

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SkirmishLevel, CommittedFileIsTheGeneratorsOutput) {
  const std::string generated = MakeSkirmishScene().dump(2) + "\n";
  if (std::getenv("HOLDOUT_WRITE_LEVELS")) {
    std::ofstream out(kSkirmishPath, std::ios::binary);
    out << generated;
    ASSERT_TRUE(out.good()) << "cannot write " << kSkirmishPath;
  }
  EXPECT_EQ(ReadFile(kSkirmishPath), generated) << "regenerate with HOLDOUT_WRITE_LEVELS=1";
}

class SkirmishLevelWorld : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto scene = Holdout::SceneFile::Load(kSkirmishPath, error);
    ASSERT_TRUE(scene) << error;
    scene->Register(world);
    ASSERT_TRUE(world.LoadSceneNow(scene->name(), error)) << error;
  }
  bool Reachable(Holdout::Vector3 from, Holdout::Vector3 to) {
    Holdout::NavMeshHit a, b;
    if (!Holdout::NavMesh::SamplePosition(world, from, a, 1.0f, Holdout::NavMesh::AllAreas) ||
        !Holdout::NavMesh::SamplePosition(world, to, b, 1.0f, Holdout::NavMesh::AllAreas))
      return false;
    Holdout::NavMeshPath path;
    Holdout::NavMesh::CalculatePath(world, a.position, b.position, Holdout::NavMesh::AllAreas, path);
    return path.status() == Holdout::NavMeshPathStatus::PathComplete;
  }
  Holdout::World world;
};

TEST_F(SkirmishLevelWorld, CoversFormUsableChainsOfLowAndTallCovers) {
  const auto covers = world.FindObjectsOfType<AI::Cover>();
  ASSERT_GE(covers.size(), 30u);
  int tall = 0, open = 0, chains = 0, corners = 0;
  const SpawnArea* west = nullptr;
  for (const SpawnArea* a : world.FindObjectsOfType<SpawnArea>())
    if (a->Side == 0) west = a;
  ASSERT_TRUE(west);
  for (const AI::Cover* c : covers) {
    const auto* box = c->GetComponent<Holdout::BoxCollider>();
    ASSERT_TRUE(box && box->isTrigger()) << c->GetName();
    EXPECT_EQ(1 << c->gameObject().layer(), AI::Layers::Cover) << c->GetName();
    tall += c->IsTall();
    open += c->OpenLeft + c->OpenRight;
    // Adjacency runs both ways, and a chain starts where nothing lies left.
    if (const AI::Cover* r = c->RightAdjacent.Get()) {
      EXPECT_EQ(r->LeftAdjacent.Get(), c) << c->GetName();
      corners += std::abs(r->Angle() - c->Angle()) > 1.0f;
    }
    if (!c->LeftAdjacent && c->RightAdjacent) ++chains;
    // A user can walk there from the west spawn.
    const Holdout::Vector3 spot = c->ClosestPointTo(c->transform().position(), 0.3f, 0.2f);
    EXPECT_TRUE(Reachable(west->transform().position(), {spot.x, 0, spot.z})) << c->GetName();
  }
  EXPECT_GT(tall, 5);
  EXPECT_LT(tall, static_cast<int>(covers.size()) - 5);
  EXPECT_GE(chains, 6);
  EXPECT_GE(corners, 2) << "the two corner chains turn";
  EXPECT_GT(open, 10);
}

TEST_F(SkirmishLevelWorld, HasBothSpawnAreasTheZonesAndWallsAllAround) {
  std::vector<int> sides;
  for (const SpawnArea* a : world.FindObjectsOfType<SpawnArea>()) sides.push_back(a->Side);
  std::sort(sides.begin(), sides.end());
  EXPECT_EQ(sides, (std::vector<int>{0, 1}));
  EXPECT_FALSE(world.FindObjectsOfType<AI::DarknessZone>().empty());
  EXPECT_FALSE(world.FindObjectsOfType<AI::LightZone>().empty());
  EXPECT_FALSE(world.FindObjectsOfType<AI::GrassZone>().empty());
  EXPECT_GE(world.FindObjectsOfType<AI::SearchZone>().size(), 3u);
  EXPECT_TRUE(Reachable({-34, 0, 0}, {34, 0, 0}));
  // Every way out of the field meets a wall within 41 m.
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 8.0f;
    EXPECT_TRUE(Holdout::Physics::Raycast(world, {0, 1.0f, 0}, {std::sin(a), 0, std::cos(a)}, 60.0f,
                                          AI::Layers::Geometry, Holdout::QueryTriggerInteraction::Ignore))
        << "direction " << i;
  }
}

}  // namespace
}  // namespace Flintmarch
