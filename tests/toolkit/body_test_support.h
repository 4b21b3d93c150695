#pragma once
// Worlds for the character body's tests: the skirmish level with AI soldiers
// made from their prefab, or a bare walled yard built in code.
#include <gtest/gtest.h>

#include <string>

#include "ai/spatial/actor.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "toolkit/base_gun.h"
#include "toolkit/character_health.h"
#include "toolkit/character_inventory.h"
#include "toolkit/character_motor.h"

namespace Flintmarch::BodyTest {

constexpr float kFrame = 1.0f / 64.0f;  // exact in binary
inline const std::string kDataRoot = std::string(HOLDOUT_SOURCE_DIR) + "/data";

// One AI soldier and its parts.
struct Soldier {
  Holdout::GameObject* object = nullptr;
  AI::Actor* actor = nullptr;
  CharacterMotor* motor = nullptr;
  CharacterInventory* inventory = nullptr;
  CharacterHealth* health = nullptr;
  BaseGun* gun = nullptr;
  Holdout::Vector3 position() const { return object->transform().position(); }
};

class BodyWorld : public testing::Test {
 protected:
  BodyWorld() : previousRoot_(Holdout::DataRoot()) { Holdout::SetDataRoot(kDataRoot); }
  ~BodyWorld() override { Holdout::SetDataRoot(previousRoot_); }

  void LoadSkirmish() {
    std::string error;
    auto scene = Holdout::SceneFile::Load(kDataRoot + "/scenes/skirmish.scene.json", error);
    ASSERT_TRUE(scene) << error;
    scene->Register(world);
    ASSERT_TRUE(world.LoadSceneNow(scene->name(), error)) << error;
  }

  // A flat 40 × 40 m yard with a low wall, its navigation mesh built.
  void BuildYard() {
    Box("ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("wall", {0, 0.5f, 8}, {6, 1, 0.6f});
    auto& surface = world.CreateGameObject("navigation").AddComponent<Holdout::NavMeshSurface>();
    surface.settings.agentRadius = 0.4f;
    surface.layerMask = 1;
    ASSERT_TRUE(surface.Build());
  }

  Holdout::GameObject& Box(const char* name, Holdout::Vector3 at, Holdout::Vector3 size) {
    Holdout::GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(at);
    go.AddComponent<Holdout::BoxCollider>().SetSize(size);
    return go;
  }

  // An AI soldier from its prefab, facing `yaw` degrees.
  Soldier Spawn(Holdout::Vector3 at, int side, float yaw = 0.0f) {
    std::string error;
    Holdout::GameObject* go = Holdout::InstantiatePrefab(world, "prefabs/ai_soldier.prefab.json", error);
    EXPECT_TRUE(go) << error;
    if (!go) return {};
    go->transform().SetPosition(at);
    go->transform().SetRotation(Holdout::Quaternion::Euler(0, yaw, 0));
    Soldier s = PartsOf(*go);
    s.actor->Side = side;
    return s;
  }

  static Soldier PartsOf(Holdout::GameObject& go) {
    return {&go,
            go.GetComponent<AI::Actor>(),
            go.GetComponent<CharacterMotor>(),
            go.GetComponent<CharacterInventory>(),
            go.GetComponent<CharacterHealth>(),
            go.GetComponentInChildren<BaseGun>(true)};
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }

  // Asks for the move every frame until the body arrives or `seconds` pass;
  // true when it arrived.
  bool WalkTo(const Soldier& s, Holdout::Vector3 target, float seconds, float speed = 1.0f) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      s.actor->InputMoveTo(target, speed);
      world.Step(kFrame);
      if (!s.actor->IsMoving()) return true;
    }
    return false;
  }

  Holdout::World world;

 private:
  std::string previousRoot_;
};

}  // namespace Flintmarch::BodyTest
