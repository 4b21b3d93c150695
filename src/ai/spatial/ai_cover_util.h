#pragma once
// Judgements over one cover: where on it an agent would stand, whether that
// spot is taken by somebody else, and whether standing there protects the
// agent against (or hides it from) a threat. Pure: they read the cover's
// geometry and users and the level's geometry, and change nothing but the
// candidate position handed in.
//
// The newcomer is the agent asking; its own registration never counts
// against it.
#include "engine/math/vector.h"

namespace Flintmarch::AI {

class BaseActor;
class Cover;

class AICoverUtil {
 public:
  // [m] a ground position this close to a tall cover's corner uses that corner.
  static constexpr float CornerDistance = 0.4f;
  // [degrees] how far off the cover's forward a threat may stand.
  static constexpr float MaxThreatAngle = 60.0f;
  // [m] threats this close need no line of fire.
  static constexpr float CloseThreatDistance = 2.0f;
  // [m] how far a low-cover position slides per try when taken.
  static constexpr float SlideStep = 0.5f;

  // The direction from `a` to `b` lies within the allowed angle of the
  // cover's forward (three-dimensional; a equal to b gives 90 degrees).
  static bool IsGoodAngle(float maxTallAngle, float maxLowAngle, const Cover& cover, Holdout::Vector3 a,
                          Holdout::Vector3 b, bool isTall);
  // No other user of this cover is registered within `threshold` of `position`.
  static bool IsJustThisCoverPositionFree(const Cover& cover, Holdout::Vector3 position, float threshold,
                                          const BaseActor* newcomer);
  // The same for the cover and for its adjacent covers.
  static bool IsCoverPositionFree(const Cover& cover, Holdout::Vector3 position, float threshold,
                                  const BaseActor* newcomer);
  // Standing at `ground`, the agent can fight a threat standing at `enemyGround`.
  static bool IsValidCoverAgainst(const Cover& cover, Holdout::Vector3 ground, Holdout::Vector3 enemyGround);
  // Standing at `ground`, the cover lies between the agent and a threat at `enemyGround`.
  static bool IsValidCoverFrom(const Cover& cover, Holdout::Vector3 ground, Holdout::Vector3 enemyGround);
  // A usable, free ground position exists on the cover within `maxDistance`
  // of `observer`; on true `position` holds it.
  static bool Consider(const Cover& cover, Holdout::Vector3& position, Holdout::Vector3 observer, float maxDistance,
                       float takenThreshold, const BaseActor* newcomer);
  // The candidate `position` (adjusted in place) is acceptable. `direction`
  // is accepted for callers that pass one and is not used.
  static bool consider(const Cover& cover, Holdout::Vector3& position, int direction, Holdout::Vector3 observer,
                       float maxDistance, float takenThreshold, const BaseActor* newcomer);

 private:
  // consider, with the cover's height already known.
  static bool ConsiderCandidate(const Cover& cover, bool isTall, Holdout::Vector3& position, Holdout::Vector3 observer,
                                float maxDistance, float takenThreshold, const BaseActor* newcomer);
};

}  // namespace Flintmarch::AI
