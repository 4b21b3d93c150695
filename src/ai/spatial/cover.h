#pragma once
// A cover: a box (its object's box collider) that characters crouch or stand
// behind. The object's forward points from the side where a user stands
// toward the threat; its rear face is the face on the user's side.
#include <span>
#include <vector>

#include "engine/math/vector.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/component.h"

namespace Flintmarch::AI {

class BaseActor;

// One registered user of a cover. A destroyed user's Actor reads null.
struct CoverUser {
  Holdout::Ref<BaseActor> Actor;
  Holdout::Vector3 Position;  // where the user registered
};

class Cover : public Holdout::Behaviour {
  HOLDOUT_CLASS(Cover, Holdout::Behaviour)
 public:
  // [m] a cover taller than this hides a standing character.
  static constexpr float TallThreshold = 1.2f;

  // The left or right corner may be used to peek or step out.
  bool OpenLeft = false;
  bool OpenRight = false;
  // The neighbouring covers that continue this one, or none.
  Holdout::Ref<Cover> LeftAdjacent;
  Holdout::Ref<Cover> RightAdjacent;

  void Awake() override;

  Holdout::Vector3 Forward() const;
  Holdout::Vector3 Right() const;
  Holdout::Vector3 Left() const { return -Right(); }
  // [degrees] the object's rotation about the vertical axis.
  float Angle() const;
  // Lowest height of the cover's bounds.
  float Bottom() const;
  // Height of the bounds above TallThreshold.
  bool IsTall() const;

  // The point nearest to `point` (judged in the horizontal plane) on the line
  // along the rear face, kept `sideRadius` in from each end, at the height of
  // `point`, then moved `frontRadius` against Forward.
  Holdout::Vector3 ClosestPointTo(Holdout::Vector3 point, float sideRadius, float frontRadius) const;
  // The left (right) end of the rear-face line, moved `offset` outward, at `height`.
  Holdout::Vector3 LeftCorner(float height, float offset = 0.0f) const;
  Holdout::Vector3 RightCorner(float height, float offset = 0.0f) const;
  // The observer stands behind the cover: the direction from it to the
  // nearest rear-face point lies within the cover's forward cone (0.95 of a
  // unit dot product, 0.85 for an observer already using the cover).
  bool IsInFront(Holdout::Vector3 observer, bool isOld = false) const;
  // With d = Angle − angle wrapped to (−180, 180]: margin ≤ d ≤ 180 − margin.
  bool IsLeft(float angle, float margin) const;
  // With the same d: margin − 180 ≤ d ≤ −margin.
  bool IsRight(float angle, float margin) const;

  std::span<const CoverUser> Users() const { return users_; }
  // Stores or replaces the record of `actor`.
  void RegisterUser(BaseActor& actor, Holdout::Vector3 position);
  // Removes the record of `actor`, if any.
  void UnregisterUser(const BaseActor& actor);

 private:
  struct Face {
    Holdout::Vector3 left, right;  // ends of the rear-face line, world space
  };
  Face RearFace() const;
  void CacheCorners() const;

  Holdout::Ref<Holdout::BoxCollider> box_;
  std::vector<CoverUser> users_;
  mutable bool hasCorners_ = false;
  mutable Face corners_;
};

}  // namespace Flintmarch::AI
