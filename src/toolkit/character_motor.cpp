/*
 * Drives a character's body from orders that other code gives through the Input methods. Orders
 * for moving, looking, aiming, blocking, crouching and firing are collected in input_ and last one
 * frame; paths, weapon changes, rolls, throws, strikes and custom actions keep their own state
 * across frames. LateUpdate carries everything out in a fixed order and then clears input_. The
 * weapon in hand (held_) and the weapon wanted (weapon_) are kept apart, and they differ while a
 * draw is under way. Death is noticed by watching the actor, not by a call.
 */
#include "toolkit/character_motor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ai/spatial/actor.h"
#include "ai/spatial/actors.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/character_roles.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/cover_search.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "engine/math/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "toolkit/alerts.h"
#include "toolkit/base_gun.h"
#include "toolkit/character_inventory.h"
#include "toolkit/character_motor_system.h"
#include "toolkit/grenade.h"
#include "toolkit/melee_weapon.h"

namespace Flintmarch {

using Holdout::Vector3;

void MotorSpeeds::DescribeFields(Holdout::RecordBuilder<MotorSpeeds>& b) {
  b.Field("RunSpeed", &MotorSpeeds::RunSpeed)
      .Field("CrouchFactor", &MotorSpeeds::CrouchFactor)
      .Field("AimFactor", &MotorSpeeds::AimFactor)
      .Field("Acceleration", &MotorSpeeds::Acceleration)
      .Field("TurnRate", &MotorSpeeds::TurnRate)
      .Field("Gravity", &MotorSpeeds::Gravity)
      .Field("CornerReach", &MotorSpeeds::CornerReach)
      .Field("AvoidanceRadius", &MotorSpeeds::AvoidanceRadius)
      .Field("AvoidanceRate", &MotorSpeeds::AvoidanceRate);
}

void MotorHeights::DescribeFields(Holdout::RecordBuilder<MotorHeights>& b) {
  b.Field("StandingHeight", &MotorHeights::StandingHeight).Field("CrouchHeight", &MotorHeights::CrouchHeight);
}

void MotorTimings::DescribeFields(Holdout::RecordBuilder<MotorTimings>& b) {
  b.Field("EquipDuration", &MotorTimings::EquipDuration)
      .Field("UnequipDuration", &MotorTimings::UnequipDuration)
      .Field("RollDuration", &MotorTimings::RollDuration)
      .Field("RollSpeed", &MotorTimings::RollSpeed)
      .Field("ThrowDuration", &MotorTimings::ThrowDuration)
      .Field("ThrowRelease", &MotorTimings::ThrowRelease)
      .Field("MeleeDuration", &MotorTimings::MeleeDuration)
      .Field("MeleeHit", &MotorTimings::MeleeHit)
      .Field("CustomActionDuration", &MotorTimings::CustomActionDuration)
      .Field("MaxFireAngle", &MotorTimings::MaxFireAngle)
      .Field("BlockAngle", &MotorTimings::BlockAngle)
      .Field("CoverRadius", &MotorTimings::CoverRadius)
      .Field("CoverLeaveDistance", &MotorTimings::CoverLeaveDistance)
      .Field("DeathAlertRange", &MotorTimings::DeathAlertRange);
}

void MotorGrenades::DescribeFields(Holdout::RecordBuilder<MotorGrenades>& b) {
  b.Field("MaxVelocity", &MotorGrenades::MaxVelocity)
      .Field("Gravity", &MotorGrenades::Gravity)
      .Field("Step", &MotorGrenades::Step)
      .Field("OriginHeight", &MotorGrenades::OriginHeight)
      .Field("OriginForward", &MotorGrenades::OriginForward);
}

HOLDOUT_REGISTER_CLASS(CharacterMotor, "CharacterMotor", [](auto& c) {
  c.Field("Speeds", &CharacterMotor::Speeds);
  c.Field("Heights", &CharacterMotor::Heights);
  c.Field("Timings", &CharacterMotor::Timings);
  c.Field("Grenades", &CharacterMotor::Grenades);
  c.Field("StartEquipped", &CharacterMotor::StartEquipped);
  c.Method("TakeCover", &CharacterMotor::InputTakeCover);
  c.Method("LeaveCover", &CharacterMotor::InputLeaveCover);
})

namespace {

Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }

float FlatDistance(Vector3 a, Vector3 b) { return Flat(a - b).magnitude(); }

// [degrees] between two horizontal directions; 180 when either is zero.
float FlatAngle(Vector3 a, Vector3 b) {
  a = Flat(a);
  b = Flat(b);
  if (a.sqrMagnitude() < 1e-8f || b.sqrMagnitude() < 1e-8f) return 180.0f;
  return Vector3::Angle(a, b);
}

// Shows or hides a weapon's items.
void SetItemsActive(const AI::WeaponDescription& w, bool on) {
  for (Holdout::GameObject* item : {w.RightItem(), w.LeftItem()})
    if (item && item->activeSelf() != on) item->SetActive(on);
}

}  // namespace

