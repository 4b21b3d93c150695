#pragma once
// Small levels built in code for the cover and action tests: a ground slab,
// walls, covers made like the level's (a solid block on the geometry layer
// and, on the cover layer, a trigger volume reaching 0.5 behind it that
// carries the Cover), and actors.
#include <string>

#include "ai/spatial/actor.h"
#include "ai/spatial/base_actor.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/layers.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI::Testing {

inline constexpr float kCoverDepth = 0.8f;
inline constexpr float kCoverReach = 0.5f;

class SpatialScene {
 public:
  Holdout::World world;

  // 60 x 60 m of ground around the origin; the navigation mesh is built from
  // the geometry on first use.
  SpatialScene() {
    Solid("ground", {0, -0.5f, 0}, {60, 1, 60});
    world.CreateGameObject("nav").AddComponent<Holdout::NavMeshSurface>().layerMask = Layers::Geometry;
  }

  Holdout::GameObject& Solid(const std::string& name, Holdout::Vector3 center, Holdout::Vector3 size,
                             float yaw = 0.0f) {
    Holdout::GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(center);
    go.transform().SetRotation(Holdout::Quaternion::Euler(0, yaw, 0));
    go.AddComponent<Holdout::BoxCollider>().SetSize(size);
    return go;
  }

  // A cover of `width` and `height` whose rear face (where its users stand)
  // faces -forward; `at` is the middle of the block on the ground.
  Cover& AddCover(Holdout::Vector3 at, float yaw, float width, float height, bool openLeft = true,
                  bool openRight = true) {
    Solid("block", at + Holdout::Vector3(0, height * 0.5f, 0), {width, height, kCoverDepth}, yaw);
    Holdout::GameObject& volume = world.CreateGameObject("cover");
    volume.SetLayer(Layers::LayerOf(Layers::Cover));
    volume.transform().SetPosition(at);
    volume.transform().SetRotation(Holdout::Quaternion::Euler(0, yaw, 0));
    auto& box = volume.AddComponent<Holdout::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({width, height, kCoverDepth + kCoverReach});
    box.SetCenter({0, height * 0.5f, -kCoverReach * 0.5f});
    Cover& cover = volume.AddComponent<Cover>();
    cover.OpenLeft = openLeft;
    cover.OpenRight = openRight;
    return cover;
  }

  // A character on the character layer, standing at `at`.
  template <class A = Actor>
  A& AddActor(const std::string& name, Holdout::Vector3 at, int side = 0) {
    Holdout::GameObject& go = world.CreateGameObject(name);
    go.SetLayer(Layers::LayerOf(Layers::Character));
    go.transform().SetPosition(at);
    auto& capsule = go.AddComponent<Holdout::CapsuleCollider>();
    capsule.SetHeight(1.8f);
    capsule.SetRadius(0.3f);
    capsule.SetCenter({0, 0.9f, 0});
    A& actor = go.AddComponent<A>();
    actor.Side = side;
    return actor;
  }
};

}  // namespace Flintmarch::AI::Testing
