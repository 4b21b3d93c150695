/*
 * Builds the objects that physics tests place in a world and records the callbacks they receive.
 * The builders name an object, set its position and layer, add a configured collider and return a
 * reference to an object the world created, so the reference must not outlive it. Without a
 * Rigidbody the result acts as a fixed level collider; Body adds one to make it a mover. A test
 * adds ContactRecorder to the object whose callbacks it wants to read.
 */
#pragma once
// Small builders for collision layouts used by the physics tests.
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"

namespace Holdout::PhysicsLayout {

// The size is the full extent: height 1 centred at y -0.5 covers -1 to 0.
inline GameObject& Box(World& world, const std::string& name, Vector3 position, Vector3 size, int layer = 0,
                       bool trigger = false) {
  GameObject& go = world.CreateGameObject(name);
  go.transform().SetPosition(position);
  go.SetLayer(layer);
  auto& box = go.AddComponent<BoxCollider>();
  box.SetSize(size);
  box.SetIsTrigger(trigger);
  return go;
}

inline GameObject& Sphere(World& world, const std::string& name, Vector3 position, float radius, int layer = 0,
                          bool trigger = false) {
  GameObject& go = world.CreateGameObject(name);
  go.transform().SetPosition(position);
  go.SetLayer(layer);
  auto& sphere = go.AddComponent<SphereCollider>();
  sphere.SetRadius(radius);
  sphere.SetIsTrigger(trigger);
  return go;
}

// A moving body: a sphere with a Rigidbody, as pickups' visitors and enemies are.
inline GameObject& Body(World& world, const std::string& name, Vector3 position, float radius = 0.5f) {
  GameObject& go = Sphere(world, name, position, radius);
  // Kinematic, so gravity and contacts do not push it and a test places it through its transform.
  go.AddComponent<Rigidbody>().isKinematic = true;
  return go;
}

// Records every physics callback as "Kind other".
class ContactRecorder : public Behaviour {
  HOLDOUT_CLASS(ContactRecorder, Behaviour)
 public:
  std::vector<std::string> log;
  void OnTriggerEnter(Collider& other) override { log.push_back("TriggerEnter " + other.gameObject().name()); }
  void OnTriggerExit(Collider& other) override { log.push_back("TriggerExit " + other.gameObject().name()); }
  void OnCollisionEnter(Collider& other) override { log.push_back("CollisionEnter " + other.gameObject().name()); }
  void OnCollisionStay(Collider& other) override { log.push_back("CollisionStay " + other.gameObject().name()); }
  void OnCollisionExit(Collider& other) override { log.push_back("CollisionExit " + other.gameObject().name()); }
  // Swapping with an empty vector hands over the events since the last call and leaves the log
  // empty, so successive checks do not see each other's events.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
};

}  // namespace Holdout::PhysicsLayout