// --- life cycle ------------------------------------------------------------

void CharacterMotor::FindParts() {
  controller_ = GetComponent<Holdout::CharacterController>();
  actor_ = GetComponent<AI::Actor>();
  inventory_ = GetComponent<CharacterInventory>();
}

void CharacterMotor::Awake() {
  FindParts();
  bodyLookTarget_ = transform().position() + transform().forward();
  // A height no stance has, so the first TellHeights sees a change and sizes the capsule.
  currentHeight_ = -1.0f;  // Start sizes the capsule and tells the listeners
}

void CharacterMotor::Start() {
  // Parts added after this motor woke are on the object by now.
  FindParts();
  // Every weapon waits in its holster; the first one may start in hand.
  if (CharacterInventory* inventory = inventory_.Get()) {
    // All items are hidden before the first weapon is shown, so an item left active in the scene
    // does not stay visible beside it.
    for (const AI::WeaponDescription& w : inventory->Weapons) SetItemsActive(w, false);
    if (!inventory->Weapons.empty()) weapon_ = inventory->Weapons.front();
    if (StartEquipped && !weapon_.IsNull()) {
      held_ = weapon_;
      ShowHeld(true);
    }
  }
  TellHeights(true);
  // Taken from the actor so that a character that starts out dead raises no death alert.
  if (AI::Actor* actor = actor_.Get()) wasAlive_ = actor->IsAlive();
}

void CharacterMotor::OnEnable() { CharacterMotorSystem::Of(world()).Register(*this); }

void CharacterMotor::OnDisable() { CharacterMotorSystem::Of(world()).Unregister(*this); }

// The order of steps matters. Death is checked first, so a body that died since the last frame
// does not move or fire again. Timers run before the stance because a roll that ends also ends its
// crouch, and the stance is settled before Move because crouching slows the body. Turn follows
// Move since it may face along the new velocity, and TryFire comes last because it needs the final
// facing.
void CharacterMotor::LateUpdate() {
  const float dt = world().time().deltaTime;
  WatchDeath();
  const bool alive = !actor_ || actor_->IsAlive();
  if (alive) {
    aiming_ = input_.aim;
    blocking_ = input_.block;
    RunTimers(dt);
    UpdateStance();
    Move(dt);
    Turn(dt);
    TryFire();
  } else {
    aiming_ = blocking_ = false;
    velocity_ = Vector3::zero();
  }
  // Cleared for a dead body too, so orders given while dead do not come into force on
  // resurrection. A caller that wants to go on moving, aiming or blocking repeats the order every
  // frame.
  input_ = FrameInput{};
}

// --- moving ----------------------------------------------------------------

void CharacterMotor::InputMoveTo(Vector3 target, float speed, bool replan) {
  input_.move = true;
  // The speed is a factor on RunSpeed and is taken on every call, even when the path is kept. A
  // negative factor becomes 0 and a non-finite one becomes 1.
  moveSpeed_ = std::isfinite(speed) ? std::max(speed, 0.0f) : 1.0f;
  // Without replan a running move keeps its path and the new target is ignored, so the order can
  // be repeated each frame without a new path search.
  if (!replan && moving_) return;
  moving_ = true;
  moveTarget_ = target;
  AI::AIUtil::Of(world()).Path(path_, transform().position(), target);
  // Corner 0 is where the body stands, so a usable path has at least two corners and following
  // begins at corner 1. A partial path is accepted and leads as far as it goes.
  hasPath_ = path_.status() != Holdout::NavMeshPathStatus::PathInvalid && path_.corners().size() >= 2;
  corner_ = 1;
  if (hasPath_) {
    // The last leg goes to the target itself when it lies just off the mesh
    // (a cover position against a wall), so the body arrives where it was sent.
    pathEnd_ = path_.corners().back();
    if (path_.status() == Holdout::NavMeshPathStatus::PathComplete && FlatDistance(pathEnd_, target) < 0.5f)
      pathEnd_ = target;
  }
}

