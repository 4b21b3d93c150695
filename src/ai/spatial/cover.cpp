/*
 * Describes a cover as the rear face of its box, the side opposite its forward direction, and
 * answers where a body can stand along it and which way an observer is turned relative to it.
 * RearFace supplies the two ends in world space; ClosestPointTo recomputes them on each call,
 * while the corner methods use a cached pair. The cover also keeps a list of users with their
 * positions, which actors update through RegisterUser and UnregisterUser.
 */
#include "ai/spatial/cover.h"

#include <algorithm>

#include "ai/spatial/base_actor.h"
#include "ai/spatial/util.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

HOLDOUT_REGISTER_CLASS(Cover, "Cover", [](auto& c) {
  c.Field("OpenLeft", &Cover::OpenLeft);
  c.Field("OpenRight", &Cover::OpenRight);
  c.Field("LeftAdjacent", &Cover::LeftAdjacent);
  c.Field("RightAdjacent", &Cover::RightAdjacent);
})

void Cover::Awake() { box_ = GetComponent<Holdout::BoxCollider>(); }

Vector3 Cover::Forward() const { return transform().forward(); }

Vector3 Cover::Right() const { return transform().right(); }

float Cover::Angle() const { return transform().eulerAngles().y; }

float Cover::Bottom() const {
  // Before Awake has filled box_, the component is looked up directly. Without a box the
  // transform's own height serves.
  const Holdout::BoxCollider* box = box_ ? box_.Get() : GetComponent<Holdout::BoxCollider>();
  return box ? box->bounds().min().y : transform().position().y;
}

// Uses the world-space height, so scale counts; a cover without a box is never tall.
bool Cover::IsTall() const {
  const Holdout::BoxCollider* box = box_ ? box_.Get() : GetComponent<Holdout::BoxCollider>();
  return box && box->bounds().size().y > TallThreshold;
}

Cover::Face Cover::RearFace() const {
  const Holdout::BoxCollider* box = box_ ? box_.Get() : GetComponent<Holdout::BoxCollider>();
  const Holdout::Transform& t = transform();
  if (!box) return {t.position(), t.position()};
  const Vector3 c = box->center();
  const Vector3 half = box->size() * 0.5f;
  // The ends are built in local space and then transformed: a centred box of size (2, 1, 0.4)
  // gives (-1, 0, -0.2) and (1, 0, -0.2) before rotation and scale.
  return {t.TransformPoint({c.x - half.x, c.y, c.z - half.z}), t.TransformPoint({c.x + half.x, c.y, c.z - half.z})};
}

// The first corner request fixes both ends for later ones.
void Cover::CacheCorners() const {
  if (hasCorners_) return;
  corners_ = RearFace();
  hasCorners_ = true;
}

// A 4 m face with a side radius of 0.5 leaves the middle 3 m. The result takes its height from
// `point` and is moved back from the face by frontRadius.
Vector3 Cover::ClosestPointTo(Vector3 point, float sideRadius, float frontRadius) const {
  const Face face = RearFace();
  Vector3 along = face.right - face.left;
  along.y = 0.0f;
  const float length = along.magnitude();
  Vector3 a = face.left, b = face.right;
  if (length > 0.0f) {
    // A cover narrower than both margins leaves only its middle.
    const float inset = std::min(std::max(sideRadius, 0.0f), length * 0.5f);
    const Vector3 unit = along / length;
    a = face.left + unit * inset;
    b = face.right - unit * inset;
  }
  Vector3 closest = Util::FindClosestToPath(a, b, point);
  closest.y = point.y;
  return closest - Forward() * frontRadius;
}

Vector3 Cover::LeftCorner(float height, float offset) const {
  CacheCorners();
  Vector3 p = corners_.left + Left() * offset;
  p.y = height;
  return p;
}

Vector3 Cover::RightCorner(float height, float offset) const {
  CacheCorners();
  Vector3 p = corners_.right + Right() * offset;
  p.y = height;
  return p;
}

// True when the direction from observer to cover nearly matches the cover's forward, so the
// observer is behind its rear face. `isOld` widens the tolerance from about 18 to 32 degrees,
// which keeps a borderline cover from flickering. An observer exactly on the face gets false.
bool Cover::IsInFront(Vector3 observer, bool isOld) const {
  const Vector3 toCover = ClosestPointTo(observer, 0.0f, 0.0f) - observer;
  if (toCover.sqrMagnitude() <= 0.0f) return false;
  return Vector3::Dot(toCover.normalized(), Forward()) >= (isOld ? 0.85f : 0.95f);
}

// With the cover at 90 degrees and a margin of 30, angle 0 gives d = 90 and is left, while angle
// 80 gives 10 and is neither left nor right.
bool Cover::IsLeft(float angle, float margin) const {
  const float d = Util::WrapAngle(Angle() - angle);
  return margin <= d && d <= 180.0f - margin;
}

// Mirror of IsLeft: for the same cover and margin, angle 180 gives d = -90, within -150 to -30.
bool Cover::IsRight(float angle, float margin) const {
  const float d = Util::WrapAngle(Angle() - angle);
  return margin - 180.0f <= d && d <= -margin;
}

// Each actor has one entry, so repeated calls just move its position.
void Cover::RegisterUser(BaseActor& actor, Vector3 position) {
  const Holdout::Ref<BaseActor> ref(&actor);
  for (CoverUser& user : users_)
    if (user.Actor == ref) {
      user.Position = position;
      return;
    }
  users_.push_back({ref, position});
}

// Does nothing for an actor that is not listed.
void Cover::UnregisterUser(const BaseActor& actor) {
  std::erase_if(users_, [&](const CoverUser& user) { return user.Actor == &actor; });
}

}  // namespace Flintmarch::AI
