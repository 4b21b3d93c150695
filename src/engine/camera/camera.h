#pragma once
// A perspective camera: its projection settings and the conversions between
// world, viewport (0..1, origin bottom left) and screen (pixels) points that
// game code asks of it. Nothing is drawn; the settings are what view tests
// and gameplay read.
#include "engine/camera/ray.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace Holdout {

class World;

class Camera : public Behaviour {
  HOLDOUT_CLASS(Camera, Behaviour)
 public:
  float fieldOfView = 60.0f;            // vertical, degrees
  float nearClipPlane = 0.3f;           // world units in front of the camera
  float farClipPlane = 1000.0f;         // world units in front of the camera
  float aspect = 16.0f / 9.0f;          // width / height
  int pixelHeight = 1080;               // screen height in pixels

  // Screen width in pixels, from the height and the aspect ratio.
  int pixelWidth() const;

  // The first enabled camera on an active object tagged "MainCamera", in the
  // order the cameras were enabled; null when there is none.
  static Camera* main(const World& world);

  // x, y in 0..1 from the bottom left, z the distance in front of the camera
  // along its forward axis (negative behind it).
  Vector3 WorldToViewportPoint(Vector3 worldPoint) const;
  Vector3 ViewportToWorldPoint(Vector3 viewportPoint) const;
  // The same with x, y in pixels.
  Vector3 WorldToScreenPoint(Vector3 worldPoint) const;
  Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
  Vector3 ScreenToViewportPoint(Vector3 screenPoint) const;
  Vector3 ViewportToScreenPoint(Vector3 viewportPoint) const;
  // From the near plane through the point (z ignored), away from the camera.
  Ray ViewportPointToRay(Vector3 viewportPoint) const;
  Ray ScreenPointToRay(Vector3 screenPoint) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Holdout