void CharacterMotor::StopMoving() {
  // The body stops where the move ends (on arrival, that is on the spot).
  if (moving_) velocity_ = Vector3::zero();
  // Arriving does not clear this flag. Until a call comes here, InputMoveTo without replan goes on
  // with the old path.
  moving_ = false;
  hasPath_ = false;
  path_.ClearCorners();
}

void CharacterMotor::InputMovement(const AI::CharacterMovement& movement) {
  // Direction is not normalised, so its length scales the speed along with Magnitude. Testing the
  // product also catches an overflow of the two.
  const Vector3 v = Flat(movement.Direction) * movement.Magnitude;
  if (!v.IsFinite()) return;
  input_.direct = true;
  input_.directVelocity = v * Speeds.RunSpeed;
}

void CharacterMotor::InputRoll(float angle) {
  // A throw or a strike runs to its end before the body can roll.
  if (Busy() || !std::isfinite(angle)) return;
  rollLeft_ = Timings.RollDuration;
  // The direction is fixed when the roll starts, and later move orders do not bend it.
  rollDirection_ = AI::Util::HorizontalVector(angle);
}

void CharacterMotor::InputCrouch() { input_.crouch = true; }

// A roll comes before direct movement, and direct movement before the path. The roll returns early
// because UpdateStance counts a rolling body as crouching, and CrouchFactor would otherwise slow
// it. The factors multiply: 0.5 for crouching and 0.6 for aiming leave 0.3 of the wanted speed.
Vector3 CharacterMotor::WantedVelocity(float dt) {
  if (IsRolling()) return rollDirection_ * Timings.RollSpeed;
  Vector3 wanted;
  if (input_.direct) {
    wanted = input_.directVelocity;
  } else if (input_.move && moving_ && hasPath_) {
    wanted = PathVelocity(dt);
  }
  float factor = 1.0f;
  if (crouching_) factor *= Speeds.CrouchFactor;
  if (aiming_) factor *= Speeds.AimFactor;
  return wanted * factor;
}

// Passes corners that lie within CornerReach, which cuts the bends a little, but the last corner
// is not passed this way and pathEnd_ stands in for it. On that leg the speed is capped at what
// covers the remaining distance in one frame: 0.05 m left at a dt of 0.02 s gives at most 2.5 m/s.
Vector3 CharacterMotor::PathVelocity(float dt) {
  const auto corners = path_.corners();
  const Vector3 at = transform().position();
  const int last = static_cast<int>(corners.size()) - 1;
  while (corner_ < last && FlatDistance(at, corners[static_cast<std::size_t>(corner_)]) < Speeds.CornerReach) ++corner_;
  const Vector3 goal = corner_ >= last ? pathEnd_ : corners[static_cast<std::size_t>(corner_)];
  const Vector3 to = Flat(goal - at);
  const float distance = to.magnitude();
  if (distance < 1e-4f) return Vector3::zero();
  float speed = Speeds.RunSpeed * moveSpeed_;
  // Slow down into the end of the path so the body stops on it.
  if (corner_ >= last && dt > 0.0f) speed = std::min(speed, distance / dt);
  return to / distance * speed;
}

