/*
 * Keeps a character's state current for the AI through callbacks from its body and a height
 * measurement on each update. Enabling and disabling add and remove it in the world's actor
 * registry, and death or resurrection updates both the local flag and that registry. Cover
 * handling has two inputs, the cover the body has taken and one found near a destination;
 * RefreshCoverRegistration turns them into a single registration, with the taken cover winning.
 */
#include "ai/spatial/base_actor.h"

#include "ai/spatial/actors.h"
#include "ai/spatial/cover.h"
#include "ai/spatial/cover_search.h"
#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

HOLDOUT_REGISTER_CLASS(BaseActor, "BaseActor", [](auto& c) {
  c.Field("Side", &BaseActor::Side);
  c.Field("IsAggressive", &BaseActor::IsAggressive);
  c.Method("OnAlerted", &BaseActor::OnAlerted);
})

namespace {
// [m] a destination this close to the last place looked at keeps its cover.
constexpr float kCoverCheckDistance = 1.0f;
// [m] radius of the cover search around a destination.
constexpr float kCoverSearchRadius = 0.5f;
}  // namespace

// The flag records that a height was reported, so RelativeStandingTopPosition can tell a real
// value from the initial zero.
void BaseActor::OnStandingHeight(float value) {
  _hasStandingHeight = true;
  _standingHeight = value;
}

// The reported value is ignored because RefreshHeight measures the current height from the
// collider.
void BaseActor::OnCurrentHeight(float) {}

// The registry holds its own life flag, which actor searches read instead of IsAlive, so both must
// change together.
void BaseActor::OnDead() {
  _isAlive = false;
  Actors::Of(world()).SetAlive(*this, false);
}

void BaseActor::OnResurrect() {
  _isAlive = true;
  Actors::Of(world()).SetAlive(*this, true);
}

// The taken cover must be set before the refresh, which reads it to choose where to register.
void BaseActor::OnEnterCover(AI::Cover& cover) {
  _takenCover = &cover;
  RefreshCoverRegistration(transform().position());
}

// With no taken cover, the refresh falls back to the potential future cover, or ends the
// registration if there is none.
void BaseActor::OnLeaveCover() {
  _takenCover = nullptr;
  RefreshCoverRegistration(transform().position());
}

void BaseActor::OnAlerted() { _isAlerted = true; }

void BaseActor::Awake() {
  _body = GetComponent<Holdout::Rigidbody>();
  _collider = GetComponent<Holdout::Collider>();
  // The first live component that implements the health role wins. It is stored twice: the object
  // reference tells whether it still exists, and the role pointer gives access to its values.
  for (const auto& component : gameObject().components())
    if (auto* health = dynamic_cast<const ICharacterHealth*>(component.get()); health && component->IsAlive()) {
      _healthComponent = component.get();
      _health = health;
      break;
    }
  RefreshHeight();
}

void BaseActor::OnEnable() { Actors::Of(world()).Register(*this); }

void BaseActor::OnDisable() { Actors::Of(world()).Unregister(*this); }

void BaseActor::OnDestroy() { Actors::Of(world()).Unregister(*this); }

void BaseActor::Update() { RefreshHeight(); }

void BaseActor::RefreshHeight() {
  // Extents are half sizes, so 0.9 gives a height of 1.8. Without a collider the last height
  // stays.
  if (const Holdout::Collider* collider = _collider.Get()) _height = collider->bounds().extents.y * 2.0f;
}

Vector3 BaseActor::RelativeStandingTopPosition() const {
  return Vector3::up() * (_hasStandingHeight ? _standingHeight : _height);
}

Vector3 BaseActor::RelativeTopPosition() const { return Vector3::up() * _height; }

Vector3 BaseActor::StandingTopPosition() const { return transform().position() + RelativeStandingTopPosition(); }

Vector3 BaseActor::TopPosition() const { return transform().position() + RelativeTopPosition(); }

// _health is a plain pointer, so go through this check before using it; the component may have
// been destroyed since Awake.
const ICharacterHealth* BaseActor::LiveHealth() const {
  const Holdout::Object* component = _healthComponent.Get();
  return component && component->IsAlive() ? _health : nullptr;
}

float BaseActor::HealthFraction() const {
  const ICharacterHealth* health = LiveHealth();
  if (!health) return 1.0f;
  // A zero maximum has no meaningful fraction; such a character counts as spent.
  return health->GetMaxHealth() > 0.0f ? health->GetHealth() / health->GetMaxHealth() : 0.0f;
}

float BaseActor::Health() const {
  const ICharacterHealth* health = LiveHealth();
  return health ? health->GetHealth() : 1e9f;
}

// Distance is taken from the last searched position, not the last one passed in, so two steps of
// 0.6 m in one direction trigger a search on the second. This only remembers a cover; registering
// is left to RefreshCoverRegistration.
void BaseActor::LookForPotentialFutureCover(Vector3 position, bool force) {
  if (!force && Vector3::Distance(position, _potentialFutureCoverCheckPosition) < kCoverCheckDistance) return;
  _potentialFutureCover = nullptr;
  // Stored before the search, so an empty result is also kept for nearby destinations.
  _potentialFutureCoverCheckPosition = position;
  Util& util = Util::Of(world());
  const int count = Holdout::Physics::OverlapSphere(world(), position, kCoverSearchRadius, util.Colliders,
                                                    Layers::Cover, Holdout::QueryTriggerInteraction::Collide);
  // The first collider that yields a cover is accepted, with no comparison of distances.
  for (int i = 0; i < count; ++i)
    if (AI::Cover* cover = CoverSearch::GetCover(&util.Colliders[static_cast<std::size_t>(i)]->gameObject())) {
      _potentialFutureCover = cover;
      return;
    }
}

void BaseActor::RefreshCoverRegistration(Vector3 position) {
  AI::Cover* wanted = _takenCover ? _takenCover.Get() : _potentialFutureCover.Get();
  if (wanted != _registeredCover.Get()) {
    // Leaving the old cover before joining the new one keeps the actor listed on at most one.
    if (AI::Cover* old = _registeredCover.Get()) old->UnregisterUser(*this);
    _registeredCover = wanted;
  }
  // Runs even when the cover is unchanged, to update the position stored there.
  if (AI::Cover* cover = _registeredCover.Get()) cover->RegisterUser(*this, position);
}

}  // namespace Flintmarch::AI
