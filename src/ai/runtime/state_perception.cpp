// The perception half of an agent's State: events, the target record, the
// scans for friends and very close enemies, and the deferred sightings of
// deaths, resurrections and spawns.
#include <algorithm>

#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/actors.h"
#include "ai/spatial/ai_util.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/cover_search.h"
#include "ai/spatial/generated_alert.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace Flintmarch::AI {

namespace {
using Holdout::Vector3;

float distance(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }

bool contains(const std::vector<Holdout::Ref<Holdout::GameObject>>& list, const Holdout::GameObject* object) {
  return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.Get() == object; });
}

// Erases the first match and stops. That is enough for the pending lists, because Feed adds an
// object just when contains finds none. An object that is not in the list leaves it as it was.
void remove(std::vector<Holdout::Ref<Holdout::GameObject>>& list, const Holdout::GameObject* object) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.Get() == object; });
  if (it != list.end()) list.erase(it);
}

AI::Value vector3(Vector3 v) { return AI::Value(v, ValueType::Vector3); }
}  // namespace

// --- The body -------------------------------------------------------------------

void State::bindActor(AI::Actor* actor) {
  // The state holds plain pointers to the body and its animator and owns neither, so it has to be
  // rebound, or cleared with null, before they go away.
  _actor = actor;
  // The animation controller may sit on the model below the body.
  _animator = actor ? actor->gameObject().GetComponentInChildren<Holdout::Animator>() : nullptr;
}

Holdout::GameObject* State::Object() const { return _actor ? &_actor->gameObject() : nullptr; }

bool State::actorIsAlive() const { return _actor && _actor->IsAlive(); }

// Through the world's actor registry: GetComponent<BaseActor> would skip a
// dead character, whose IsAlive hides the component's own.
AI::BaseActor* State::actorOf(const Holdout::GameObject* object) const { return Actors::Of(world_).Get(object); }

Holdout::GameObject* State::sceneObjectOf(const AI::Value& value) {
  // SceneObject() reads as none unless the reference is a live GameObject.
  return static_cast<Holdout::GameObject*>(value.SceneObject().Get());
}

Vector3 State::positionOf(const Holdout::GameObject& object) { return object.transform().position(); }

// Without an actor this returns a default vector rather than a failure, so a caller that needs a
// true distance has to test _actor first, as onSound and trackTarget do.
Vector3 State::selfPosition() const { return _actor ? _actor->transform().position() : Vector3(); }

Vector3 State::selfForward() const { return _actor ? _actor->transform().forward() : Vector3::forward(); }

// False can also mean that there is no actor to compare with. Callers that read false as "enemy"
// rule that out beforehand, as onHit, feedSpecific and updateFriendsAndCloseEnemies do.
bool State::sameSide(const AI::BaseActor& other) const { return _actor && other.Side == _actor->Side; }

// --- Built-in values ------------------------------------------------------------