void CharacterMotor::Move(float dt) {
  Holdout::CharacterController* cc = controller_.Get();
  // Without a controller in the world, or with no time passed, there is no move to make. The early
  // return also keeps dt from being a zero divisor further down.
  if (!cc || !cc->isInWorld() || !(dt > 0.0f)) {
    velocity_ = Vector3::zero();
    return;
  }
  const Vector3 at = transform().position();
  Vector3 wanted = WantedVelocity(dt);
  // Added after the stance factors, so crouching or aiming does not weaken it, and it also moves a
  // body that has no order to go anywhere.
  wanted += Avoidance(wanted);
  // The end of a path is reached without easing in; elsewhere speed changes
  // at the body's acceleration.
  const bool arriving = input_.move && moving_ && hasPath_ && corner_ >= static_cast<int>(path_.corners().size()) - 1;
  velocity_ = arriving || IsRolling() ? wanted
                                      : Vector3::MoveTowards(velocity_, wanted, Speeds.Acceleration * dt);
  // A body on the ground feels for it only every few frames (bodies take
  // turns): a move with no downward part is one sweep, a move with one is
  // three and the ground answers each. Off the ground it falls every frame.
  const bool probe =
      !grounded_ || (world().time().frameCount + gameObject().slot()) % kGroundProbeFrames == 0;
  // On the ground the fall speed is held at 0.5 m/s, just enough for a probe to press against the
  // floor. In the air it grows from there: with Gravity 10 and a dt of 0.02 s the first airborne
  // frame has 0.7. Gravity is a positive number here, as the motion subtracts the result.
  fallSpeed_ = grounded_ ? 0.5f : fallSpeed_ + Speeds.Gravity * dt;
  const Vector3 motion = velocity_ * dt + Vector3(0, probe ? -fallSpeed_ * dt : 0.0f, 0);
  if (motion.sqrMagnitude() > 1e-12f) {
    cc->Move(motion);
    // A move without a downward part says nothing about the floor, so the last answer stands until
    // the next probe.
    if (probe) grounded_ = cc->isGrounded();
  }
  // Measured from where the body really went rather than from what was wanted, so a wall takes the
  // speed away and the next frame accelerates from the true value. The vertical part is left out.
  velocity_ = Flat(transform().position() - at) / dt;
  if (cover_ && FlatDistance(transform().position(), coverTakenAt_) > Timings.CoverLeaveDistance) InputLeaveCover();
}

Vector3 CharacterMotor::Avoidance(Vector3 wanted) const {
  Vector3 push = CharacterMotorSystem::Of(world()).Separation(*this, transform().position(), Speeds.AvoidanceRadius);
  // A push straight against the way would stop two bodies that meet head on:
  // turn that part of it to the body's right, so both keep to their right
  // and pass each other.
  const float speed = wanted.magnitude();
  if (speed > 1e-3f) {
    const Vector3 way = wanted / speed;
    const float against = Vector3::Dot(push, way);
    // Heading along +z with a push of (0, 0, -0.4), against is -0.4. The first term cancels the
    // push and the second adds (0.4, 0, 0), a step to the right of equal strength. Any sideways
    // part of the push stays as it was.
    if (against < 0.0f) push += way * -against + Vector3(way.z, 0.0f, -way.x) * -against;
  }
  return push * Speeds.AvoidanceRate;
}

// --- looking and fighting ------------------------------------------------

void CharacterMotor::InputLook(Vector3 position) {
  if (!position.IsFinite()) return;
  input_.look = true;
  input_.lookAt = position;
}

void CharacterMotor::InputAim(Vector3 position) {
  if (!position.IsFinite()) return;
  // An aim is a look as well, and both share one point. A later InputLook in the same frame moves
  // that point but leaves the aim on.
  input_.look = input_.aim = true;
  input_.lookAt = position;
}

void CharacterMotor::InputFireAvoidFriendly() {
  input_.fire = true;
  input_.fireAtAim = true;
}

void CharacterMotor::InputFireAvoidFriendly(Vector3 position) {
  if (!position.IsFinite()) return;
  input_.fire = true;
  input_.fireAtAim = false;
  input_.fireAt = position;
}

