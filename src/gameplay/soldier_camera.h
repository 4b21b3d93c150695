#pragma once
// The orbit camera of the player soldier: the look axes turn the orbit, the
// zoom axis changes its distance, and when level geometry comes between the
// look-at point and the camera the camera pulls in toward the soldier. The
// soldier takes its heading from this camera's yaw.
//
// The ordinary per-frame step reads input and moves the orbit; the late step
// places the camera and tests for obstruction. The obstruction found in one
// late step decides where the camera goes in the next one.
#include <array>
#include <cstdint>
#include <string>

#include "engine/camera/camera.h"
#include "engine/math/quaternion.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace Holdout {
class World;
}

namespace Kestrivane {

class SoldierController;

class SoldierCamera : public Holdout::Behaviour {
  HOLDOUT_CLASS(SoldierCamera, Holdout::Behaviour)
 public:
  struct PositionSettings {
    Holdout::Vector3 targetPosOffset{0.0f, 15.0f, 0.0f};  // [m] world offset of the look-at point (not rotated)
    float lookSmooth = 100.0f;         // [1/s] rotation blend rate toward the look-at point
    float distanceFromTarget = -2.0f;  // [m] signed orbit distance; negative: behind the orbit's forward
    float zoomSmooth = 1000.0f;        // [m per axis unit per s]
    float maxZoom = -9.0f;             // [m] upper clamp of distanceFromTarget (nearest)
    float minZoom = -20.0f;            // [m] lower clamp (farthest)
    bool smoothFollow = true;          // damped follow instead of snapping
    float smooth = 0.05f;              // [s] damping time
    float newDistance = -2.0f;         // kept for scene files; not read
    float adjustmentDistance = -2.0f;  // [m] pulled-in distance found by the obstruction test

    // Scales the offset and the three distances; the rates stay as they are.
    void applyScale(float scale);
    static void DescribeFields(Holdout::RecordBuilder<PositionSettings>& b);
  };

  struct OrbitSettings {
    float xRotation = -20.0f;     // [deg] orbit pitch; negative raises the camera
    float yRotation = -180.0f;    // [deg] orbit yaw, never wrapped
    float maxXRotation = 60.0f;   // [deg]
    float minXRotation = -60.0f;  // [deg]
    float vOrbitSmooth = 150.0f;  // pitch rate factor
    float hOrbitSmooth = 150.0f;  // yaw rate factor

    static void DescribeFields(Holdout::RecordBuilder<OrbitSettings>& b);
  };

  // Names of the input axes, read raw.
  struct InputSettings {
    std::string ORBIT_HORIZONTAL = "Mouse X";
    std::string ORBIT_VERTICAL = "Mouse Y";
    std::string ZOOM = "Mouse ScrollWheel";

    static void DescribeFields(Holdout::RecordBuilder<InputSettings>& b);
  };

  // The camera's near-plane corner points and the ray tests against the level.
  class CollisionHandler {
   public:
    using ClipPoints = std::array<Holdout::Vector3, 5>;

    std::int32_t collisionLayer = 0;  // layer mask of the geometry that blocks the view
    bool colliding = false;
    ClipPoints adjustedCameraClipPoints{};  // around the camera's actual position
    ClipPoints desidedCameraClipPoints{};   // around the desired position

    // Stores the camera (null: the clip points are never updated) and the
    // world whose level the rays test, and starts both arrays at zero points.
    void Initialize(Holdout::World& world, Holdout::Camera* camera);
    // Lays out the five clip points for a camera at cameraPosition turned by
    // atRotarion; nothing without a camera.
    void UpdateCameraClipPoints(Holdout::Vector3 cameraPosition, Holdout::Quaternion atRotarion,
                                ClipPoints& intoArray) const;
    // A ray from fromPosition to each point in turn, as far as the point, on
    // collisionLayer: true at the first hit.
    bool CollisionDetectedAtClipPoints(const ClipPoints& clipPoints, Holdout::Vector3 fromPosition) const;
    // The nearest hit of unbounded rays from `from` toward each desired clip
    // point, on the default ray layers; 0 when none hits.
    float GetAdjustedDistanceWithRayFrom(Holdout::Vector3 from) const;
    void CheckColliding(Holdout::Vector3 targetPosition);

    static void DescribeFields(Holdout::RecordBuilder<CollisionHandler>& b);

   private:
    Holdout::World* world_ = nullptr;
    Holdout::Ref<Holdout::Camera> camera_;
  };

  Holdout::Ref<Holdout::GameObject> target;  // the soldier's root; carries a SoldierController
  PositionSettings position;
  OrbitSettings orbit;
  InputSettings input;
  CollisionHandler collision;

  Holdout::Vector3 targetPos;
  Holdout::Vector3 destination;
  Holdout::Vector3 adjustedDestination;
  Holdout::Vector3 camVel;

  float vOrbitInput = 0.0f;
  float hOrbitInput = 0.0f;
  float zoomInput = 0.0f;
  float hOrbitSnapInput = 0.0f;  // kept for scene files; not read

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void GetInput();
  void OrbitTarget();
  void ZoomInOnTarget();
  void MoveToTarget();
  void LookAtTarget();

 private:
  // The target's object while it is usable as an orbit centre.
  Holdout::GameObject* Target() const;
};

}  // namespace Kestrivane
