/*
 * Carries out the graph's orders on a character body and reports the body's state back. Moves are
 * kept alive by repetition: InputMoveTo sets a target and a request flag, and Update consumes the
 * flag, ends the move when it is unset or the body has arrived, then refreshes the cover
 * registration. Other orders and read-outs go to a motor looked up among the object's components
 * and looked up again when it dies. Path checks share one path object, and the view distance comes
 * from probing the zones at the body.
 */
#include "ai/spatial/actor.h"

#include <algorithm>
#include <cmath>

#include "ai/spatial/ai_util.h"
#include "ai/spatial/global_search_cache.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "ai/spatial/zones.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

HOLDOUT_REGISTER_CLASS(Actor, "Actor", nullptr)

namespace {
// [m] radius of the probe that finds the zones a body stands in.
constexpr float kZoneProbeRadius = 0.05f;

// Height is left out, so a target above or below the body's origin can still count as reached.
float HorizontalDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Distance from `p` to the segment a–b.
float DistanceToSegment(Vector3 p, Vector3 a, Vector3 b) {
  const Vector3 ab = b - a;
  const float lengthSq = ab.sqrMagnitude();
  // Clamping keeps the nearest point on the segment: for a = (0,0,0), b = (10,0,0), p = (13,0,4),
  // t is 130/100, cut to 1, and the distance is 5, measured from b. A segment of zero length takes
  // t = 0, which avoids dividing by zero and measures from a.
  const float t = lengthSq > 0.0f ? std::clamp(Vector3::Dot(p - a, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
  return Vector3::Distance(p, a + ab * t);
}

// The zone of kind Z on a hit's object, while it is active.
template <class Z>
const Z* ActiveZone(const Holdout::Collider* hit) {
  const Z* zone = hit->gameObject().GetComponent<Z>();
  return zone && zone->isActiveAndEnabled() ? zone : nullptr;
}
}  // namespace

// --- life cycle ------------------------------------------------------------

void Actor::Awake() {
  BaseActor::Awake();
  FindRoles();
  // The level's search space is built when the level has loaded; the bodies
  // of a level see that it exists by then.
  GlobalSearchCache::Of(world());
}

void Actor::OnEnable() { BaseActor::OnEnable(); }

void Actor::OnDisable() {
  // A disabled body is not asked to move; a later enable starts afresh.
  _moveTarget.reset();
  _moveRequested = false;
  BaseActor::OnDisable();
}

void Actor::OnDestroy() { BaseActor::OnDestroy(); }

void Actor::Update() {
  BaseActor::Update();
  // A move lasts while it is asked for on every frame, and ends on arrival.
  if (_moveTarget && (!_moveRequested || HorizontalDistance(transform().position(), *_moveTarget) <= ArrivalDistance))
    EndMove();
  // Cleared after the check above, so InputMoveTo has to set it again before the next Update or
  // the move ends there.
  _moveRequested = false;
  // Register at the destination while moving, so others know the spot is taken.
  const Vector3 p = _moveTarget ? *_moveTarget : transform().position();
  // When EndMove has just run, the target is empty and this is the body's own position.
  LookForPotentialFutureCover(p, false);
  RefreshCoverRegistration(p);
  GlobalSearchCache::Of(world()).Update();
}

// Takes the first living component of each role. The component is remembered beside the role
// pointer because ActorMotor itself offers no way to ask whether it is still alive.
void Actor::FindRoles() {
  _motor = nullptr;
  _motorComponent = nullptr;
  _inventory = nullptr;
  _inventoryComponent = nullptr;
  // RolesChanged compares against this count to decide whether a missing role is worth another
  // look.
  _componentsSeen = gameObject().components().size();
  for (const auto& component : gameObject().components()) {
    if (!component->IsAlive()) continue;
    if (auto* motor = dynamic_cast<ActorMotor*>(component.get()); motor && !_motor) {
      _motor = motor;
      _motorComponent = component.get();
    }
    if (auto* inventory = dynamic_cast<const ICharacterInventory*>(component.get()); inventory && !_inventory) {
      _inventory = inventory;
      _inventoryComponent = component.get();
    }
  }
}

// A found role goes stale only when its component is gone or dead; adding components does not by
// itself trigger a new look-up for it.
bool Actor::RolesChanged(const Holdout::ObjectRef& found) const {
  if (found.IsSet()) {
    const Holdout::Object* component = found.Get();
    return !component || !component->IsAlive();
  }
  // None was found: look again only once components have been added.
  return gameObject().components().size() != _componentsSeen;
}

ActorMotor* Actor::Motor() const {
  // The read-outs are const but still need a current motor, so the look-up refreshes the cached
  // roles through the const_cast. Fetch the motor through here on each use instead of keeping the
  // pointer.
  if (RolesChanged(_motorComponent)) const_cast<Actor*>(this)->FindRoles();
  return _motor;
}

const ICharacterInventory* Actor::Inventory() const {
  if (RolesChanged(_inventoryComponent)) const_cast<Actor*>(this)->FindRoles();
  return _inventory;
}

// --- moving ----------------------------------------------------------------

void Actor::InputMoveTo(Vector3 target, float speed) {
  const Vector3 position = transform().position();
  // Updated on every call, even when the move target below stays as it is.
  _movePathLength = Vector3::Distance(position, target);
  // Compared with the target being walked to, not with the last one asked for, so small shifts add
  // up: with a target at x = 5, a request for 5.2 keeps it, and a following 5.4 is 0.4 m off and
  // replans. A body at rest compares with its own position, so a target within 0.3 m starts no
  // move.
  const Vector3 reference = _moveTarget ? *_moveTarget : position;
  ActorMotor* motor = Motor();
  if (Vector3::Distance(target, reference) > ReplanDistance) {
    _moveTarget = target;
    _moveRequested = true;
    // Done at once instead of at the next Update, so the destination is registered as soon as the
    // move is ordered.
    LookForPotentialFutureCover(target, true);
    RefreshCoverRegistration(target);
    if (motor) motor->InputMoveTo(target, speed, true);
  } else if (_moveTarget) {
    _moveRequested = true;
    // Passes the kept target, since the motor's current path was planned for that one; the speed
    // may still change.
    if (motor) motor->InputMoveTo(*_moveTarget, speed, false);
  }
}

// Leaves the registration alone, because Update refreshes it right after this call.
void Actor::EndMove() {
  _moveTarget.reset();
  if (ActorMotor* motor = Motor()) motor->StopMoving();
  LookForPotentialFutureCover(transform().position(), true);
}

// Leaves the path in _path, where CanMoveToAvoiding reads its corners. A partial path counts as no
// path.
bool Actor::CanMoveTo(Vector3 target) {
  AIUtil::Of(world()).Path(_path, transform().position(), target);
  return _path.status() == Holdout::NavMeshPathStatus::PathComplete;
}

bool Actor::CanMoveToAvoiding(Vector3 target, Vector3 avoid, float distance) {
  if (!CanMoveTo(target)) return false;
  const auto corners = _path.corners();
  // Checks each leg between neighbouring corners. A leg exactly at the limit fails: one from
  // (0,0,0) to (10,0,0) passes (5,0,5) at 5 m, which is not farther than 5. A path with fewer than
  // two corners has no legs to fail.
  for (std::size_t i = 1; i < corners.size(); ++i)
    if (!(DistanceToSegment(avoid, corners[i - 1], corners[i]) > distance)) return false;
  return true;
}

// Does not touch the move target or the request flag, so steering alone does not keep a move
// alive.
void Actor::InputMovement(const CharacterMovement& movement) {
  if (ActorMotor* motor = Motor()) motor->InputMovement(movement);
}

void Actor::InputRoll(float angle) {
  if (ActorMotor* motor = Motor()) motor->InputRoll(angle);
}

void Actor::InputCrouch() {
  if (ActorMotor* motor = Motor()) motor->InputCrouch();
}

// --- looking and fighting --------------------------------------------------

void Actor::InputLook(Vector3 position) {
  if (ActorMotor* motor = Motor()) motor->InputLook(position);
}

void Actor::InputAim(Vector3 position) {
  if (ActorMotor* motor = Motor()) motor->InputAim(position);
}

void Actor::InputFireAvoidFriendly() {
  if (ActorMotor* motor = Motor()) motor->InputFireAvoidFriendly();
}

void Actor::InputFireAvoidFriendly(Vector3 position) {
  if (ActorMotor* motor = Motor()) motor->InputFireAvoidFriendly(position);
}

void Actor::InputReload() {
  if (ActorMotor* motor = Motor()) motor->InputReload();
}

void Actor::InputEquip() {
  if (ActorMotor* motor = Motor()) motor->InputEquip();
}

void Actor::InputEquip(const WeaponDescription& weapon) {
  if (ActorMotor* motor = Motor()) motor->InputEquip(weapon);
}

void Actor::InputUnequip() {
  if (ActorMotor* motor = Motor()) motor->InputUnequip();
}

void Actor::InputMelee() {
  if (ActorMotor* motor = Motor()) motor->InputMelee();
}

void Actor::InputBlock() {
  if (ActorMotor* motor = Motor()) motor->InputBlock();
}

void Actor::InputThrowGrenade(Vector3 position) {
  if (ActorMotor* motor = Motor()) motor->InputThrowGrenade(position);
}

void Actor::InputCustomAction(const std::string& name) {
  if (ActorMotor* motor = Motor()) motor->InputCustomAction(name);
}

void Actor::InputTakeCover() {
  if (ActorMotor* motor = Motor()) motor->InputTakeCover();
}

void Actor::InputLeaveCover() {
  if (ActorMotor* motor = Motor()) motor->InputLeaveCover();
}

// --- view distance ---------------------------------------------------------

float Actor::GetViewDistance(float viewDistance, bool isAlerted) {
  const Holdout::Collider* collider = Collider();
  // The collider's bounds serve only while it is in the world; otherwise the probe sits at the
  // object's position.
  const Vector3 centre = collider && collider->isInWorld() ? collider->bounds().center : transform().position();
  Util& util = Util::Of(world());
  const int count = Holdout::Physics::OverlapSphere(world(), centre, kZoneProbeRadius, util.ZoneColliders,
                                                    Layers::Zones, Holdout::QueryTriggerInteraction::Collide);
  // Only the first `count` entries of the shared buffer come from this probe.
  const auto hits = std::span(util.ZoneColliders).first(static_cast<std::size_t>(count));
  float result = viewDistance;
  // Zones are given the original distance, not the running result, so overlapping zones of a kind
  // do not compound. From 30 m, darkness zones allowing 10 and 6 give 6, a light zone granting 12
  // lifts that to 12, and grass allowing 4 brings a crouching body to 4. Swapping the passes would
  // change the outcome.
  for (const Holdout::Collider* hit : hits)
    if (const DarknessZone* zone = ActiveZone<DarknessZone>(hit))
      result = std::min(result, zone->ViewDistance(viewDistance, isAlerted));
  for (const Holdout::Collider* hit : hits)
    if (const LightZone* zone = ActiveZone<LightZone>(hit))
      result = std::max(result, zone->ViewDistance(viewDistance));
  // Grass comes last so that light cannot raise its limit again. Without a motor the body never
  // counts as crouching.
  if (IsCrouching())
    for (const Holdout::Collider* hit : hits)
      if (const GrassZone* zone = ActiveZone<GrassZone>(hit))
        result = std::min(result, zone->ViewDistance(viewDistance, isAlerted));
  return result;
}

// --- read-outs -------------------------------------------------------------

Vector3 Actor::HeadDirection() const {
  const ActorMotor* motor = Motor();
  return motor ? motor->HeadDirection() : transform().forward();
}

Vector3 Actor::MoveDirection() const {
  const ActorMotor* motor = Motor();
  return motor ? motor->MoveDirection() : Vector3::zero();
}

Vector3 Actor::BodyLookTarget() const {
  const ActorMotor* motor = Motor();
  // Without a motor this is a point straight ahead of the object, not a direction.
  return motor ? motor->BodyLookTarget() : transform().position() + transform().forward();
}

WeaponDescription Actor::Weapon() const {
  const ActorMotor* motor = Motor();
  return motor ? motor->Weapon() : WeaponDescription();
}

bool Actor::IsEquipped() const {
  const ActorMotor* motor = Motor();
  return motor && motor->IsEquipped();
}

bool Actor::IsUnequipped() const {
  const ActorMotor* motor = Motor();
  // True without a motor, as no weapon can be held then. This is not the plain opposite of
  // IsEquipped: while a weapon is still being equipped, both can be false.
  return !motor || motor->IsUnequipped();
}

bool Actor::IsReloading() const {
  const ActorMotor* motor = Motor();
  return motor && motor->IsReloading();
}

bool Actor::IsRolling() const {
  const ActorMotor* motor = Motor();
  return motor && motor->IsRolling();
}

bool Actor::IsThrowing() const {
  const ActorMotor* motor = Motor();
  return motor && motor->IsThrowing();
}

bool Actor::IsPerformingCustomAction() const {
  const ActorMotor* motor = Motor();
  return motor && motor->IsPerformingCustomAction();
}

bool Actor::IsCrouching() const {
  const ActorMotor* motor = Motor();
  return motor && motor->IsCrouching();
}

// --- grenades --------------------------------------------------------------

const IGrenade* Actor::PotentialGrenade() const {
  const ActorMotor* motor = Motor();
  return motor ? motor->PotentialGrenade() : nullptr;
}

Vector3 Actor::GrenadePathOrigin(float angle) const {
  const ActorMotor* motor = Motor();
  return motor ? motor->GrenadePathOrigin(angle) : transform().position();
}

GrenadeThrowSettings Actor::GrenadeSettings() const {
  const ActorMotor* motor = Motor();
  // Falls back to the struct's defaults, 10 m/s, 9.81 m/s² and 0.05 s, not to zeros.
  return motor ? motor->GrenadeSettings() : GrenadeThrowSettings();
}

int Actor::CalculateGrenadePath(Vector3 start, Vector3 target, const GrenadeThrowSettings& settings,
                                float duration, float bounciness, std::span<Vector3> points) const {
  const ActorMotor* motor = Motor();
  // Zero is also the motor's answer when no throw reaches, so callers can treat both cases alike;
  // `points` is then left unwritten here.
  return motor ? motor->CalculateGrenadePath(start, target, settings, duration, bounciness, points) : 0;
}

}  // namespace Flintmarch::AI