void CharacterMotor::Turn(float dt) {
  const Vector3 at = transform().position();
  // A throw overrides any look order so the body faces where the grenade will go. With no throw,
  // no look and hardly any speed, the last target stays. It is a point in the world, so a body
  // that is nudged aside keeps turning toward it.
  if (IsThrowing()) {
    bodyLookTarget_ = throwTarget_;
  } else if (input_.look) {
    bodyLookTarget_ = input_.lookAt;
  } else if (velocity_.sqrMagnitude() > 0.01f) {
    bodyLookTarget_ = at + velocity_.normalized() * 2.0f;
  }
  const Vector3 to = Flat(bodyLookTarget_ - at);
  // A target straight above, below or on the body gives no heading, so the rotation is left alone.
  if (to.sqrMagnitude() < 1e-6f) return;
  const float current = AI::Util::HorizontalAngle(transform().forward());
  const float wanted = AI::Util::HorizontalAngle(to);
  // Limits the turn per frame. At a TurnRate of 360 and a dt of 0.02 s the body turns by at most
  // 7.2 degrees.
  const float yaw = Holdout::Mathf::MoveTowardsAngle(current, wanted, Speeds.TurnRate * dt);
  transform().SetRotation(Holdout::Quaternion::Euler(0.0f, yaw, 0.0f));
}

// Tells whether a living character of the same side stands between the muzzle and the target. The
// ray ends at the target, so friends behind it do not count. It tests the character layer alone,
// so a friend on the far side of a wall still holds fire. Without an actor there is no side to
// compare and the answer is false.
bool CharacterMotor::IsFriendInLineOfFire(Vector3 target) const {
  const AI::Actor* self = actor_.Get();
  if (!self) return false;
  const BaseGun* gun = HeldGun();
  // With no gun in hand the line starts 1.5 m above the body's position.
  const Vector3 muzzle = gun ? gun->transform().position() : transform().position() + Vector3(0, 1.5f, 0);
  const Vector3 line = target - muzzle;
  const float length = line.magnitude();
  if (length < 1e-4f) return false;
  std::array<Holdout::RaycastHit, 32> hits;
  const int n = Holdout::Physics::RaycastAll(world(), muzzle, line, hits, length, AI::Layers::Character,
                                             Holdout::QueryTriggerInteraction::Ignore);
  const AI::Actors& actors = AI::Actors::Of(world());
  for (int i = 0; i < n; ++i) {
    const Holdout::Collider* c = hits[static_cast<std::size_t>(i)].collider;
    if (!c || &c->gameObject() == &gameObject()) continue;
    const AI::BaseActor* other = actors.Get(&c->gameObject());
    if (other && other->IsAlive() && other->Side == self->Side) return true;
  }
  return false;
}

// Every condition that fails drops the shot silently, and the request is not kept, since input_ is
// cleared at the end of the frame. The angle is checked between the body's facing and the target,
// so a body that is still turning holds its fire until it is within MaxFireAngle. The gun's own
// rate decides last.
void CharacterMotor::TryFire() {
  if (!input_.fire || Busy() || !IsEquipped()) return;
  BaseGun* gun = HeldGun();
  if (!gun) return;
  // Turn has just set bodyLookTarget_ from this frame's aim point. The other form of the order
  // carries its own point and needs no aim.
  const Vector3 target = input_.fireAtAim ? bodyLookTarget_ : input_.fireAt;
  if (input_.fireAtAim && !aiming_) return;
  if (FlatAngle(transform().forward(), target - transform().position()) > Timings.MaxFireAngle) return;
  if (IsFriendInLineOfFire(target)) return;
  gun->FireAt(target);
}

void CharacterMotor::InputReload() {
  if (BaseGun* gun = HeldGun(); gun && !Busy()) gun->Reload();
}

bool CharacterMotor::IsReloading() const {
  const BaseGun* gun = HeldGun();
  return gun && gun->IsReloading();
}

// Null when nothing is held or the held gun is of another class, so callers test the result.
BaseGun* CharacterMotor::HeldGun() const { return dynamic_cast<BaseGun*>(held_.Gun()); }

MeleeWeapon* CharacterMotor::HeldMelee() const {
  if (auto* m = dynamic_cast<MeleeWeapon*>(held_.RightMelee())) return m;
  return dynamic_cast<MeleeWeapon*>(held_.LeftMelee());
}

void CharacterMotor::InputEquip() {
  if (equipLeft_ > 0.0f) return;
  // The wanted weapon is already in hand. If it is just being put away, the call goes on instead,
  // cancels that and draws it again from the start.
  if (held_ == weapon_ && unequipLeft_ <= 0.0f) return;
  unequipLeft_ = 0.0f;
  ShowHeld(false);
  // The hand is empty during the draw. FinishEquip puts weapon_ into it, so a weapon cannot fire
  // before its draw ends.
  held_ = AI::WeaponDescription();
  equipLeft_ = Timings.EquipDuration;
  // A duration of zero completes the draw within this call, since RunTimers acts only on timers
  // above zero.
  if (!(equipLeft_ > 0.0f)) FinishEquip();
}

