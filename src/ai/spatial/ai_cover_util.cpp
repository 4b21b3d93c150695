#include "ai/spatial/ai_cover_util.h"

#include <algorithm>
#include <cmath>

#include "ai/spatial/ai_util.h"
#include "ai/spatial/base_actor.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/util.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

constexpr float kRadToDeg = 57.29578f;
// [m] height of the firing point above the ground position, and of the aim
// point above the threat's ground.
constexpr float kFiringHeight = 1.8f;
constexpr float kThreatAimHeight = 2.0f;
// [m] how far past a tall cover's corner the agent leans out to fire.
constexpr float kLeanOut = 0.5f;
// [m] tall-cover corner positions sit this far inside the cover's ends.
constexpr float kCornerInset = 0.3f;
// [m] low-cover positions keep this far from either end.
constexpr float kLowSideRadius = 0.3f;
constexpr float kObstructionThreshold = 0.4f;
// [m] how far behind the rear face a slid position is judged from.
constexpr float kFaceProbe = 0.1f;

Vector3 Normalised(Vector3 v) {
  const float m = v.magnitude();
  return m > 0.00001f ? v / m : Vector3::zero();
}

bool IsOnFace(const Cover& cover, Vector3 point) {
  // A point on the rear face is not "in front" of the face itself; judge it
  // from a step behind, where a point past the cover's end sees the face at
  // a slant (more than 0.03 past the end fails).
  return cover.IsInFront(point - cover.Forward() * kFaceProbe, false);
}

}  // namespace

bool AICoverUtil::IsGoodAngle(float maxTallAngle, float maxLowAngle, const Cover& cover, Vector3 a, Vector3 b,
                              bool isTall) {
  const Vector3 d = Normalised(b - a);
  const float dot = std::clamp(Vector3::Dot(d, cover.Forward()), -1.0f, 1.0f);
  const float angle = Util::WrapAngle(std::acos(dot) * kRadToDeg);
  return angle <= (isTall ? maxTallAngle : maxLowAngle);
}

bool AICoverUtil::IsJustThisCoverPositionFree(const Cover& cover, Vector3 position, float threshold,
                                              const BaseActor* newcomer) {
  for (const CoverUser& user : cover.Users()) {
    if (newcomer && user.Actor == newcomer) continue;
    if (Vector3::Distance(user.Position, position) <= threshold) return false;
  }
  return true;
}

bool AICoverUtil::IsCoverPositionFree(const Cover& cover, Vector3 position, float threshold,
                                      const BaseActor* newcomer) {
  if (!IsJustThisCoverPositionFree(cover, position, threshold, newcomer)) return false;
  if (const Cover* left = cover.LeftAdjacent.Get())
    if (!IsJustThisCoverPositionFree(*left, position, threshold, newcomer)) return false;
  if (const Cover* right = cover.RightAdjacent.Get())
    if (!IsJustThisCoverPositionFree(*right, position, threshold, newcomer)) return false;
  return true;
}

bool AICoverUtil::IsValidCoverAgainst(const Cover& cover, Vector3 ground, Vector3 enemyGround) {
  const bool tall = cover.IsTall();
  float side = 0.0f;
  if (tall) {
    // From a tall cover the agent can only fight round a corner, on the threat's side.
    const float angle = Util::HorizontalAngle(enemyGround - ground);
    if (Vector3::Distance(ground, cover.LeftCorner(0.0f, 0.0f)) < CornerDistance) {
      if (!cover.IsLeft(angle, 0.0f)) return false;
      side = -1.0f;
    } else if (Vector3::Distance(ground, cover.RightCorner(0.0f, 0.0f)) < CornerDistance &&
               cover.IsRight(angle, 0.0f)) {
      side = 1.0f;
    } else {
      return false;
    }
  }
  if (!IsGoodAngle(MaxThreatAngle, MaxThreatAngle, cover, ground, enemyGround, tall)) return false;
  if (Vector3::Distance(enemyGround, ground) <= CloseThreatDistance) return true;

  Vector3 firingPoint = ground + Vector3::up() * kFiringHeight;
  if (tall) firingPoint += cover.Right() * (side * kLeanOut);
  return !AIUtil::Of(cover.world())
              .IsObstructed(firingPoint, enemyGround + Vector3::up() * kThreatAimHeight, kObstructionThreshold);
}

bool AICoverUtil::IsValidCoverFrom(const Cover& cover, Vector3 ground, Vector3 enemyGround) {
  return IsGoodAngle(MaxThreatAngle, MaxThreatAngle, cover, ground, enemyGround, cover.IsTall());
}

bool AICoverUtil::Consider(const Cover& cover, Vector3& position, Vector3 observer, float maxDistance,
                           float takenThreshold, const BaseActor* newcomer) {
  // The cover's height is read from its bounds once for the whole judgement.
  const bool tall = cover.IsTall();
  if (!tall) {
    position = cover.ClosestPointTo(observer, kLowSideRadius, 0.0f);
    return ConsiderCandidate(cover, tall, position, observer, maxDistance, takenThreshold, newcomer);
  }

  // A tall cover is used from its corners only.
  Vector3 left = cover.LeftCorner(cover.Bottom(), -kCornerInset);
  Vector3 right = cover.RightCorner(cover.Bottom(), -kCornerInset);
  const bool leftOk =
      cover.OpenLeft && ConsiderCandidate(cover, tall, left, observer, maxDistance, takenThreshold, newcomer);
  const bool rightOk =
      cover.OpenRight && ConsiderCandidate(cover, tall, right, observer, maxDistance, takenThreshold, newcomer);
  if (leftOk && rightOk)
    position = Vector3::Distance(left, observer) < Vector3::Distance(right, observer) ? left : right;
  else if (leftOk)
    position = left;
  else if (rightOk)
    position = right;
  return leftOk || rightOk;
}

bool AICoverUtil::consider(const Cover& cover, Vector3& position, int /*direction*/, Vector3 observer,
                           float maxDistance, float takenThreshold, const BaseActor* newcomer) {
  return ConsiderCandidate(cover, cover.IsTall(), position, observer, maxDistance, takenThreshold, newcomer);
}

bool AICoverUtil::ConsiderCandidate(const Cover& cover, bool isTall, Vector3& position, Vector3 observer,
                                    float maxDistance, float takenThreshold, const BaseActor* newcomer) {
  if (std::isnan(position.x) || std::isnan(position.z)) return false;
  if (Vector3::Distance(position, observer) > maxDistance) return false;
  if (isTall) return IsCoverPositionFree(cover, position, takenThreshold, newcomer);
  if (IsCoverPositionFree(cover, position, takenThreshold, newcomer)) return true;

  // Slide away from the side the observer comes from until a free spot is
  // found or the slide runs off the cover's end.
  const Vector3 slide =
      Vector3::Dot(Normalised(position - observer), cover.Right()) > 0.0f ? cover.Right() : cover.Left();
  do {
    const Vector3 next = position + slide * SlideStep;
    if (!IsOnFace(cover, next)) return false;
    position = next;
  } while (!IsCoverPositionFree(cover, position, takenThreshold, newcomer));
  return true;
}

}  // namespace Flintmarch::AI