AI::Value State::GetBuiltin(BuiltinValue id) {
  // Cases that need the body or its gun fall back when there is none: zero for health and bullets,
  // false for the yes/no values, Fist for the weapon type. A brain can therefore read them without
  // first asking whether the agent has a body.
  switch (id) {
    case BuiltinValue::Self: return AI::Value(Object());
    case BuiltinValue::SelfPosition: return vector3(selfPosition());
    case BuiltinValue::AliveTime: return AI::Value(_timeAlive);
    case BuiltinValue::ViewDistance: return AI::Value(ViewDistance);
    case BuiltinValue::FieldOfView: return AI::Value(FieldOfView);
    case BuiltinValue::Target: return AI::Value(Target.Get());
    case BuiltinValue::TargetPosition: return vector3(TargetPosition);
    case BuiltinValue::AimTarget: return vector3(aimTarget());
    // The flag is joined with a target test because the reference turns empty by itself when the
    // object is destroyed, while IsTargetVisible keeps its last value until the next sight test.
    case BuiltinValue::IsTargetVisible: return AI::Value(Target.Get() != nullptr && IsTargetVisible);
    case BuiltinValue::HasTarget: return AI::Value(Target.Get() != nullptr);
    case BuiltinValue::HasNoTarget: return AI::Value(Target.Get() == nullptr);
    case BuiltinValue::TargetInvisibleTime: return AI::Value(TargetInvisibleTime);
    case BuiltinValue::TargetVisibleTime: return AI::Value(TargetVisibleTime);
    case BuiltinValue::HealthFraction: return AI::Value(_actor ? _actor->HealthFraction() : 0.0f);
    case BuiltinValue::IsArmed: return AI::Value(_actor != nullptr && _actor->IsEquipped());
    case BuiltinValue::EquipppedWeaponType: {
      const IGun* gun = _actor ? _actor->Weapon().Gun() : nullptr;
      return AI::Value(gun ? gun->GetWeaponType() : WeaponType::Fist);
    }
    case BuiltinValue::TotalBulletsLeft: {
      const IGun* gun = _actor ? _actor->Weapon().Gun() : nullptr;
      return AI::Value(gun ? static_cast<float>(gun->GetTotalBulletsLeft()) : 0.0f);
    }
    case BuiltinValue::LoadedBulletsLeft: {
      const IGun* gun = _actor ? _actor->Weapon().Gun() : nullptr;
      return AI::Value(gun ? static_cast<float>(gun->GetLoadedBulletsLeft()) : 0.0f);
    }
    case BuiltinValue::IsAlive: return AI::Value(actorIsAlive());
    case BuiltinValue::HasMelee: return AI::Value(_actor != nullptr && _actor->Weapon().HasMelee());
    case BuiltinValue::IsInCover: return AI::Value(_actor != nullptr && _actor->Cover() != nullptr);
  }
  return AI::Value();
}

Vector3 State::aimTarget() {
  Vector3 point = TargetPosition;
  if (!IsTargetVisible && !WasTargetLastSeenNearCover) point = point + selfForward() * 4.0f;
  const AI::BaseActor* target = TargetActor.Get();
  if (!target) return point + Vector3::up() * 1.5f;
  // The factor scales the offset to the target's top. For an offset 2 units high, an agent without
  // a gun aims 1 unit above the point (2 * 0.5) and one with a gun 1.5 units (2 * 0.75).
  const float factor = _actor && !_actor->Weapon().Gun() ? 0.5f : 0.75f;
  const AI::Cover* cover = target->Cover();
  // For a target in cover the choice depends on where this agent stands: in front of the cover it
  // uses the same top as for a target in the open, otherwise the standing top.
  const Vector3 offset = !cover || cover->IsInFront(selfPosition(), false) ? target->RelativeTopPosition()
                                                                           : target->RelativeStandingTopPosition();
  return point + offset * factor;
}

// --- Events ---------------------------------------------------------------------

void State::Feed(AIEvent type, bool isHeard) {
  EventDesc desc;
  desc.Type = type;
  Feed(desc, isHeard);
}

void State::Feed(AIEvent type, const AI::Value& value0, bool isHeard) {
  EventDesc desc;
  desc.Type = type;
  desc.Value0 = value0;
  Feed(desc, isHeard);
}

void State::Feed(AIEvent type, const AI::Value& value0, const AI::Value& value1, bool isHeard) {
  EventDesc desc;
  desc.Type = type;
  desc.Value0 = value0;
  desc.Value1 = value1;
  Feed(desc, isHeard);
}

void State::Feed(AIEvent type, const AI::Value& value0, const AI::Value& value1, const AI::Value& value2,
                 bool isHeard) {
  EventDesc desc;
  desc.Type = type;
  desc.Value0 = value0;
  desc.Value1 = value1;
  desc.Value2 = value2;
  Feed(desc, isHeard);
}

void State::Feed(AIEvent type, const AI::Value& value0, const AI::Value& value1, const AI::Value& value2,
                 const AI::Value& value3, bool isHeard) {
  EventDesc desc;
  desc.Type = type;
  desc.Value0 = value0;
  desc.Value1 = value1;
  desc.Value2 = value2;
  desc.Value3 = value3;
  Feed(desc, isHeard);
}