void CharacterMotor::InputEquip(const AI::WeaponDescription& weapon) {
  if (!(weapon == weapon_)) {
    weapon_ = weapon;
    equipLeft_ = 0.0f;  // a change of mind restarts the draw
  }
  InputEquip();
}

void CharacterMotor::InputUnequip() {
  if (unequipLeft_ > 0.0f) return;
  equipLeft_ = 0.0f;
  // During a draw the hand is still empty, so cancelling the timer above is all there is to do.
  if (held_.IsNull()) return;
  unequipLeft_ = Timings.UnequipDuration;
  if (!(unequipLeft_ > 0.0f)) {
    ShowHeld(false);
    held_ = AI::WeaponDescription();
  }
}

void CharacterMotor::FinishEquip() {
  equipLeft_ = 0.0f;
  held_ = weapon_;
  ShowHeld(true);
}

void CharacterMotor::ShowHeld(bool on) { SetItemsActive(held_, on); }

bool CharacterMotor::IsEquipped() const {
  // The hand must hold the wanted weapon with no change in progress. A weapon being put away is
  // still in held_, so comparing the two alone would not be enough.
  return equipLeft_ <= 0.0f && unequipLeft_ <= 0.0f && held_ == weapon_;
}

bool CharacterMotor::IsUnequipped() const { return held_.IsNull() && equipLeft_ <= 0.0f && unequipLeft_ <= 0.0f; }

void CharacterMotor::InputMelee() {
  if (Busy() || !IsEquipped() || !HeldMelee()) return;
  // Zero starts the strike and a negative value means none is running. RunTimers lands the blow
  // later, at MeleeHit.
  meleeElapsed_ = 0.0f;
}

void CharacterMotor::InputBlock() { input_.block = true; }

bool CharacterMotor::Blocks(Vector3 attacker) const {
  // FlatAngle gives 180 for an attacker at the body's own spot, so such a blow passes any
  // BlockAngle below 180.
  return blocking_ && FlatAngle(transform().forward(), attacker - transform().position()) <= Timings.BlockAngle;
}

void CharacterMotor::Strike() {
  if (MeleeWeapon* melee = HeldMelee()) melee->Strike(gameObject(), transform().forward());
}

void CharacterMotor::InputThrowGrenade(Vector3 position) {
  // A grenade must be at hand for the throw to begin, but none is reserved. ReleaseGrenade asks
  // the inventory again when the arm lets go.
  if (IsThrowing() || IsRolling() || !position.IsFinite() || !PotentialGrenade()) return;
  throwElapsed_ = 0.0f;
  throwTarget_ = position;
}

void CharacterMotor::ReleaseGrenade() {
  Grenade* grenade = inventory_ ? inventory_->NextGrenade() : nullptr;
  if (!grenade) return;
  const Vector3 at = transform().position();
  // The origin is turned toward the target rather than along the body's facing, because the body
  // may not have finished turning.
  const Vector3 start = GrenadePathOrigin(AI::Util::HorizontalAngle(throwTarget_ - at));
  const AI::GrenadeThrowSettings settings = GrenadeSettings();
  const int n = CalculateGrenadePath(start, throwTarget_, settings, grenade->Timer, grenade->Bounciness, arc_);
  if (n == 0) return;  // out of reach: the body keeps its grenade
  // The points are Step apart unless the fuse needed more than the arc holds.
  const float step = n > 1 && settings.Step * static_cast<float>(n - 1) < grenade->Timer
                         ? grenade->Timer / static_cast<float>(n - 1)
                         : settings.Step;
  Holdout::GameObject& object = grenade->gameObject();
  // Carried grenades are children of the character, so this one is detached, keeping its world
  // pose, or it would follow the body in flight. It is then placed at the start of the arc and
  // activated before Throw sends it off.
  object.transform().SetParent(nullptr, true);
  object.transform().SetPosition(start);
  object.SetActive(true);
  grenade->Throw(std::span<const Vector3>(arc_.data(), static_cast<std::size_t>(n)), step, actor_.Get());
}

