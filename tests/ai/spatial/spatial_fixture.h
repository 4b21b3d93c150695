#pragma once
// Small levels for the spatial tests: ground, walls, covers, zones and actors
// driven by a scripted motor that records what the actor asks of it.
#include <string>
#include <vector>

#include "ai/spatial/actor.h"
#include "ai/spatial/actor_motor.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/zones.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI::SpatialTest {

using Holdout::GameObject;
using Holdout::Vector3;
using Holdout::World;

// A motor that does not move the body: it records the actor's commands and
// reports what a test sets.
class ScriptedMotor : public Holdout::Behaviour, public ActorMotor {
  HOLDOUT_CLASS(ScriptedMotor, Holdout::Behaviour)
 public:
  struct Move {
    Vector3 target;
    float speed = 0.0f;
    bool replan = false;
  };
  std::vector<Move> moves;
  int stops = 0;
  int planned() const {
    int n = 0;
    for (const Move& m : moves) n += m.replan ? 1 : 0;
    return n;
  }

  bool crouching = false;
  Vector3 head = Vector3::forward();

  void InputMoveTo(Vector3 target, float speed, bool replan) override { moves.push_back({target, speed, replan}); }
  void StopMoving() override { ++stops; }
  void InputMovement(const CharacterMovement&) override {}
  void InputRoll(float) override {}
  void InputCrouch() override {}
  void InputLook(Vector3) override {}
  void InputAim(Vector3) override {}
  void InputFireAvoidFriendly() override {}
  void InputFireAvoidFriendly(Vector3) override {}
  void InputReload() override {}
  void InputEquip() override {}
  void InputEquip(const WeaponDescription&) override {}
  void InputUnequip() override {}
  void InputMelee() override {}
  void InputBlock() override {}
  void InputThrowGrenade(Vector3) override {}
  void InputCustomAction(const std::string&) override {}
  void InputTakeCover() override {}
  void InputLeaveCover() override {}
  Vector3 HeadDirection() const override { return head; }
  Vector3 MoveDirection() const override { return Vector3::zero(); }
  Vector3 BodyLookTarget() const override { return Vector3::zero(); }
  WeaponDescription Weapon() const override { return {}; }
  bool IsEquipped() const override { return false; }
  bool IsUnequipped() const override { return true; }
  bool IsReloading() const override { return false; }
  bool IsRolling() const override { return false; }
  bool IsThrowing() const override { return false; }
  bool IsPerformingCustomAction() const override { return false; }
  bool IsCrouching() const override { return crouching; }
  const IGrenade* PotentialGrenade() const override { return nullptr; }
  Vector3 GrenadePathOrigin(float) const override { return Vector3::zero(); }
  GrenadeThrowSettings GrenadeSettings() const override { return {}; }
  int CalculateGrenadePath(Vector3, Vector3, const GrenadeThrowSettings&, float, float,
                           std::span<Vector3>) const override {
    return 0;
  }
};

// A health component as the toolkit's plays the role.
class TestHealth : public Holdout::Behaviour, public ICharacterHealth {
  HOLDOUT_CLASS(TestHealth, Holdout::Behaviour)
 public:
  float health = 30.0f;
  float maxHealth = 120.0f;
  float GetHealth() const override { return health; }
  float GetMaxHealth() const override { return maxHealth; }
};

class Level {
 public:
  static constexpr int CoverLayer = Layers::LayerOf(Layers::Cover);
  static constexpr int CharacterLayer = Layers::LayerOf(Layers::Character);
  static constexpr int ZoneLayer = Layers::LayerOf(Layers::Zones);

  World world;

  GameObject& Box(const std::string& name, Vector3 position, Vector3 size, int layer = 0, bool trigger = false) {
    GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(position);
    go.SetLayer(layer);
    auto& box = go.AddComponent<Holdout::BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    return go;
  }

  // A 60 × 60 m ground around the origin with a navigation surface over the geometry layer.
  void Ground() {
    Box("ground", {0, -0.5f, 0}, {60, 1, 60});
    world.CreateGameObject("nav").AddComponent<Holdout::NavMeshSurface>().layerMask = Layers::Geometry;
  }

  // A wall of level geometry.
  GameObject& Wall(Vector3 position, Vector3 size) { return Box("wall", position, size); }

  // A cover box standing on the ground at `position`, turned `yaw` degrees, as a trigger on the Cover layer.
  Cover& AddCover(Vector3 position, Vector3 size, float yaw = 0.0f, const std::string& name = "cover") {
    GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(position);
    go.transform().SetEulerAngles({0, yaw, 0});
    go.SetLayer(CoverLayer);
    auto& box = go.AddComponent<Holdout::BoxCollider>();
    box.SetCenter({0, size.y * 0.5f, 0});
    box.SetSize(size);
    box.SetIsTrigger(true);
    return go.AddComponent<Cover>();
  }

  // A zone box of 4 × 3 × 4 m centred on `position`'s ground point.
  template <class Z>
  Z& AddZone(Vector3 position) {
    GameObject& go = Box("zone", position + Vector3{0, 1.5f, 0}, {4, 3, 4}, ZoneLayer, true);
    return go.AddComponent<Z>();
  }

  // A character 1.8 m tall: a capsule on the Character layer, a kinematic
  // body, optionally a motor, then its Actor.
  Actor& AddActor(Vector3 position, int side = 0, bool withMotor = true, const std::string& name = "actor") {
    GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(position);
    go.SetLayer(CharacterLayer);
    auto& capsule = go.AddComponent<Holdout::CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0, 0.9f, 0});
    go.AddComponent<Holdout::Rigidbody>().isKinematic = true;
    if (withMotor) go.AddComponent<ScriptedMotor>();
    Actor& actor = go.AddComponent<Actor>();
    actor.Side = side;
    return actor;
  }

  static ScriptedMotor& MotorOf(Actor& actor) { return *actor.GetComponent<ScriptedMotor>(); }

  void Place(Actor& actor, Vector3 position) {
    actor.transform().SetPosition(position);
    Holdout::Physics::SyncTransforms(world);
  }

  void Frame() { world.Step(1.0f / 60.0f); }
};

// The actors' records on a cover, as (name, position) pairs.
inline std::vector<std::pair<std::string, Vector3>> UsersOf(const Cover& cover) {
  std::vector<std::pair<std::string, Vector3>> out;
  for (const CoverUser& user : cover.Users())
    out.emplace_back(user.Actor ? user.Actor->gameObject().name() : "<none>", user.Position);
  return out;
}

}  // namespace Flintmarch::AI::SpatialTest