// A death goes in as heard, which passes the visibility wait in the main Feed, so the agent learns
// of it without seeing the body. One alert can give two events: the death of an enemy feeds Dead
// and then HearEnemySound. An alert whose actor is gone feeds nothing.
void State::Feed(const GeneratedAlert& alert) {
  const AI::BaseActor* source = alert.Actor.Get();
  if (alert.Type == AlertType::Death && source) Feed(AIEvent::Dead, AI::Value(&source->gameObject()), true);
  if (source && _actor && source->Side != _actor->Side)
    Feed(AIEvent::HearEnemySound, vector3(alert.Position), AI::Value(alert.Object.Get()), true);
}

// Holds back unseen sightings, then reports to the observer, queues the event to the layers and
// last runs the agent's own reactions. Reactions call Feed again, so derived events queue behind
// their cause: the death of the current target queues Dead, then TargetDead and, with
// UnsetDeadTargets, NoTarget. Without a brain the event is dropped.
void State::Feed(const EventDesc& desc, bool isHeard) {
  if (!_brain) return;
  const AI::Brain& brain = *_brain;
  const AIEvent type = desc.Type;

  // Deaths, resurrections and spawns the agent cannot see wait until it does.
  Holdout::GameObject* obj = nullptr;
  if (type == AIEvent::Dead || type == AIEvent::Resurrected || type == AIEvent::Spawned) {
    obj = sceneObjectOf(desc.Value0);
    // An event about an object that no longer exists ends here, which also lets the reactions
    // below dereference obj for these three types.
    if (!obj) return;
    const bool onlyVisible = type == AIEvent::Dead          ? brain.OnlyVisibleDeath
                             : type == AIEvent::Resurrected ? brain.OnlyVisibleResurrection
                                                            : brain.OnlyVisibleSpawn;
    // Deaths and resurrections share a list because they are two states of the same object. Which
    // one to report is settled when it comes into view: checkPending reads IsAlive at that moment.
    auto& pending = type == AIEvent::Spawned ? _spawnCheck : _deathCheck;
    if (onlyVisible && !isHeard && !isVisible(obj, type == AIEvent::Dead ? 1.25f : 1.0f)) {
      if (!contains(pending, obj)) pending.emplace_back(obj);
      return;
    }
    // The agent knows now, so a waiting entry has to go; left in place, it would feed an event for
    // the same object again at the next sighting.
    remove(pending, obj);
  }

  if (_observer) _observer->OnEventFed(*this, desc, isHeard);
  for (int i = static_cast<int>(Layers.size()) - 1; i >= 0; --i) Layers[static_cast<std::size_t>(i)].Add(desc);

  switch (type) {
    case AIEvent::TargetVisible:
      // The target may have died out of sight. When its body comes into view, UnsetTarget ends the
      // pursuit, and NoTarget follows TargetVisible in the queues.
      if (brain.UnsetDeadTargets && TargetActor.Get() && !TargetActor->IsAlive()) UnsetTarget();
      break;
    case AIEvent::Search: WasSearchTriggered = true; break;
    case AIEvent::Investigate: WasInvestigationTriggered = true; break;
    case AIEvent::GetHit: onHit(desc); break;
    case AIEvent::HearEnemySound: onSound(desc); break;
    case AIEvent::HearFriendTarget: onFriendTarget(desc); break;
    case AIEvent::Dead:
      // This test has to come before the TargetDead line. That event can unset the target, and the
      // agent would then look as if it had had none and start a Search at the body of the target
      // it just lost.
      if (!Target.Get() && brain.SearchIfFindDeathWithNoTarget) Feed(AIEvent::Search, vector3(positionOf(*obj)), false);
      if (Target.Get() == obj) Feed(AIEvent::TargetDead, false);
      if (brain.GenerateSpecificDeathEvents)
        feedSpecific(*obj, desc.Value0, AIEvent::SelfDead, AIEvent::FriendDead, AIEvent::EnemyDead);
      break;
    case AIEvent::TargetDead:
      if (brain.UnsetDeadTargets) UnsetTarget();
      break;
    case AIEvent::Resurrected:
      if (brain.GenerateSpecificResurrectionEvents)
        feedSpecific(*obj, desc.Value0, AIEvent::SelfResurrected, AIEvent::FriendResurrected,
                     AIEvent::EnemyResurrected);
      break;
    case AIEvent::Spawned:
      if (brain.GenerateSpecificSpawnEvents)
        feedSpecific(*obj, desc.Value0, AIEvent::SelfSpawned, AIEvent::FriendSpawned, AIEvent::EnemySpawned);
      break;
    default: break;
  }
}