void CharacterMotor::InputCustomAction(const std::string& name) {
  // A running action is not interrupted or renamed; the new request is dropped.
  if (IsPerformingCustomAction()) return;
  customName_ = name;
  customLeft_ = Timings.CustomActionDuration;
}

bool CharacterMotor::Busy() const { return IsRolling() || IsThrowing() || IsMeleeAttacking(); }

void CharacterMotor::RunTimers(float dt) {
  if (equipLeft_ > 0.0f && (equipLeft_ -= dt) <= 0.0f) FinishEquip();
  if (unequipLeft_ > 0.0f && (unequipLeft_ -= dt) <= 0.0f) {
    unequipLeft_ = 0.0f;
    ShowHeld(false);
    held_ = AI::WeaponDescription();
  }
  if (rollLeft_ > 0.0f) rollLeft_ = std::max(rollLeft_ - dt, 0.0f);
  if (customLeft_ > 0.0f) customLeft_ = std::max(customLeft_ - dt, 0.0f);
  if (throwElapsed_ >= 0.0f) {
    const float before = throwElapsed_;
    throwElapsed_ += dt;
    // Compares the time before and after the step, so the release happens once, on the frame that
    // crosses the mark. With ThrowRelease 0.4, going from 0.35 to 0.45 triggers it. It is tested
    // before the end of the throw, so one long frame that passes both marks still releases.
    if (before < Timings.ThrowRelease && throwElapsed_ >= Timings.ThrowRelease) ReleaseGrenade();
    if (throwElapsed_ >= Timings.ThrowDuration) throwElapsed_ = -1.0f;
  }
  if (meleeElapsed_ >= 0.0f) {
    const float before = meleeElapsed_;
    meleeElapsed_ += dt;
    // Works like the release above: the blow lands on the one frame that crosses MeleeHit, before
    // the strike may end.
    if (before < Timings.MeleeHit && meleeElapsed_ >= Timings.MeleeHit) Strike();
    if (meleeElapsed_ >= Timings.MeleeDuration) meleeElapsed_ = -1.0f;
  }
}

// --- stance and cover -------------------------------------------------------

void CharacterMotor::UpdateStance() {
  const AI::Cover* cover = cover_.Get();
  // Behind a low cover the body ducks unless it aims over it.
  crouching_ = input_.crouch || IsRolling() || (cover && !cover->IsTall() && !aiming_);
  TellHeights(false);
}

void CharacterMotor::TellHeights(bool standing) {
  const float height = crouching_ ? Heights.CrouchHeight : Heights.StandingHeight;
  // Listeners hear the current height when it changes (and everything at start).
  if (!standing && height == currentHeight_) return;
  if (Holdout::CharacterController* cc = controller_.Get(); cc && height != currentHeight_) {
    cc->SetHeight(height);
    // The centre sits at half the height, so the feet stay at the object's origin when the height
    // changes. A height of 2 puts it at 1 and the capsule spans 0 to 2.
    cc->SetCenter({0.0f, height * 0.5f, 0.0f});
  }
  currentHeight_ = height;
  for (const auto& c : gameObject().components()) {
    auto* listener = dynamic_cast<AI::ICharacterHeightListener*>(c.get());
    if (!listener || !c->IsAlive()) continue;
    if (standing) listener->OnStandingHeight(Heights.StandingHeight);
    listener->OnCurrentHeight(height);
  }
}

void CharacterMotor::InputTakeCover() {
  std::array<Holdout::Collider*, 32> found;
  // Trigger colliders are included here, unlike in the bullet and line-of-fire rays, so a cover
  // marked by a trigger volume is found too.
  const int n = Holdout::Physics::OverlapSphere(world(), transform().position(), Timings.CoverRadius, found,
                                                AI::Layers::Cover, Holdout::QueryTriggerInteraction::Collide);
  AI::Cover* cover = nullptr;
  for (int i = 0; i < n && !cover; ++i)
    cover = AI::CoverSearch::Of(world()).Find(found[static_cast<std::size_t>(i)]->gameObject());
  // Asking again for the cover already taken changes nothing, so coverTakenAt_ stays where it was
  // first set. Another cover replaces the old one directly, with OnEnterCover and no OnLeaveCover
  // between.
  if (!cover || cover == cover_.Get()) return;
  cover_ = cover;
  // Move measures CoverLeaveDistance from this spot, not from the cover itself.
  coverTakenAt_ = transform().position();
  if (AI::Actor* actor = actor_.Get()) actor->OnEnterCover(*cover);
}

