/*
 * Derives world placement from the chain of parents and converts world values back to local ones.
 * Reads of world position, rotation and scale fill a cache in each transform, and changes drop it
 * for the whole subtree through Moved(). The two rest on one rule: where subtreeInvalid_ is set,
 * it is set on everything below as well. Code that writes the local fields or parent_ directly has
 * to call Moved() afterwards, or later reads return stale values.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Transform, "Transform", nullptr)

// The world values are computed exactly as a walk up the chain of locals
// does, so caching them changes no result.
Vector3 Transform::position() const {
  if (cached_ & kPosition) return worldPosition_;
  Vector3 p = localPosition_;
  // Each parent applies its scale, then its rotation, then its offset: a local x of 1 under an
  // unrotated parent at x 10 with scale 2 gives 10 + 2 * 1 = 12.
  for (const Transform* t = parent_; t; t = t->parent_)
    p = t->localPosition_ + t->localRotation_ * Vector3::Scale(t->localScale_, p);
  worldPosition_ = p;
  Filled(kPosition);
  return p;
}

Quaternion Transform::rotation() const {
  if (cached_ & kRotation) return worldRotation_;
  Quaternion q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  worldRotation_ = q;
  Filled(kRotation);
  return q;
}

Vector3 Transform::lossyScale() const {
  if (cached_ & kScale) return worldScale_;
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(t->localScale_, s);
  worldScale_ = s;
  Filled(kScale);
  return s;
}

void Transform::Filled(CachedPart part) const {
  cached_ |= part;
  // The next Moved() on an ancestor must reach this cache again, so the flag is cleared upwards.
  // The walk may stop at the first clear transform, since everything above it is clear too.
  for (const Transform* t = this; t && t->subtreeInvalid_; t = t->parent_) t->subtreeInvalid_ = false;
}

void Transform::Moved() {
  // Nothing here or below was read since the last change, so there is no cache to drop, and
  // several changes without a read between them count as one move.
  if (subtreeInvalid_) return;
  subtreeInvalid_ = true;
  cached_ = 0;
  ++moves_;
  for (Transform* c : children_) c->Moved();
}

namespace {
// An axis scaled to 0 has no inverse and maps to 0 instead of infinity: (2, 0, 4) becomes (0.5, 0,
// 0.25).
Vector3 SafeInverseScale(Vector3 s) {
  auto inv = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
  return {inv(s.x), inv(s.y), inv(s.z)};
}
}  // namespace

void Transform::SetPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Moved();
}

void Transform::SetRotation(Quaternion q) {
  localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
  Moved();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = local;
  for (const Transform* t = this; t; t = t->parent_)
    p = t->localPosition_ + t->localRotation_ * Vector3::Scale(t->localScale_, p);
  return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Vector3 parentLocal = parent_ ? parent_->InverseTransformPoint(world) : world;
  return Vector3::Scale(SafeInverseScale(localScale_),
                        Quaternion::Inverse(localRotation_) * (parentLocal - localPosition_));
}

void Transform::Translate(Vector3 delta, bool relativeToSelf) {
  SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, bool relativeToSelf) {
  const Quaternion r = Quaternion::Euler(eulerDegrees);
  if (relativeToSelf) {
    localRotation_ = (localRotation_ * r).normalized();
    Moved();
  } else
    SetRotation(r * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angleDegrees) {
  const Quaternion r = Quaternion::AngleAxis(angleDegrees, axis);
  SetPosition(point + r * (position() - point));
  SetRotation(r * rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  const Vector3 dir = worldPoint - position();
  if (dir.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(dir, worldUp));
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return true;
  if (newParent && (newParent == this || newParent->IsChildOf(*this))) return false;
  // Read while the old parent is still linked; after the switch these would be derived from the
  // new one.
  const Vector3 p = position();
  const Quaternion q = rotation();
  const Vector3 s = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  Moved();
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(q);
    // Divides the old world scale by the new parent's, axis by axis: 2 under a parent of 4 becomes
    // a local 0.5.
    localScale_ = parent_ ? Vector3::Scale(s, SafeInverseScale(parent_->lossyScale())) : s;
    Moved();
  }
  world().OnReparented(*this);
  return true;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[static_cast<std::size_t>(index)] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  // Each turn takes one name and goes one level down, so "a/b" finds a, then b among its children.
  // Only the first child of a matching name is followed, and an empty path gives null.
  while (!path.empty() && t) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* c : t->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t == this ? nullptr : t);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

}  // namespace Holdout
