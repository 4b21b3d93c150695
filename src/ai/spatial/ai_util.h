#pragma once
// The AI's spatial queries of one world: actors in a sphere, team filters,
// sight and obstruction, and navigation helpers. Results go into fixed buffers
// made once per world; the next query overwrites them, so copy what you need
// before asking again. No query allocates.
#include <array>
#include <memory>

#include "ai/model/value.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/world.h"

namespace Holdout {
class Collider;
}

namespace Flintmarch::AI {

class BaseActor;
class Actor;

class AIUtil final : public Holdout::WorldSystem {
 public:
  static constexpr int MaxActors = 128;
  static constexpr int MaxColliders = 512;
  static constexpr int MaxCorners = 128;
  // [m] how far GetClosestStandablePosition looks for the navigation mesh.
  static constexpr float StandableDistance = 3.0f;

  explicit AIUtil(Holdout::World& world) : world_(world) {}
  static AIUtil& Of(Holdout::World& world) { return world.System<AIUtil>(); }

  // The actors of the last FindActors query (the first `count` entries).
  std::array<BaseActor*, MaxActors> Actors{};

  // Live actors whose collision volumes touch the sphere, `ignore` excluded.
  int FindActors(Holdout::Vector3 position, float radius, const BaseActor* ignore = nullptr);
  int FindActors(Holdout::Vector3 position, float radius, bool ignoreDead, const BaseActor* ignore);
  int FindActorsIncludingDead(Holdout::Vector3 position, float radius, const BaseActor* ignore = nullptr);

  // False when either is null; All → true, Friendly → same Side, Enemy →
  // different Side, any other value → false.
  static bool CompareTeams(const BaseActor* self, const BaseActor* other, ActorTeam team);

  // `target` lies within `maxDistance` of the actor's eye, inside its
  // horizontal field of view [degrees], and either closer (horizontally)
  // than `obstacleObstructionDistance` or not obstructed.
  static bool IsInSight(const Actor& actor, Holdout::Vector3 target, float maxDistance, float fieldOfView,
                        float obstacleObstructionDistance);
  // Level geometry stops a ray from `origin` at least `threshold` short of `target`.
  bool IsObstructed(Holdout::Vector3 origin, Holdout::Vector3 target, float threshold);

  // Moves `position` to the nearest point of the navigation mesh within 3.
  bool GetClosestStandablePosition(Holdout::Vector3& position);
  // A navigation path between the ends snapped onto the mesh (an end that
  // cannot be snapped stays as it is); the caller reads the path's status.
  void Path(Holdout::NavMeshPath& path, Holdout::Vector3 source, Holdout::Vector3 target);
  // The same, creating the path object when there is none.
  void Path(std::unique_ptr<Holdout::NavMeshPath>& path, Holdout::Vector3 source, Holdout::Vector3 target);
  // Sum of the lengths between the path's consecutive corners (at most 128); 0 with fewer than two.
  float DistanceOf(const Holdout::NavMeshPath& path);
  // A ray along the navigation mesh from `from` to `to` meets an edge of the mesh.
  bool IsNavigationBlocked(Holdout::Vector3 from, Holdout::Vector3 to);

 private:
  Holdout::World& world_;
  std::array<Holdout::Vector3, MaxCorners> _corners{};
};

}  // namespace Flintmarch::AI
