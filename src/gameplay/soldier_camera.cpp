/*
 * The orbit is held as a pitch, a yaw and a signed distance. Update changes these three from the
 * input axes, and MoveToTarget turns them into targetPos, the point looked at, and destination,
 * the place the camera would take with a clear view. The collision handler then casts rays from
 * targetPos toward five points around destination and leaves a flag and a distance. The next
 * MoveToTarget uses those two to choose between destination and a nearer place on the same line.
 */
#include "gameplay/soldier_camera.h"

#include <cmath>

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "gameplay/soldier_controller.h"

namespace Kestrivane {

using Holdout::Quaternion;
using Holdout::Vector3;

HOLDOUT_REGISTER_CLASS(SoldierCamera, "SoldierCamera", [](auto& c) {
  c.Field("target", &SoldierCamera::target);
  c.Field("position", &SoldierCamera::position);
  c.Field("orbit", &SoldierCamera::orbit);
  c.Field("input", &SoldierCamera::input);
  c.Field("collision", &SoldierCamera::collision);
  c.Method("GetInput", &SoldierCamera::GetInput);
  c.Method("OrbitTarget", &SoldierCamera::OrbitTarget);
  c.Method("ZoomInOnTarget", &SoldierCamera::ZoomInOnTarget);
  c.Method("MoveToTarget", &SoldierCamera::MoveToTarget);
  c.Method("LookAtTarget", &SoldierCamera::LookAtTarget);
})

// --- settings records ---------------------------------------------------------

void SoldierCamera::PositionSettings::applyScale(float scale) {
  // The values are multiplied in place, so a second call would compound: at scale 2 a maxZoom of
  // -9 becomes -18, then -36. Start makes the one call, before the first placement.
  targetPosOffset = targetPosOffset * scale;
  distanceFromTarget *= scale;
  maxZoom *= scale;
  minZoom *= scale;
}

void SoldierCamera::PositionSettings::DescribeFields(Holdout::RecordBuilder<PositionSettings>& b) {
  b.Field("targetPosOffset", &PositionSettings::targetPosOffset)
      .Field("lookSmooth", &PositionSettings::lookSmooth)
      .Field("distanceFromTarget", &PositionSettings::distanceFromTarget)
      .Field("zoomSmooth", &PositionSettings::zoomSmooth)
      .Field("maxZoom", &PositionSettings::maxZoom)
      .Field("minZoom", &PositionSettings::minZoom)
      .Field("smoothFollow", &PositionSettings::smoothFollow)
      .Field("smooth", &PositionSettings::smooth)
      .Field("newDistance", &PositionSettings::newDistance)
      .Field("adjustmentDistance", &PositionSettings::adjustmentDistance);
}

void SoldierCamera::OrbitSettings::DescribeFields(Holdout::RecordBuilder<OrbitSettings>& b) {
  b.Field("xRotation", &OrbitSettings::xRotation)
      .Field("yRotation", &OrbitSettings::yRotation)
      .Field("maxXRotation", &OrbitSettings::maxXRotation)
      .Field("minXRotation", &OrbitSettings::minXRotation)
      .Field("vOrbitSmooth", &OrbitSettings::vOrbitSmooth)
      .Field("hOrbitSmooth", &OrbitSettings::hOrbitSmooth);
}

void SoldierCamera::InputSettings::DescribeFields(Holdout::RecordBuilder<InputSettings>& b) {
  b.Field("ORBIT_HORIZONTAL", &InputSettings::ORBIT_HORIZONTAL)
      .Field("ORBIT_VERTICAL", &InputSettings::ORBIT_VERTICAL)
      .Field("ZOOM", &InputSettings::ZOOM);
}

// --- collision handler ----------------------------------------------------------

void SoldierCamera::CollisionHandler::DescribeFields(Holdout::RecordBuilder<CollisionHandler>& b) {
  // Only the mask is a setting. The flag and both point arrays are results that LateUpdate works
  // out again.
  b.Field("collisionLayer", &CollisionHandler::collisionLayer);
}

void SoldierCamera::CollisionHandler::Initialize(Holdout::World& world, Holdout::Camera* camera) {
  world_ = &world;
  camera_ = camera;
  adjustedCameraClipPoints = {};
  desidedCameraClipPoints = {};
}

void SoldierCamera::CollisionHandler::UpdateCameraClipPoints(Vector3 cameraPosition, Quaternion atRotarion,
                                                             ClipPoints& intoArray) const {
  const Holdout::Camera* cam = camera_.Get();
  if (!cam) return;
  // The field of view divided by 3.41 goes into the tangent as radians. The
  // four corners stay symmetric; only their spread differs from the real
  // near-plane rectangle, and the look of the pull-in has been tuned on it.
  const float z = cam->nearClipPlane;
  // The tangent may be negative: a field of view of 60 gives about 17.6 radians and a tangent near
  // -3.05. The corners then trade places left for right and top for bottom, but they remain the
  // same four points, and the ray tests treat them all alike.
  const float x = z * std::tan(cam->fieldOfView / 3.41f);
  const float y = x / cam->aspect;
  ClipPoints points;
  points[0] = cameraPosition + atRotarion * Vector3(-x, y, z);
  points[1] = cameraPosition + atRotarion * Vector3(x, y, z);
  points[2] = cameraPosition + atRotarion * Vector3(-x, -y, z);
  points[3] = cameraPosition + atRotarion * Vector3(x, -y, z);
  // The fifth point sits one unit behind cameraPosition, along the camera's current forward and
  // not along atRotarion.
  points[4] = cameraPosition - cam->transform().forward();
  intoArray = points;
}

bool SoldierCamera::CollisionHandler::CollisionDetectedAtClipPoints(const ClipPoints& clipPoints,
                                                                    Vector3 fromPosition) const {
  if (!world_) return false;
  for (const Vector3& point : clipPoints) {
    const Vector3 toPoint = point - fromPosition;
    // The ray's length is limited to the point's distance, so geometry behind the camera's place
    // does not count as an obstruction.
    if (Holdout::Physics::Raycast(*world_, fromPosition, toPoint, toPoint.magnitude(), collisionLayer)) return true;
  }
  return false;
}

float SoldierCamera::CollisionHandler::GetAdjustedDistanceWithRayFrom(Vector3 from) const {
  if (!world_) return 0.0f;
  // A negative value marks "no hit yet", which no real distance can be. Hits at 4, 2.5 and 6 leave
  // 2.5.
  float nearest = -1.0f;
  for (const Vector3& point : desidedCameraClipPoints) {
    Holdout::RaycastHit hit;
    if (!Holdout::Physics::Raycast(*world_, from, point - from, hit)) continue;
    if (nearest < 0.0f || hit.distance < nearest) nearest = hit.distance;
  }
  return nearest < 0.0f ? 0.0f : nearest;
}

void SoldierCamera::CollisionHandler::CheckColliding(Vector3 targetPosition) {
  colliding = CollisionDetectedAtClipPoints(desidedCameraClipPoints, targetPosition);
}

// --- camera ---------------------------------------------------------------------

Holdout::GameObject* SoldierCamera::Target() const { return target.Get(); }

void SoldierCamera::Start() {
  Holdout::GameObject* soldier = Target();
  const SoldierController* controller = soldier ? soldier->GetComponent<SoldierController>() : nullptr;
  if (!controller) {
    // The orbit's scale and centre come from the soldier; without one the
    // camera stays where it is.
    Holdout::Log::Error("SoldierCamera on '" + GetName() + "' has no target with a SoldierController");
    SetEnabled(false);
    return;
  }
  Holdout::Cursor& cursor = world().System<Holdout::Input>().cursor();
  cursor.visible = false;
  cursor.lockState = Holdout::CursorLockMode::Locked;

  // Scaling has to come before MoveToTarget, or the camera would first be placed with unscaled
  // values. For a soldier of scale 2 the default offset of 15 becomes 30 and the distance of -2
  // becomes -4.
  position.applyScale(controller->Scale());
  // This also fills destination, which the desired clip points below are laid around.
  MoveToTarget();
  collision.Initialize(world(), Holdout::Camera::main(world()));
  collision.UpdateCameraClipPoints(transform().position(), transform().rotation(), collision.adjustedCameraClipPoints);
  collision.UpdateCameraClipPoints(destination, transform().rotation(), collision.desidedCameraClipPoints);
}

void SoldierCamera::Update() {
  if (!Target()) return;
  GetInput();
  OrbitTarget();
  ZoomInOnTarget();
}

// The order matters: MoveToTarget sets targetPos and destination, which all the later steps read,
// and LookAtTarget settles the rotation that both sets of clip points are turned by.
void SoldierCamera::LateUpdate() {
  if (!Target()) return;
  MoveToTarget();
  LookAtTarget();
  collision.UpdateCameraClipPoints(transform().position(), transform().rotation(), collision.adjustedCameraClipPoints);
  collision.UpdateCameraClipPoints(destination, transform().rotation(), collision.desidedCameraClipPoints);
  // The test uses the desired points, not the actual ones. A camera already pulled in has a clear
  // view, so testing from its own place would release it while the obstacle still stands.
  collision.colliding = collision.CollisionDetectedAtClipPoints(collision.desidedCameraClipPoints, targetPos);
  // Measured every time, obstructed or not; MoveToTarget reads it only while colliding is set.
  position.adjustmentDistance = collision.GetAdjustedDistanceWithRayFrom(targetPos);
}

// Stores the axes for OrbitTarget and ZoomInOnTarget, so it has to run before them or they would
// work with the previous frame's input.
void SoldierCamera::GetInput() {
  Holdout::Input& in = world().System<Holdout::Input>();
  vOrbitInput = in.GetAxisRaw(input.ORBIT_VERTICAL);
  hOrbitInput = in.GetAxisRaw(input.ORBIT_HORIZONTAL);
  zoomInput = in.GetAxisRaw(input.ZOOM);
}

void SoldierCamera::OrbitTarget() {
  const float t = world().time().deltaTime;
  // The fixed 2 doubles the rate factor: an axis value of 1 with a factor of 150 turns 5 degrees
  // in a frame of 1/60 s. Pitch is clamped afterwards, while yaw may grow freely because Euler
  // angles repeat every 360 degrees.
  orbit.xRotation += t * 2.0f * (vOrbitInput * orbit.vOrbitSmooth);
  orbit.yRotation += t * 2.0f * (hOrbitInput * orbit.hOrbitSmooth);
  if (orbit.xRotation > orbit.maxXRotation) orbit.xRotation = orbit.maxXRotation;
  if (orbit.xRotation < orbit.minXRotation) orbit.xRotation = orbit.minXRotation;

  // The soldier never pitches, whatever else turned it.
  if (Holdout::GameObject* soldier = Target()) {
    Holdout::Transform& body = soldier->transform();
    const Vector3 e = body.eulerAngles();
    body.SetRotation(Quaternion::Euler(0.0f, e.y, e.z));
  }
}

void SoldierCamera::ZoomInOnTarget() {
  const float t = world().time().deltaTime;
  // Distances are normally negative, so a positive zoom input brings the camera nearer: 0.1 on the
  // axis at a rate of 1000 over 0.02 s moves -12 to -10.
  position.distanceFromTarget += zoomInput * position.zoomSmooth * t;
  // The clamp runs even without input. With the default settings at scale 1, the starting distance
  // of -2 becomes -9 on the first update.
  if (position.distanceFromTarget > position.maxZoom) position.distanceFromTarget = position.maxZoom;
  if (position.distanceFromTarget < position.minZoom) position.distanceFromTarget = position.minZoom;
}

void SoldierCamera::MoveToTarget() {
  Holdout::GameObject* soldier = Target();
  if (!soldier) return;
  targetPos = soldier->transform().position() + position.targetPosOffset;
  const Quaternion r = Quaternion::Euler(orbit.xRotation, orbit.yRotation, 0.0f);
  // With pitch 0 and yaw -180 the turned vector is (0, 0, 1), and a distance of -9 puts the camera
  // 9 units from targetPos toward negative z.
  destination = targetPos + (r * Vector3(0.0f, 0.0f, -1.0f)) * position.distanceFromTarget;
  Vector3 goal = destination;
  if (collision.colliding) {
    // The ray distance is positive where distanceFromTarget is negative, so the opposite axis is
    // used to stay on the same side: in the same pose, a distance of 4 gives 4 units toward
    // negative z.
    adjustedDestination = targetPos + (r * Vector3(0.0f, 0.0f, 1.0f)) * position.adjustmentDistance;
    goal = adjustedDestination;
  }
  if (position.smoothFollow) {
    // camVel carries the damping speed from one call to the next and must keep its value between
    // frames. Infinity means the follow has no speed limit.
    transform().SetPosition(Vector3::SmoothDamp(transform().position(), goal, camVel, position.smooth,
                                                Holdout::Mathf::Infinity, world().time().deltaTime));
  } else {
    transform().SetPosition(goal);
  }
}

void SoldierCamera::LookAtTarget() {
  const Vector3 toTarget = targetPos - transform().position();
  // Standing on the look-at point there is no direction to turn to.
  if (toTarget.sqrMagnitude() <= 0.0f) return;
  const Quaternion q = Quaternion::LookRotation(toTarget);
  // At the default rate of 100, a frame of 1/60 s gives about 1.67 and the camera turns fully at
  // once; a frame of 0.005 s gives 0.5 and it turns halfway.
  const float blend = position.lookSmooth * world().time().deltaTime;
  transform().SetRotation(blend >= 1.0f ? q : Quaternion::Lerp(transform().rotation(), q, blend));
}

}  // namespace Kestrivane
