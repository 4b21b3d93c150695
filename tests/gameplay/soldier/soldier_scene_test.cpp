/*
 * Loads a soldier and its camera from scene text and checks that the fields, references and
 * behaviour come out as written. The fixture points the data root at the source tree, so the
 * animator can find its controller asset, and Build takes the text through parsing, scene reading,
 * object creation and activation. The tests then step the world, because the components have
 * start-up work to do before their links can be checked. The last test feeds in a misspelt field
 * and expects the load to fail without leaving objects behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "gameplay/animation_event_handler.h"
#include "gameplay/gun_controller.h"
#include "gameplay/soldier_camera.h"
#include "gameplay/soldier_controller.h"
#include "toolkit/base_gun.h"

namespace Kestrivane {
namespace {

// The soldier and its camera as a scene file writes them.
const char* kScene = R"({
  "format": "holdout.scene/1", "name": "SoldierScene",
  "objects": [
    {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -6],
     "components": [
       {"type": "Camera", "fields": {"fieldOfView": 50}},
       {"type": "SoldierCamera", "fields": {
         "target": {"ref": "player"},
         "position": {"targetPosOffset": [0, 1.5, 0], "maxZoom": -3, "minZoom": -12, "smoothFollow": false},
         "orbit": {"xRotation": -10, "yRotation": 0, "maxXRotation": 45},
         "input": {"ORBIT_HORIZONTAL": "Look X", "ORBIT_VERTICAL": "Look Y", "ZOOM": "Zoom"},
         "collision": {"collisionLayer": 256}}}]},
    {"id": "player", "name": "Player", "tag": "Player", "position": [0, 0, 0],
     "components": [
       {"type": "CharacterController", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
       {"type": "SoldierController", "fields": {"camera": {"ref": "camera"}, "speed": 4.5, "gravity": 0.25}}],
     "children": [
       {"id": "model", "name": "Model",
        "components": [
          {"type": "Animator", "fields": {"controller": "anim/soldier.anim.json"}},
          {"type": "AudioSource", "fields": {"playOnAwake": false}},
          {"type": "AnimationEventHandler", "fields": {
            "stepWalk": "walk", "stepRun": "run", "reload": {"name": "reload", "length": 2.0},
            "roll": "roll", "death": "death"}}]},
       {"id": "weapon", "name": "Weapon", "position": [0.2, 1.3, 0.3],
        "components": [
          {"type": "AudioSource", "fields": {"playOnAwake": false}},
          {"type": "GunController", "fields": {
            "character": {"ref": "player"}, "muzzle": {"ref": "muzzle"}, "audioSource": {"ref": "weapon"},
            "sfx": "shot", "fireRate": 0.1}},
          {"type": "BaseGun", "fields": {"Damage": 20, "Rate": 5, "MagazineSize": 12, "LoadedBulletsLeft": 12}}],
        "children": [
          {"id": "muzzle", "name": "Muzzle",
           "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]}]}]}]
})";

// The data root is shared by the whole process, so the fixture saves the old value before changing
// it and puts it back afterwards; otherwise later tests would look for their files in the wrong
// place.
class SoldierSceneTest : public testing::Test {
 protected:
  SoldierSceneTest() : savedRoot(Holdout::DataRoot()) {
    Holdout::SetDataRoot(std::string(HOLDOUT_SOURCE_DIR) + "/data");
  }
  ~SoldierSceneTest() override { Holdout::SetDataRoot(savedRoot); }

  // Returns false at the first step that fails, with the reason in error. An unreadable text or a
  // rejected scene never gets as far as activation.
  bool Build(const std::string& text, std::string& error) {
    auto doc = Holdout::ParseJsonText(text, "soldier.scene.json", error);
    if (!doc) return false;
    auto scene = Holdout::SceneFile::FromJson(*doc, "soldier.scene.json", error);
    std::vector<Holdout::GameObject*> roots;
    if (!scene || !scene->Build(world, error, &roots)) return false;
    // Activation waits until the whole scene is built, because references can point forward: the
    // camera's target is the player, which comes after it in the text.
    for (Holdout::GameObject* r : roots) world.Activate(*r);
    return true;
  }

  std::string savedRoot;
  Holdout::World world;
};

TEST_F(SoldierSceneTest, EveryEditorFieldOfTheSoldierAndItsCameraLoadsFromTheScene) {
  std::string error;
  ASSERT_TRUE(Build(kScene, error)) << error;
  // One frame lets the components finish starting before their links are read.
  world.Step(1.0f / 64.0f);

  auto* soldier = world.Find("Player")->GetComponent<SoldierController>();
  ASSERT_NE(soldier, nullptr);
  EXPECT_FLOAT_EQ(soldier->speed, 4.5f);
  EXPECT_FLOAT_EQ(soldier->gravity, 0.25f);
  EXPECT_EQ(soldier->camera.Get(), &world.Find("Main Camera")->transform());
  EXPECT_NE(soldier->anim.Get(), nullptr) << "the animator loaded its controller asset";
  // The scene text sets neither anim nor gun on the soldier, so both checks show that the soldier
  // found its parts among its children.
  EXPECT_NE(soldier->gun.Get(), nullptr);

  auto* gun = world.Find("Weapon")->GetComponent<GunController>();
  EXPECT_FLOAT_EQ(gun->fireRate, 0.1f);
  // A clip may be written as a bare string, which becomes its name, or as an object with name and
  // length, as reload is below.
  EXPECT_EQ(gun->sfx.name, "shot");
  EXPECT_NE(gun->muzzle.Get(), nullptr);
  // The scene gives the gun only its character; the link to the controller is found from that
  // object.
  EXPECT_EQ(gun->controller.Get(), soldier);

  auto* events = world.Find("Model")->GetComponent<AnimationEventHandler>();
  EXPECT_EQ(events->reload, (Holdout::AudioClip{"reload", 2.0f}));
  EXPECT_EQ(events->controller.Get(), soldier);

  auto* orbit = world.Find("Main Camera")->GetComponent<SoldierCamera>();
  EXPECT_EQ(orbit->position.targetPosOffset, Holdout::Vector3(0, 1.5f, 0));
  // Zoom distances are negative, so maxZoom -3 is the upper limit and the closest the camera may
  // come, with minZoom -12 the farthest.
  EXPECT_FLOAT_EQ(orbit->position.distanceFromTarget, -3.0f) << "clamped to the scene's maxZoom";
  EXPECT_FLOAT_EQ(orbit->position.zoomSmooth, 1000.0f) << "fields the scene leaves out keep their defaults";
  EXPECT_FLOAT_EQ(orbit->orbit.maxXRotation, 45.0f);
  EXPECT_EQ(orbit->input.ZOOM, "Zoom");
  EXPECT_EQ(orbit->collision.collisionLayer, 256);
}

TEST_F(SoldierSceneTest, TheLoadedSoldierFiresAndItsCameraReadsTheNamedAxes) {
  std::string error;
  ASSERT_TRUE(Build(kScene, error)) << error;
  // The scripted source is in place before the first frame, so no frame of this test depends on
  // real devices.
  auto& input = world.System<Holdout::Input>().UseScriptedSource();
  world.Step(1.0f / 64.0f);
  input.SetMouseButton(0, true);
  input.SetAxis("Look Y", 1.0f);
  for (int i = 0; i < 32; ++i) world.Step(1.0f / 64.0f);
  auto* baseGun = world.Find("Weapon")->GetComponent<Flintmarch::BaseGun>();
  // At 5 per second the bullets are 0.2 seconds apart. The first leaves without a wait, so half a
  // second holds those at about 0, 0.2 and 0.4, and 9 of 12 remain.
  EXPECT_EQ(baseGun->LoadedBulletsLeft, 12 - 3) << "5 bullets a second for half a second";
  EXPECT_GT(world.System<Holdout::AudioSystem>().oneShotCount(), 0u);
  // The axis is held at 1 for all 32 frames, which carries the angle from -10 up to maxXRotation,
  // where it stops.
  EXPECT_FLOAT_EQ(world.Find("Main Camera")->GetComponent<SoldierCamera>()->orbit.xRotation, 45.0f);
}

TEST_F(SoldierSceneTest, AMisspeltSettingIsRejectedWithItsPath) {
  std::string text = kScene;
  // The 14 characters are the key with its two quotes. The colon and the value stay, so the text
  // is still valid JSON and the refusal comes from the field name.
  text.replace(text.find("\"maxXRotation\""), 14, "\"maxXRotaton\"");
  std::string error;
  EXPECT_FALSE(Build(text, error));
  EXPECT_NE(error.find("maxXRotaton"), std::string::npos) << error;
  // A failed load must leave the world empty, so a caller can report the error and has no leftover
  // objects to remove.
  EXPECT_EQ(world.ObjectCount(), 0u) << "nothing half-built";
}

}  // namespace
}  // namespace Kestrivane