// Sorts the object into self, friend or enemy as seen by this agent. The self event carries no
// value, the other two pass the object on, and an object that the registry does not know as an
// actor gives no event.
void State::feedSpecific(const Holdout::GameObject& obj, const AI::Value& value0, AIEvent self, AIEvent friendly,
                         AIEvent enemy) {
  if (!_actor) return;
  if (&obj == Object()) {
    Feed(self, false);
    return;
  }
  if (const AI::BaseActor* other = actorOf(&obj)) Feed(sameSide(*other) ? friendly : enemy, value0, false);
}

// Value2 holds the attacker, and Value0 is handed on as the value of a Search. An attacker that is
// not a registered actor can at most start that Search, and just while there is no target. A known
// enemy becomes the target at once, even if the agent sees another one; a hit from its own side
// changes nothing.
void State::onHit(const EventDesc& desc) {
  const AI::Brain& brain = *_brain;
  if (!brain.HandleReceivedHits) return;
  Holdout::GameObject* attackerObject = sceneObjectOf(desc.Value2);
  const AI::BaseActor* attacker = actorOf(attackerObject);
  if (!attacker) {
    if (brain.SearchIfUnknownEnemies && !Target.Get()) Feed(AIEvent::Search, desc.Value0, false);
  } else if (_actor && !sameSide(*attacker) && brain.SetAttackerAsTarget) {
    SetTarget(attackerObject);
  }
}

void State::onSound(const EventDesc& desc) {
  const AI::Brain& brain = *_brain;
  if (!brain.ReactToEnemySounds) return;
  Holdout::GameObject* source = sceneObjectOf(desc.Value1);
  // With no target in sight, a sound made by a known actor gives a new target without a range
  // check. The distance rules below protect just a target that the agent can see.
  if (!IsTargetVisible) {
    if (source && actorOf(source))
      SetTarget(source);
    else if (WasSearchTriggered)
      Feed(AIEvent::Search, desc.Value0, false);
    return;
  }
  if (!brain.SetVeryCloseTargets || !_actor || !source) return;
  const float threshold = brain.SetCloseTargetThreshold;
  const Vector3 self = selfPosition();
  const Holdout::GameObject* target = Target.Get();
  // A visible target is given up just when it is beyond the threshold and the source is inside it.
  // With a threshold of 5, a target at 8 and a source at 3 the agent switches; with the target at
  // 4 it stays.
  if ((!target || distance(positionOf(*target), self) > threshold) && distance(positionOf(*source), self) < threshold)
    SetTarget(source);
}

void State::onFriendTarget(const EventDesc& desc) {
  const AI::Brain& brain = *_brain;
  if (!brain.ReactToFriendTargets) return;
  // SpreadTargetToFriends fills these slots: the target, its position as the friend knows it, and
  // whether the friend sees it.
  Holdout::GameObject* friendTarget = sceneObjectOf(desc.Value0);
  const Vector3 friendPosition = desc.Value1.Vector;
  const bool friendSees = desc.Value2.Bool();
  // What the agent sees outranks what it is told: with a visible target of its own, neither branch
  // applies. For a target both share, the friend's position is taken just when the friend sees it,
  // so one guess does not overwrite another.
  if (!Target.Get()) {
    if (brain.SetFriendTargetIfNone) SetTargetAt(friendTarget, friendPosition);
  } else if (!IsTargetVisible) {
    if (Target.Get() == friendTarget) {
      if (friendSees && brain.UpdateFriendTargetIfSameAndVisible) SetTargetPosition(friendPosition);
    } else if (brain.SetNewFriendTargetIfOwnInvisible) {
      SetTargetAt(friendTarget, friendPosition);
    }
  }
}

