/*
 * Turns physics overlaps, ray casts and navigation mesh calls into answers the AI can use
 * directly. Actor searches go from character colliders to their scene objects, then through the
 * registry to actors, which land in the shared Actors array. Sight runs its cheap distance and
 * angle tests first and casts a ray only when both pass. Path helpers snap their ends to the mesh
 * before asking for a route, and route length is summed through a second shared buffer, _corners.
 */
#include "ai/spatial/ai_util.h"

#include <cmath>

#include "ai/spatial/actor.h"
#include "ai/spatial/actors.h"
#include "ai/spatial/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {
// [m] how far past the target an obstruction ray reaches.
constexpr float kRayOvershoot = 0.5f;
// [m] a nearer obstacle than this short of the target blocks sight.
constexpr float kSightThreshold = 0.4f;

// The horizontal part of `v`, of unit length, or zero when it is shorter than 0.00001.
Vector3 HorizontalUnit(Vector3 v) {
  // Dropping y first makes later angles purely horizontal, so looking up or down does not change
  // them. The length check avoids dividing by almost zero when `v` is vertical.
  const Vector3 h{v.x, 0.0f, v.z};
  const float length = h.magnitude();
  return length < 0.00001f ? Vector3::zero() : h / length;
}
}  // namespace

int AIUtil::FindActors(Vector3 position, float radius, const BaseActor* ignore) {
  return FindActors(position, radius, true, ignore);
}

int AIUtil::FindActorsIncludingDead(Vector3 position, float radius, const BaseActor* ignore) {
  return FindActors(position, radius, false, ignore);
}

// Returns how many entries at the front of Actors are valid; entries beyond that count may still
// hold pointers from an earlier, larger query.
int AIUtil::FindActors(Vector3 position, float radius, bool ignoreDead, const BaseActor* ignore) {
  // Colliders lead to scene objects, so the excluded actor is compared by its object. With no
  // actor to ignore this is null and matches nothing.
  const Holdout::GameObject* ignored = ignore ? &ignore->gameObject() : nullptr;
  const AI::Actors& registry = AI::Actors::Of(world_);
  int count = 0;
  // The walk ends at the first MaxActors actors, or after as many colliders
  // as the collider buffer would have held.
  auto take = [&](Holdout::Collider& collider) {
    const Holdout::GameObject* object = &collider.gameObject();
    if (object == ignored) return true;
    const AI::Actors::Found found = registry.Find(*object);
    if (!found.actor || (ignoreDead && !found.isAlive)) return true;
    Actors[static_cast<std::size_t>(count++)] = found.actor;
    return count < MaxActors;
  };
  int visited = 0;
  // Colliders that take skips still count towards the limit of 512, while the 128th stored actor
  // ends the walk at once.
  auto bounded = [&](Holdout::Collider& collider) { return take(collider) && ++visited < MaxColliders; };
  Holdout::Physics::OverlapSphere(world_, position, radius, Holdout::ColliderVisitor(bounded), Layers::Character);
  return count;
}

// Only the Side numbers decide, so two actors left at the default 0 are friendly, and an actor
// compared with itself is never an enemy.
bool AIUtil::CompareTeams(const BaseActor* self, const BaseActor* other, ActorTeam team) {
  if (!self || !other) return false;
  switch (team) {
    case ActorTeam::All: return true;
    case ActorTeam::Friendly: return self->Side == other->Side;
    case ActorTeam::Enemy: return self->Side != other->Side;
  }
  return false;
}

bool AIUtil::IsInSight(const Actor& actor, Vector3 target, float maxDistance, float fieldOfView,
                       float obstacleObstructionDistance) {
  const Vector3 eye = actor.StandingTopPosition();
  const Vector3 d = target - eye;
  // Distance is measured in three dimensions, unlike the angle and the near-range test below.
  if (d.magnitude() > maxDistance) return false;
  const float angle = Vector3::Angle(HorizontalUnit(d), HorizontalUnit(actor.HeadDirection()));
  // The field of view is split evenly about the head direction: 160 degrees accepts targets up to
  // 80 degrees to either side.
  if (std::fabs(angle) > fieldOfView * 0.5f) return false;
  if (std::hypot(d.x, d.z) < obstacleObstructionDistance) return true;
  return !Of(actor.world()).IsObstructed(eye, target, kSightThreshold);
}

bool AIUtil::IsObstructed(Vector3 origin, Vector3 target, float threshold) {
  const Vector3 d = target - origin;
  const float distance = d.magnitude();
  Holdout::RaycastHit hit;
  // The ray runs slightly past the target, and only level geometry counts; characters and trigger
  // volumes do not block it.
  if (!Holdout::Physics::Raycast(world_, origin, d, hit, distance + kRayOvershoot, Layers::Geometry,
                                 Holdout::QueryTriggerInteraction::Ignore))
    return false;
  if (hit.distance > distance) return false;
  // With the target 10 m away and a threshold of 0.4, a hit at 9.5 m obstructs, while one at 9.7 m
  // is taken as the surface the target touches.
  return distance - hit.distance >= threshold;
}

// `position` is written only on success, which Path relies on when it ignores the result.
bool AIUtil::GetClosestStandablePosition(Vector3& position) {
  Holdout::NavMeshHit hit;
  if (!Holdout::NavMesh::SamplePosition(world_, position, hit, StandableDistance, Holdout::NavMesh::AllAreas))
    return false;
  position = hit.position;
  return true;
}

// Both ends are copies, so snapping them leaves the caller's vectors unchanged.
void AIUtil::Path(Holdout::NavMeshPath& path, Vector3 source, Vector3 target) {
  GetClosestStandablePosition(source);
  GetClosestStandablePosition(target);
  Holdout::NavMesh::CalculatePath(world_, source, target, Holdout::NavMesh::AllAreas, path);
}

void AIUtil::Path(std::unique_ptr<Holdout::NavMeshPath>& path, Vector3 source, Vector3 target) {
  if (!path) path = std::make_unique<Holdout::NavMeshPath>();
  Path(*path, source, target);
}

// Corners (0,0,0), (3,0,0) and (3,0,4) give 3 + 4 = 7. Each call overwrites _corners.
float AIUtil::DistanceOf(const Holdout::NavMeshPath& path) {
  const int count = path.GetCornersNonAlloc(_corners);
  float sum = 0.0f;
  for (int i = 1; i < count; ++i)
    sum += Vector3::Distance(_corners[static_cast<std::size_t>(i - 1)], _corners[static_cast<std::size_t>(i)]);
  return sum;
}

// The ends are used as given, without the snapping that Path does, and the hit details are
// dropped.
bool AIUtil::IsNavigationBlocked(Vector3 from, Vector3 to) {
  Holdout::NavMeshHit hit;
  return Holdout::NavMesh::Raycast(world_, from, to, hit, Holdout::NavMesh::AllAreas);
}

}  // namespace Flintmarch::AI
