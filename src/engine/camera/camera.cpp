/*
 * Converts points between world, viewport and screen space for a perspective camera, builds
 * picking rays, and finds a world's main camera. A world point is rotated into the camera's local
 * frame, then divided by its depth and the frustum's half extents; the way back multiplies by the
 * same numbers, with z carrying the distance along the forward axis throughout. Screen and ray
 * conversions are built on the viewport ones. Enabling and disabling a camera keeps a per-world
 * registry current, and the main-camera query searches it.
 */
#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/scene/world.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Camera, "Camera", [](auto& c) {
  c.Field("fieldOfView", &Camera::fieldOfView);
  c.Field("nearClipPlane", &Camera::nearClipPlane);
  c.Field("farClipPlane", &Camera::farClipPlane);
  c.Field("aspect", &Camera::aspect);
  c.Field("pixelHeight", &Camera::pixelHeight);
})

namespace {

// The enabled cameras of one world, in the order they were enabled, so the
// main-camera query looks at a handful of cameras instead of every object.
class CameraRegistry final : public WorldSystem {
 public:
  explicit CameraRegistry(World&) {}
  void Add(Camera& c) { cameras_.emplace_back(&c); }
  void Remove(Camera& c) {
    // Refs that no longer resolve to a camera are swept out on the same pass.
    std::erase_if(cameras_, [&](const Ref<Camera>& r) { return r.Get() == &c || !r; });
  }
  Camera* FirstTagged(std::string_view tag) const {
    for (const Ref<Camera>& r : cameras_) {
      Camera* c = r.Get();
      // Tag and active state are tested at query time, so retagging a camera needs no new
      // registration.
      if (c && c->isActiveAndEnabled() && c->CompareTag(tag)) return c;
    }
    return nullptr;
  }

 private:
  std::vector<Ref<Camera>> cameras_;
};

// Half extents of the view frustum one unit in front of the camera.
struct Frustum {
  float halfWidth;
  float halfHeight;
};

Frustum UnitFrustum(const Camera& c) {
  // The field of view is the full vertical angle, hence the half: 60 degrees gives tan(30°) ≈
  // 0.577, and at 16:9 a half width of about 1.026.
  const float halfHeight = std::tan(c.fieldOfView * 0.5f * Mathf::Deg2Rad);
  return {halfHeight * c.aspect, halfHeight};
}

}  // namespace

int Camera::pixelWidth() const {
  // Rounding keeps an aspect stored slightly below its exact ratio from losing a pixel; 1080 at
  // 16:9 gives 1920.
  return static_cast<int>(std::lround(static_cast<double>(pixelHeight) * aspect));
}

Camera* Camera::main(const World& world) {
  const auto* registry = world.FindSystem<CameraRegistry>();
  return registry ? registry->FirstTagged("MainCamera") : nullptr;
}

void Camera::OnEnable() { world().System<CameraRegistry>().Add(*this); }

void Camera::OnDisable() { world().System<CameraRegistry>().Remove(*this); }

Vector3 Camera::WorldToViewportPoint(Vector3 worldPoint) const {
  const Transform& t = transform();
  const Vector3 local = Quaternion::Inverse(t.rotation()) * (worldPoint - t.position());
  // A point on the camera's own plane has no projection; keep it finite.
  const float minDepth = 1e-6f;
  // Only the divisor is clamped; the returned z stays exact. Behind the camera the depth is
  // negative, so x and y come out mirrored.
  const float depth = std::fabs(local.z) < minDepth ? std::copysign(minDepth, local.z) : local.z;
  const Frustum f = UnitFrustum(*this);
  return {0.5f + local.x / (2.0f * f.halfWidth * depth), 0.5f + local.y / (2.0f * f.halfHeight * depth), local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewportPoint) const {
  const Frustum f = UnitFrustum(*this);
  const float depth = viewportPoint.z;
  const Vector3 local{(viewportPoint.x - 0.5f) * 2.0f * f.halfWidth * depth,
                      (viewportPoint.y - 0.5f) * 2.0f * f.halfHeight * depth, depth};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight), v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  // At least one pixel, so a zero height cannot divide by zero.
  const float w = static_cast<float>(std::max(1, pixelWidth()));
  const float h = static_cast<float>(std::max(1, pixelHeight));
  return {s.x / w, s.y / h, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 worldPoint) const {
  return ViewportToScreenPoint(WorldToViewportPoint(worldPoint));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screenPoint));
}

Ray Camera::ViewportPointToRay(Vector3 viewportPoint) const {
  // The near plane distance must not be 0: the point would fall on the camera and the ray would
  // have no direction.
  const Vector3 onNear = ViewportToWorldPoint({viewportPoint.x, viewportPoint.y, nearClipPlane});
  return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
  return ViewportPointToRay(ScreenToViewportPoint(screenPoint));
}

}  // namespace Holdout