// --- The target record ------------------------------------------------------------

void State::UnsetTarget() {
  // Read before the fields are cleared, so that NoTarget is fed just when a target was really
  // lost. The event goes out last, and its handling finds the record already empty.
  const bool hadTarget = Target.Get() != nullptr;
  IsTargetVisible = false;
  WasTargetLastSeenNearCover = false;
  WasTargetTooClose = false;
  WasInvestigationTriggered = false;
  Target = nullptr;
  TargetActor = nullptr;
  TargetVisibleTime = 0.0f;
  TargetInvisibleTime = 0.0f;
  if (hadTarget) Feed(AIEvent::NoTarget, false);
}

bool State::changeTarget(Holdout::GameObject* value) {
  // For a new target the result is true whatever the old visibility was. The sight test that
  // follows therefore feeds TargetInvisible if the target is hidden, and adds no event to
  // NewTarget if it is in view.
  if (value && value != Target.Get()) {
    Target = value;
    TargetActor = actorOf(value);
    WasTargetTooClose = false;
    IsTargetVisible = false;
    Feed(AIEvent::NewTarget, false);
    return true;
  }
  // Read before the flag is cleared. Dropping a target that was visible returns true, so the
  // following sight test, which finds nothing, feeds TargetInvisible after NoTarget.
  const bool previous = IsTargetVisible;
  if (!value && Target.Get()) {
    WasTargetTooClose = false;
    IsTargetVisible = false;
    Target = nullptr;
    TargetActor = nullptr;
    Feed(AIEvent::NoTarget, false);
  }
  return previous;
}

void State::moveTargetPosition(Vector3 position, float threshold) {
  if (distance(position, TargetPosition) <= threshold) return;
  Feed(AIEvent::NewTargetPosition, false);
  TargetPosition = position;
}

// The steps build on each other: switch the target, store its position, test the sight, then tell
// friends, who so receive the new position and visibility. A null value clears the target but
// leaves the last position in place. A brain has to be bound.
void State::SetTarget(Holdout::GameObject* value) {
  const bool previous = changeTarget(value);
  WasInvestigationTriggered = false;
  if (value) WasSearchTriggered = false;
  if (value) moveTargetPosition(positionOf(*value), 0.1f);
  UpdateTargetVisibility(previous);
  if (_brain->TellFriendsAboutTarget) SpreadTargetToFriends(_brain->CommunicationDistance);
}

// Differs from SetTarget in where the position comes from: the caller supplies it, for example
// from a friend's report, so the agent does not learn where the object really is. The position is
// stored even when value is null.
void State::SetTargetAt(Holdout::GameObject* value, Vector3 position) {
  const bool previous = changeTarget(value);
  WasInvestigationTriggered = false;
  if (value) WasSearchTriggered = false;
  moveTargetPosition(position, 0.01f);
  UpdateTargetVisibility(previous);
  if (_brain->TellFriendsAboutTarget) SpreadTargetToFriends(_brain->CommunicationDistance);
}

void State::SetTargetPosition(Vector3 position) {
  WasInvestigationTriggered = false;
  if (Target.Get()) WasSearchTriggered = false;
  // The latches are reset before this return, so a repeated report of the same place can still
  // lead to another Investigate event.
  if (distance(position, TargetPosition) <= 0.01f) return;
  Feed(AIEvent::NewTargetPosition, false);
  TargetPosition = position;
  UpdateTargetVisibility(IsTargetVisible);
}

