#pragma once
// The dagger power-up, on the player: every volley throws one pooled dagger
// per upgrade level, a second apart, each at the enemy then closest within
// sphereRadius; then it pauses timeBetweenNextAttack and throws again.
#include <cstdint>

#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"
#include "gameplay/power_up.h"

namespace Kestrivane {

class OverlapSphereFinder : public PowerUp {
  HOLDOUT_CLASS(OverlapSphereFinder, PowerUp)
 public:
  // The dagger template; carries NinjaDagger.
  Holdout::Ref<Holdout::GameObject> ninjaDagger;
  float sphereRadius = 5.0f;           // [m] search radius around the power-up
  std::int32_t layerMask = 0;          // layers of the colliders searched
  float timeBetweenNextAttack = 5.0f;  // [s] pause between volleys

  // Rebuilds the dagger pool (two daggers per level) and starts the volleys.
  void Start() override;

  // One volley, the pause, then the next volley in a new routine.
  Holdout::Routine SpawnOverlappingSpheres();

  // The first upgrade arms one dagger per volley; each later one adds a
  // dagger, widens the search by 0.1 and shortens the pause by 0.1 s.
  void Upgrade() override;

 private:
  void ThrowAtClosestEnemy();
};

}  // namespace Kestrivane
