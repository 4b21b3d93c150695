#pragma once
// Small levels for the search tests: ground with a navigation mesh, walls,
// cover chains, search zones and bodies driven by a motor that records what
// the search asks of it.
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
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI::SearchTest {

using Holdout::GameObject;
using Holdout::Vector3;
using Holdout::World;

// A motor that stays where it is and records the last move, aim and look of
// each frame; a test sets where it says it is heading.
class RecordingMotor : public Holdout::Behaviour, public ActorMotor {
  HOLDOUT_CLASS(RecordingMotor, Holdout::Behaviour)
 public:
  struct Move {
    Vector3 target;
    float speed = 0.0f;
  };
  std::vector<Move> moves;
  std::vector<Vector3> aims;
  std::vector<Vector3> looks;
  Vector3 head = Vector3::forward();
  Vector3 moveDirection;
  Vector3 lookTarget = Vector3::forward();
  // The grenade a throw would release, and where its arc ends (no arc: 0 points).
  const IGrenade* grenade = nullptr;
  int arcPoints = 0;
  Vector3 landing;
  void Forget() {
    moves.clear();
    aims.clear();
    looks.clear();
  }

  void InputMoveTo(Vector3 target, float speed, bool) override { moves.push_back({target, speed}); }
  void StopMoving() override {}
  void InputMovement(const CharacterMovement&) override {}
  void InputRoll(float) override {}
  void InputCrouch() override {}
  void InputLook(Vector3 p) override { looks.push_back(p); }
  void InputAim(Vector3 p) override { aims.push_back(p); }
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
  Vector3 MoveDirection() const override { return moveDirection; }
  Vector3 BodyLookTarget() const override { return lookTarget; }
  WeaponDescription Weapon() const override { return {}; }
  bool IsEquipped() const override { return false; }
  bool IsUnequipped() const override { return true; }
  bool IsReloading() const override { return false; }
  bool IsRolling() const override { return false; }
  bool IsThrowing() const override { return false; }
  bool IsPerformingCustomAction() const override { return false; }
  bool IsCrouching() const override { return false; }
  const IGrenade* PotentialGrenade() const override { return grenade; }
  Vector3 GrenadePathOrigin(float) const override { return Vector3::zero(); }
  GrenadeThrowSettings GrenadeSettings() const override { return {}; }
  int CalculateGrenadePath(Vector3, Vector3, const GrenadeThrowSettings&, float, float,
                           std::span<Vector3> points) const override {
    if (arcPoints > 0) points[static_cast<std::size_t>(arcPoints - 1)] = landing;
    return arcPoints;
  }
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

  // A 60 × 60 m ground around the origin, its top at height 0, with a
  // navigation surface over the geometry layer.
  void Ground() {
    Box("ground", {0, -0.5f, 0}, {60, 1, 60});
    world.CreateGameObject("nav").AddComponent<Holdout::NavMeshSurface>().layerMask = Layers::Geometry;
  }

  GameObject& Wall(Vector3 position, Vector3 size) { return Box("wall", position, size); }

  // A cover box of `size` standing on the ground at `position`, facing +z,
  // as a trigger on the Cover layer.
  Cover& AddCover(Vector3 position, Vector3 size, const std::string& name = "cover") {
    GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(position);
    go.SetLayer(CoverLayer);
    auto& box = go.AddComponent<Holdout::BoxCollider>();
    box.SetCenter({0, size.y * 0.5f, 0});
    box.SetSize(size);
    box.SetIsTrigger(true);
    return go.AddComponent<Cover>();
  }

  static void Join(Cover& left, Cover& right) {
    left.RightAdjacent = &right;
    right.LeftAdjacent = &left;
  }

  // A search zone of `size` whose bottom face lies on the ground around `position`.
  SearchZone& AddSearchZone(Vector3 position, Vector3 size) {
    GameObject& go = Box("search zone", position + Vector3{0, size.y / 2, 0}, size, ZoneLayer, true);
    return go.AddComponent<SearchZone>();
  }

  // A body 1.8 m tall with a recording motor.
  Actor& AddActor(Vector3 position, const std::string& name = "actor") {
    GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(position);
    go.SetLayer(CharacterLayer);
    auto& capsule = go.AddComponent<Holdout::CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0, 0.9f, 0});
    go.AddComponent<Holdout::Rigidbody>().isKinematic = true;
    go.AddComponent<RecordingMotor>();
    return go.AddComponent<Actor>();
  }

  static RecordingMotor& MotorOf(Actor& actor) { return *actor.GetComponent<RecordingMotor>(); }

  void Place(Actor& actor, Vector3 position) {
    actor.transform().SetPosition(position);
    Holdout::Physics::SyncTransforms(world);
  }

  void Frame() { world.Step(1.0f / 60.0f); }
};

}  // namespace Flintmarch::AI::SearchTest