// Compares the test with the value passed in rather than the stored flag, which lets changeTarget
// decide what counts as a change. Just a change restarts both timers and feeds an event; an
// unchanged result leaves them running.
void State::UpdateTargetVisibility(bool previousValue) {
  bool visible = false;
  const Holdout::GameObject* target = Target.Get();
  if (target && _actor) {
    const AI::BaseActor* targetActor = TargetActor.Get();
    const Vector3 aim = targetActor ? targetActor->TopPosition() : positionOf(*target) + Vector3::up() * 1.5f;
    visible = AIUtil::IsInSight(*_actor, aim, ViewDistance, FieldOfView, 1.0f);
  }
  IsTargetVisible = visible;
  if (visible == previousValue) return;
  if (target) WasSearchTriggered = false;
  WasInvestigationTriggered = false;
  TargetVisibleTime = 0.0f;
  TargetInvisibleTime = 0.0f;
  if (visible) {
    Feed(AIEvent::TargetVisible, false);
  } else {
    // Settled before the event goes out and kept while the target stays hidden, because it selects
    // the investigation wait in trackTarget and the aim point in aimTarget.
    WasTargetLastSeenNearCover = isTargetNearCover();
    Feed(AIEvent::TargetInvisible, false);
  }
}

// Cover taken by the target itself answers at once. Otherwise the search runs around the last
// known position, and a cover counts when this agent is not in front of it. The results sit in a
// buffer shared through Util, of which just the first n entries belong to this query.
bool State::isTargetNearCover() {
  if (const AI::BaseActor* targetActor = TargetActor.Get(); targetActor && targetActor->Cover()) return true;
  Util& util = Util::Of(world_);
  const int n = Holdout::Physics::OverlapSphere(world_, TargetPosition, _brain->CoverCheckRange, util.Colliders,
                                                Layers::Cover, Holdout::QueryTriggerInteraction::Collide);
  const Vector3 self = selfPosition();
  for (int i = 0; i < n; ++i) {
    const AI::Cover* cover = CoverSearch::GetCover(&util.Colliders[static_cast<std::size_t>(i)]->gameObject());
    if (cover && !cover->IsInFront(self, false)) return true;
  }
  return false;
}

// The height lifts the tested point above the object's position. The agent counts as visible to
// itself in whatever direction it looks, so its own death does not wait in the pending list;
// without an actor it sees nothing.
bool State::isVisible(const Holdout::GameObject* obj, float height) {
  if (!obj) return false;
  if (obj == Object()) return true;
  if (!_actor) return false;
  return AIUtil::IsInSight(*_actor, positionOf(*obj) + Vector3::up() * height, ViewDistance, FieldOfView, 1.0f);
}

bool State::SpreadTargetToFriends(float) {
  Holdout::GameObject* target = Target.Get();
  if (!target) return false;
  EventDesc& e = _shareScratch;
  e.Type = AIEvent::HearFriendTarget;
  e.Value0 = AI::Value(target);
  e.Value1 = vector3(TargetPosition);
  e.Value2 = AI::Value(IsTargetVisible);
  e.Value3 = AI::Value(Object());
  const StateRegistry& registry = StateRegistry::Of(world_);
  bool told = false;
  for (int i = 0; i < _friendCount; ++i) {
    State* other = registry.Get(_friends[static_cast<std::size_t>(i)]);
    // A handle whose state is gone reads as null; the friend list dates from the last scan and may
    // still name it.
    if (!other) continue;
    const Holdout::GameObject* otherObject = other->Object();
    if (otherObject && (otherObject == TargetSenderThisFrame.Get() || otherObject == TargetSenderLastFrame.Get()))
      continue;
    told = true;
    // A friend who already sees this target counts as told but is spared the event, which would
    // bring it nothing new.
    if (other->Target.Get() == target && other->IsTargetVisible) continue;
    other->Feed(e, false);
  }
  // The timer is left running when nobody was told, so trackTarget tries again on the next frame
  // instead of waiting for another CommunicateDelay.
  if (!told) return false;
  TargetSendTimer = 0.0f;
  TargetSenderThisFrame = Object();
  return true;
}

// --- Per-frame tracking and scans ---------------------------------------------------

