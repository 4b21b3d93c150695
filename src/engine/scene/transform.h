#pragma once
// Placement in the hierarchy: local position, rotation and scale relative to
// the parent; world placement derived from the chain of parents.
//
// The world placement is computed on first read and kept until this
// transform or one above it changes; every such change also counts up
// moves(), so a system that mirrors the placement (the collision world) can
// tell at a glance whether there is anything to read.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/scene/component.h"

namespace Holdout {

class Transform final : public Component {
  HOLDOUT_CLASS(Transform, Component)
 public:
  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Moved();
  }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    Moved();
  }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Moved();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) {
    localRotation_ = Quaternion::Euler(e);
    Moved();
  }

  Vector3 position() const;
  Quaternion rotation() const;
  // Product of the scales up the hierarchy (rotation ignored, as engines approximate it).
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }

  void Translate(Vector3 delta, bool relativeToSelf = true);
  // Rotates by Euler angles in degrees, about local axes by default.
  void Rotate(Vector3 eulerDegrees, bool relativeToSelf = true);
  void RotateAround(Vector3 point, Vector3 axis, float angleDegrees);
  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());

  Transform* parent() const { return parent_; }
  // Re-parents; by default the world placement is kept. A parent inside this
  // transform's own subtree is refused (it would make a cycle).
  bool SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Direct child by name, or a path "a/b/c" of names.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;
  int GetSiblingIndex() const;

  // Counts the changes of this transform's world placement (its own or a
  // parent's); equal counts mean an unchanged placement.
  std::uint32_t moves() const { return moves_; }

 private:
  friend class World;
  enum CachedPart : std::uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };

  // This placement changed: drops the cached world values of the subtree.
  void Moved();
  // Marks the chain up to the root as holding cached values again.
  void Filled(CachedPart part) const;

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_;
  mutable std::uint8_t cached_ = 0;  // CachedPart bits
  // Set by Moved(), cleared when something below or here fills its cache
  // again: while set, the whole subtree is already invalid.
  mutable bool subtreeInvalid_ = false;
  std::uint32_t moves_ = 0;
};

}  // namespace Holdout