void CharacterMotor::InputLeaveCover() {
  if (!cover_.IsSet()) return;
  cover_ = nullptr;
  if (AI::Actor* actor = actor_.Get()) actor->OnLeaveCover();
}

AI::Cover* CharacterMotor::CurrentCover() const { return cover_.Get(); }

// --- read-outs -------------------------------------------------------------

Vector3 CharacterMotor::HeadDirection() const { return transform().forward(); }

Vector3 CharacterMotor::MoveDirection() const {
  // The limit is on the squared speed, so anything up to 0.01 m/s counts as standing still.
  return velocity_.sqrMagnitude() > 1e-4f ? velocity_.normalized() : Vector3::zero();
}

// --- grenades ----------------------------------------------------------------

const AI::IGrenade* CharacterMotor::PotentialGrenade() const {
  return inventory_ ? inventory_->NextGrenade() : nullptr;
}

// The point a throw toward this angle starts from. ReleaseGrenade uses it too, so an arc planned
// from here begins where the real one does.
Vector3 CharacterMotor::GrenadePathOrigin(float angle) const {
  return transform().position() + AI::Util::HorizontalVector(angle) * Grenades.OriginForward +
         Vector3(0, Grenades.OriginHeight, 0);
}

AI::GrenadeThrowSettings CharacterMotor::GrenadeSettings() const {
  AI::GrenadeThrowSettings s;
  s.MaxVelocity = Grenades.MaxVelocity;
  s.Gravity = Grenades.Gravity;
  s.Step = Grenades.Step;
  return s;
}

int CharacterMotor::CalculateGrenadePath(Vector3 start, Vector3 target, const AI::GrenadeThrowSettings& settings,
                                         float duration, float bounciness, std::span<Vector3> points) const {
  const GrenadeThrow flight{settings.MaxVelocity, settings.Gravity, duration, bounciness, settings.Step};
  // The qualifier is needed because this method hides the free function of the same name.
  const int n = Flintmarch::CalculateGrenadePath(start, target, flight, points);
  // Rays run a hand's breadth above the arc, so rolling along the floor is
  // not mistaken for hitting it.
  const Vector3 lift(0, 0.05f, 0);
  for (int i = 1; i < n; ++i) {
    Holdout::RaycastHit hit;
    const Vector3 a = points[static_cast<std::size_t>(i - 1)], b = points[static_cast<std::size_t>(i)];
    if (Holdout::Physics::Linecast(world(), a + lift, b + lift, hit, AI::Layers::Geometry,
                                   Holdout::QueryTriggerInteraction::Ignore)) {
      // The arc is cut at the first hit. If the segment from point 4 to point 5 is blocked, point
      // 5 moves to the hit and 6 points are returned.
      points[static_cast<std::size_t>(i)] = hit.point - lift;
      return i + 1;
    }
  }
  return n;
}

// --- death ---------------------------------------------------------------------

void CharacterMotor::WatchDeath() {
  AI::Actor* actor = actor_.Get();
  if (!actor) return;
  const bool alive = actor->IsAlive();
  // Acts only on the frame where the actor goes from alive to dead. The path and the cover are
  // given up here because the living branch of LateUpdate no longer runs, and a resurrected body
  // would otherwise still have them.
  if (wasAlive_ && !alive) {
    StopMoving();
    InputLeaveCover();
    AI::GeneratedAlert alert;
    alert.Position = transform().position();
    alert.Range = Timings.DeathAlertRange;
    alert.IsHostile = false;
    alert.Type = AI::AlertType::Death;
    alert.Object = &gameObject();
    alert.Actor = actor;
    AlertSystem::Of(world()).Generate(alert);
  }
  // Followed in both directions, so a character that was resurrected raises a new alert when it
  // dies again.
  wasAlive_ = alive;
}

}  // namespace Flintmarch