void State::trackTarget() {
  const AI::Brain& brain = *_brain;
  Holdout::GameObject* target = Target.Get();
  if (target && IsTargetVisible) {
    moveTargetPosition(positionOf(*target), 0.01f);
    TargetVisibleTime += _dt;
    TargetInvisibleTime = 0.0f;
    if (brain.TellFriendsAboutTarget && TargetSendTimer > brain.CommunicateDelay)
      SpreadTargetToFriends(brain.CommunicationDistance);
    TargetSendTimer += _dt;
    return;
  }
  if (target) {
    TargetVisibleTime = 0.0f;
    TargetInvisibleTime += _dt;
    const float wait = WasTargetLastSeenNearCover ? brain.CoverInvestigationTimer : brain.UncoveredInvestigationTimer;
    // Feed sets the latch itself when it handles Investigate, so the event comes once until the
    // latch is reset. With a wait of 3 and frames of 0.5, the sixth frame reaches 3.0, which is
    // not above the wait, and the seventh fires at 3.5.
    if (brain.TriggerInvestigation && !WasInvestigationTriggered && TargetInvisibleTime > wait)
      Feed(AIEvent::Investigate, vector3(TargetPosition), false);
    // Measured to the last known position, not to the object, so the agent reacts to where it
    // believes the target is. The latch is set here, not in Feed; changeTarget and UnsetTarget arm
    // it again.
    if (brain.TriggerTargetTooClose && !WasTargetTooClose && _actor &&
        distance(selfPosition(), TargetPosition) <= brain.TargetTooCloseThreshold) {
      Feed(AIEvent::TargetTooClose, false);
      WasTargetTooClose = true;
    }
    return;
  }
  TargetVisibleTime = 0.0f;
  TargetInvisibleTime = 0.0f;
  if (!brain.SetVisibleTargetIfNone || _targetSearchDelay > 0.0f) return;
  if (_actor) {
    AIUtil& util = AIUtil::Of(world_);
    const float radius = _actor->GetViewDistance(ViewDistance, false);
    const Vector3 self = selfPosition();
    const int n = util.FindActors(self, radius, _actor);
    AI::BaseActor* best = nullptr;
    float bestDistance = 0.0f;
    for (int i = 0; i < n; ++i) {
      AI::BaseActor* other = util.Actors[static_cast<std::size_t>(i)];
      if (!other || sameSide(*other)) continue;
      if (!AIUtil::IsInSight(*_actor, other->TopPosition(), radius, FieldOfView, 1.0f)) continue;
      const float d = distance(positionOf(other->gameObject()), self);
      // The first candidate is taken whatever its distance, since bestDistance holds nothing yet.
      // Later ones have to be strictly nearer, so the earlier one stays on a tie.
      if (!best || d < bestDistance) {
        best = other;
        bestDistance = d;
      }
    }
    if (best) SetTarget(&best->gameObject());
  }
  // The wait starts anew whether or not an enemy was found. Its random length keeps agents that
  // began together from repeating this costly scan in the same frames.
  _targetSearchDelay = RandomRange(0.4f, 0.6f);
}

void State::updateFriendsAndCloseEnemies() {
  if (!_actor) {
    _friendCount = 0;
    _closeEnemyCount = 0;
    return;
  }
  const AI::Brain& brain = *_brain;
  const float threshold = brain.SetCloseTargetThreshold;
  const float communication = brain.CommunicationDistance;
  const Vector3 self = selfPosition();
  const Holdout::GameObject* target = Target.Get();
  // Close enemies are gathered just when a switch could follow. With a threshold of 5, a target at
  // 3 makes the scan skip them, while a target at 9, or none, lets it collect.
  const bool collect =
      brain.SetVeryCloseTargets && (!target || distance(positionOf(*target), self) > threshold);
  const bool small = communication < threshold;

  AIUtil& util = AIUtil::Of(world_);
  const int n = util.FindActors(self, communication, true, _actor);
  // The lists grow but do not shrink, which saves allocations. Entries past _friendCount and
  // _closeEnemyCount are leftovers of earlier scans and must not be read.
  if (static_cast<int>(_friends.size()) < n) _friends.resize(static_cast<std::size_t>(n));
  if (static_cast<int>(_closeEnemies.size()) < n) _closeEnemies.resize(static_cast<std::size_t>(n));
  _friendCount = 0;
  _closeEnemyCount = 0;
  const StateRegistry& registry = StateRegistry::Of(world_);
  for (int i = 0; i < n; ++i) {
    AI::BaseActor* other = util.Actors[static_cast<std::size_t>(i)];
    if (!other) continue;
    const float d = distance(positionOf(other->gameObject()), self);
    if (sameSide(*other)) {
      if (small && d > communication) continue;
      // Friends are kept as handles and looked up at each use, because another agent's state can
      // disappear between scans. An actor on the same side without a live state is left out.
      const StateHandle handle = registry.HandleOf(&other->gameObject());
      if (!registry.Get(handle)) continue;
      _friends[static_cast<std::size_t>(_friendCount++)] = handle;
    } else if (collect && (small || d <= threshold) && isVisible(&other->gameObject(), 1.0f)) {
      _closeEnemies[static_cast<std::size_t>(_closeEnemyCount++)] = other;
    }
  }
}

