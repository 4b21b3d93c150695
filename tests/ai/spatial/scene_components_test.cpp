/*
 * Checks that spatial components can be written as scene JSON and come out of a loaded world with
 * working fields. Each test takes the same path: parse the text, build a SceneFile, register it
 * with a World, then load the scene by its name. One error string is passed through the stages, so
 * a failed step prints its own reason. The first test then measures the live objects, while the
 * second expects a bad zone type to stop the load.
 */
#include <gtest/gtest.h>

#include "ai/spatial/actors.h"
#include "ai/spatial/cover_search.h"
#include "engine/scene/scene_file.h"
#include "spatial_fixture.h"

namespace Flintmarch::AI::SpatialTest {
namespace {

TEST(SpatialSceneComponents, AScenePlacesActorsCoverChainsAndZonesWithTheirFields) {
  // The covers refer to each other by id, and "left" names "right" before that object is declared,
  // so references must resolve whatever the order. Objects fetched later through Find also carry a
  // name.
  const char* text = R"({"format": "holdout.scene/1", "name": "Spatial", "objects": [
      {"id": "soldier", "position": [2, 0, 2], "layer": 10,
       "components": [{"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "height": 1.8, "radius": 0.4}},
                      {"type": "Actor", "fields": {"Side": 3, "IsAggressive": false}}]},
      {"id": "left", "name": "left", "position": [0, 0, 6], "layer": 8,
       "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 0.5], "isTrigger": true}},
                      {"type": "Cover", "fields": {"OpenLeft": true, "RightAdjacent": {"ref": "right"}}}]},
      {"id": "right", "name": "right", "position": [2, 0, 6], "rotation": [0, 90, 0], "layer": 8,
       "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 0.5], "isTrigger": true}},
                      {"type": "Cover", "fields": {"OpenRight": true, "LeftAdjacent": {"ref": "left"}}}]},
      {"id": "dark", "position": [2, 1, 2], "layer": 11,
       "components": [{"type": "BoxCollider", "fields": {"size": [4, 2, 4], "isTrigger": true}},
                      {"type": "DarknessZone", "fields": {"Type": "multiplier", "DefaultValue": 0.5, "AlertValue": 0.75}}]},
      {"id": "light", "name": "light", "position": [20, 1, 2], "layer": 11,
       "components": [{"type": "BoxCollider", "fields": {"size": [4, 2, 4], "isTrigger": true}},
                      {"type": "LightZone", "fields": {"Type": "constant", "Value": 70}},
                      {"type": "GrassZone", "fields": {"Type": "constant", "DefaultValue": 3, "AlertValue": 6}}]},
      {"id": "yard", "name": "yard", "position": [0, 0, -20], "scale": [2, 1, 1], "layer": 11,
       "components": [{"type": "BoxCollider", "fields": {"size": [5, 2, 9], "isTrigger": true}},
                      {"type": "SearchZone"}]}
  ]})";
  std::string error;
  auto doc = Holdout::ParseJsonText(text, "spatial.scene.json", error);
  ASSERT_TRUE(doc) << error;
  auto scene = Holdout::SceneFile::FromJson(*doc, "spatial.scene.json", error);
  ASSERT_TRUE(scene) << error;
  World world;
  scene->Register(world);
  ASSERT_TRUE(world.LoadSceneNow("Spatial", error)) << error;

  // Asserted before Get(0), so a scene that registered no actor ends the test here.
  ASSERT_EQ(Actors::Of(world).Count(), 1);
  auto* soldier = dynamic_cast<Actor*>(Actors::Of(world).Get(0));
  ASSERT_NE(soldier, nullptr);
  EXPECT_EQ(soldier->Side, 3);
  EXPECT_FALSE(soldier->IsAggressive);
  // The capsule's centre at 0.9 plus half its 1.8 height puts the top at 1.8.
  EXPECT_NEAR(soldier->TopPosition().y, 1.8f, 1e-4f);
  // The soldier at (2, 0, 2) stands inside the "dark" box, which spans 0 to 4 in x and z. Its
  // multiplier turns 40 into 40 × 0.5 = 20, or 40 × 0.75 = 30 when alerted.
  EXPECT_FLOAT_EQ(soldier->GetViewDistance(40, false), 20.0f);
  EXPECT_FLOAT_EQ(soldier->GetViewDistance(40, true), 30.0f);

  Cover* left = CoverSearch::GetCover(world.Find("left"));
  Cover* right = CoverSearch::GetCover(world.Find("right"));
  ASSERT_TRUE(left && right);
  EXPECT_TRUE(left->OpenLeft);
  EXPECT_FALSE(left->OpenRight);
  EXPECT_EQ(left->RightAdjacent.Get(), right);
  EXPECT_EQ(right->LeftAdjacent.Get(), left);
  EXPECT_EQ(left->LeftAdjacent.Get(), nullptr);
  EXPECT_NEAR(right->Angle(), 90.0f, 1e-3f);

  const auto* light = world.Find("light")->GetComponent<LightZone>();
  EXPECT_EQ(light->Type, ZoneType::constant);
  EXPECT_FLOAT_EQ(light->Value, 70.0f);
  EXPECT_FLOAT_EQ(world.Find("light")->GetComponent<GrassZone>()->AlertValue, 6.0f);

  const auto* yard = world.Find("yard")->GetComponent<SearchZone>();
  // Width includes the object's scale: 5 × 2 = 10. Depth stays 9 because z is unscaled.
  EXPECT_FLOAT_EQ(yard->Width(), 10.0f);
  EXPECT_FLOAT_EQ(yard->Depth(), 9.0f);
  // Box coordinates are already in scaled metres: x stays -5 rather than doubling to -10, and z
  // becomes -20 - 4.5 = -24.5.
  const Vector3 corner = yard->BoxToWorld({-5, -1, -4.5f});
  EXPECT_NEAR(corner.x, -5.0f, 1e-4f);
  EXPECT_NEAR(corner.y, -1.0f, 1e-4f);
  EXPECT_NEAR(corner.z, -24.5f, 1e-4f);
}

TEST(SpatialSceneComponents, AZoneOfAnUnknownTypeIsRejectedWithItsPath) {
  const char* text = R"({"format": "holdout.scene/1", "name": "Bad", "objects": [
      {"id": "dark", "components": [{"type": "DarknessZone", "fields": {"Type": "dim"}}]}]})";
  std::string error;
  auto doc = Holdout::ParseJsonText(text, "bad.scene.json", error);
  ASSERT_TRUE(doc) << error;
  auto scene = Holdout::SceneFile::FromJson(*doc, "bad.scene.json", error);
  World world;
  // The rejection may come from FromJson or from loading; either way the message must name the
  // "Type" field.
  if (scene) {
    scene->Register(world);
    EXPECT_FALSE(world.LoadSceneNow("Bad", error));
  }
  EXPECT_NE(error.find("Type"), std::string::npos) << error;
}

}  // namespace
}  // namespace Flintmarch::AI::SpatialTest
