/*
 * Throws volleys of pooled daggers at the closest enemy in an endless routine. Start builds the
 * pool before launching the routine, because each throw draws from it. The routine reads the
 * upgrade level and the pause afresh as it goes, so Upgrade takes effect without restarting it. A
 * throw searches the sphere, picks the nearest enemy and hands the dagger to a tween that despawns
 * it on arrival.
 */
#include "gameplay/overlap_sphere_finder.h"

#include <array>
#include <charconv>

#include "core/generic_pool_manager.h"
#include "engine/app/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"
#include "gameplay/enemy_health_custom.h"
#include "gameplay/ninja_dagger.h"

namespace Kestrivane {

using Holdout::Vector3;

HOLDOUT_REGISTER_CLASS(OverlapSphereFinder, "OverlapSphereFinder", [](auto& c) {
  c.Field("ninjaDagger", &OverlapSphereFinder::ninjaDagger);
  c.Field("sphereRadius", &OverlapSphereFinder::sphereRadius);
  c.Field("layerMask", &OverlapSphereFinder::layerMask);
  c.Field("timeBetweenNextAttack", &OverlapSphereFinder::timeBetweenNextAttack);
})

namespace {
constexpr int kDaggersPerLevel = 2;       // dagger pool size per upgrade level
constexpr std::size_t kMaxColliders = 100;
constexpr float kThrowInterval = 1.0f;    // [s] between the daggers of a volley
constexpr float kFlightTime = 1.0f;       // [s] from the throw to the target point
constexpr float kRadiusStep = 0.1f;       // [m] per upgrade after the first
constexpr float kPauseStep = 0.1f;        // [s] per upgrade after the first

// The shortest text that reads back as the same float ("2", "4.5").
std::string FormatDistance(float distance) {
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), distance);
  return std::string(text.data(), result.ptr);
}
}  // namespace

void OverlapSphereFinder::Start() {
  GenericPoolManager<NinjaDagger>::ClearAllPools();
  // A maxUpgradeLevel of 5 gives a pool of 10 daggers.
  GenericPoolManager<NinjaDagger>::CreatePool(ninjaDagger, NinjaDagger::kPoolName, kDaggersPerLevel * maxUpgradeLevel,
                                              true);
  StartRoutine(SpawnOverlappingSpheres());
}

Holdout::Routine OverlapSphereFinder::SpawnOverlappingSpheres() {
  // One volley per round, for as long as the routine runs.
  for (;;) {
    // At level 0 nothing is thrown and the round is only the pause. An upgrade during a volley
    // lengthens that same volley.
    for (int k = 0; k < currentUpgradeLevel; ++k) {
      ThrowAtClosestEnemy();
      co_await Holdout::WaitForSeconds{kThrowInterval};
    }
    // The last dagger is also followed by the throw interval: at level 2 with a pause of 4.9 s,
    // daggers leave at 0 and 1 s and the next volley starts at 6.9 s.
    co_await Holdout::WaitForSeconds{timeBetweenNextAttack};
  }
}

void OverlapSphereFinder::ThrowAtClosestEnemy() {
  const Vector3 origin = transform().position();
  std::array<Holdout::Collider*, kMaxColliders> found{};
  // The fixed array limits one search to 100 colliders, whether or not they belong to enemies.
  const int count = Holdout::Physics::OverlapSphere(world(), origin, sphereRadius, found, layerMask);

  const EnemyHealthCustom* closest = nullptr;
  float closestDistance = 0.0f;
  for (int i = 0; i < count; ++i) {
    const EnemyHealthCustom* enemy = found[static_cast<std::size_t>(i)]->GetComponent<EnemyHealthCustom>();
    if (!enemy) continue;
    const float distance = Vector3::Distance(origin, enemy->transform().position());
    // Distance is measured to the enemy's position, not to its collider's surface. On a tie the
    // one found first stays.
    if (!closest || distance < closestDistance) {
      closest = enemy;
      closestDistance = distance;
    }
  }
  if (!closest) {
    Holdout::Log::Info("No enemies found in the overlap sphere.");
    return;
  }

  Holdout::Log::Info("Closest enemy found at distance: " + FormatDistance(closestDistance));
  NinjaDagger* dagger = GenericPoolManager<NinjaDagger>::Spawn(NinjaDagger::kPoolName, origin,
                                                               Holdout::Quaternion::identity());
  // No dagger from the pool means this throw is skipped; the routine carries on with its usual
  // timing.
  if (!dagger) return;
  // The target is fixed at the time of the throw.
  const Vector3 target = closest->transform().position();
  // The callback runs up to a second later, so it holds a Ref and resolves it then instead of
  // keeping the raw pointer.
  const Holdout::Ref<NinjaDagger> thrown = dagger;
  Holdout::Tweens::Move(dagger->transform(), target, kFlightTime, [thrown] {
    GenericPoolManager<NinjaDagger>::Despawn(thrown.Get(), NinjaDagger::kPoolName);
  });
  // A duration of zero turns the dagger towards its target at once, while the move takes the full
  // flight time.
  Holdout::Tweens::LookAt(dagger->transform(), target, 0.0f);
}

void OverlapSphereFinder::Upgrade() {
  if (currentUpgradeLevel >= maxUpgradeLevel) return;
  // The first upgrade only arms the power-up. From the defaults, the second gives level 2, a
  // radius of 5.1 and a pause of 4.9 s.
  if (currentUpgradeLevel > 0) {
    sphereRadius += kRadiusStep;
    timeBetweenNextAttack -= kPauseStep;
  }
  ++currentUpgradeLevel;
}

}  // namespace Kestrivane