// Keeps a target that is already inside the threshold. Otherwise the nearest of the gathered
// enemies becomes the target, with distances measured afresh and enemies destroyed since the scan
// passed over.
void State::checkVeryCloseEnemies() {
  const float threshold = _brain->SetCloseTargetThreshold;
  const Vector3 self = selfPosition();
  if (const Holdout::GameObject* target = Target.Get(); target && distance(positionOf(*target), self) < threshold)
    return;
  if (_closeEnemyCount == 0) return;
  AI::BaseActor* best = nullptr;
  float bestDistance = 0.0f;
  for (int i = 0; i < _closeEnemyCount; ++i) {
    AI::BaseActor* other = _closeEnemies[static_cast<std::size_t>(i)].Get();
    if (!other) continue;
    const float d = distance(positionOf(other->gameObject()), self);
    if (!best || d < bestDistance) {
      best = other;
      bestDistance = d;
    }
  }
  if (best) SetTarget(&best->gameObject());
}

State* State::Friend(int index) const {
  // The count is the limit here, not the vector's size, since older entries remain behind it. A
  // valid index can still give null when that friend's state is gone.
  if (index < 0 || index >= _friendCount) return nullptr;
  return StateRegistry::Of(world_).Get(_friends[static_cast<std::size_t>(index)]);
}

AI::BaseActor* State::CloseEnemy(int index) const {
  if (index < 0 || index >= _closeEnemyCount) return nullptr;
  return _closeEnemies[static_cast<std::size_t>(index)].Get();
}

void State::CheckDeathsAndSpawns() {
  checkPending(_deathCheck, false);
  checkPending(_spawnCheck, true);
}

void State::checkPending(std::vector<Holdout::Ref<Holdout::GameObject>>& pending, bool spawns) {
  // Feeding may change the pending list; walk a copy and remove afterwards.
  _checkPass.assign(pending.begin(), pending.end());
  _checkRemove.clear();
  for (const auto& ref : _checkPass) {
    Holdout::GameObject* obj = ref.Get();
    // A destroyed object can never be seen again; it would keep the check
    // running for ever.
    if (!obj) {
      _checkRemove.push_back(ref);
      continue;
    }
    if (!isVisible(obj, 1.0f)) continue;
    // An object that is not a registered actor gives no event but still leaves the list once seen,
    // so it is not tested again every time.
    if (const AI::BaseActor* actor = actorOf(obj)) {
      // The event follows the state at the sighting, not the one that put the object on the list.
      // An actor that died unseen and was revived before it came into view is reported as
      // Resurrected, with no Dead before it.
      const AIEvent type = spawns ? AIEvent::Spawned : (actor->IsAlive() ? AIEvent::Resurrected : AIEvent::Dead);
      Feed(type, AI::Value(obj), false);
    }
    _checkRemove.push_back(ref);
  }
  for (const auto& ref : _checkRemove) {
    // Feed may already have removed this entry, and its reactions may have shifted others, so the
    // entry is searched for again and a missing one is no error.
    auto it = std::find(pending.begin(), pending.end(), ref);
    if (it != pending.end()) pending.erase(it);
  }
}

}  // namespace Flintmarch::AI
