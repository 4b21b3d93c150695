#pragma once
// Every character that the graph AI can see, target, count or command carries
// a BaseActor on its scene object, next to its collision volume. It knows the
// character's side, its heights, whether it lives and is alerted, and keeps
// the character registered as the user of at most one cover.
#include <cstdint>

#include "ai/spatial/character_roles.h"
#include "ai/spatial/cover.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"

namespace Flintmarch::AI {

class BaseActor : public Holdout::Behaviour, public ICharacterHeightListener, public ICharacterDeathListener {
  HOLDOUT_CLASS(BaseActor, Holdout::Behaviour)
 public:
  // Editor tooltip: "Team number used by the AI."
  std::int32_t Side = 0;
  // Editor tooltip: "Is the actor aggresive. Value used by the AI. Owning AI usually overwrites the value if present."
  bool IsAggressive = true;

  // --- callbacks ---------------------------------------------------------
  void OnStandingHeight(float value) override;
  void OnCurrentHeight(float value) override;
  void OnDead() override;
  void OnResurrect() override;
  // The body has taken `cover` (it stays its Cover until OnLeaveCover).
  virtual void OnEnterCover(AI::Cover& cover);
  virtual void OnLeaveCover();
  // One-way: an alerted actor stays alerted.
  virtual void OnAlerted();

  // --- life cycle --------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // --- read-outs ---------------------------------------------------------
  bool IsAlive() const { return _isAlive; }
  Holdout::Collider* Collider() const { return _collider.Get(); }
  Holdout::Rigidbody* Body() const { return _body.Get(); }
  // The cover the body is in (not the one it is registered on).
  AI::Cover* Cover() const { return _takenCover.Get(); }
  // The cover on which this actor is registered as a user.
  AI::Cover* RegisteredCover() const { return _registeredCover.Get(); }
  // The cover found at the current move destination.
  AI::Cover* PotentialFutureCover() const { return _potentialFutureCover.Get(); }
  Holdout::Vector3 RelativeStandingTopPosition() const;
  Holdout::Vector3 RelativeTopPosition() const;
  // The AI's eye point.
  Holdout::Vector3 StandingTopPosition() const;
  Holdout::Vector3 TopPosition() const;
  // Health / MaxHealth of the health component; 1 without one.
  float HealthFraction() const;
  // Health of the health component; 1e9 without one.
  float Health() const;
  bool IsAlerted() const { return _isAlerted; }

 protected:
  // Looks for a cover around `position` (at most once per metre of change
  // unless `force`) and remembers it as the potential future cover.
  void LookForPotentialFutureCover(Holdout::Vector3 position, bool force);
  // Registers on the taken cover, else on the potential future one, at `position`.
  void RefreshCoverRegistration(Holdout::Vector3 position);
  // _height from the collision volume's bounds.
  void RefreshHeight();

  bool _hasStandingHeight = false;
  float _standingHeight = 0.0f;  // [m]
  float _height = 0.0f;          // [m]
  bool _isAlive = true;
  Holdout::Ref<AI::Cover> _takenCover;
  Holdout::Ref<AI::Cover> _potentialFutureCover;
  Holdout::Vector3 _potentialFutureCoverCheckPosition;
  Holdout::Ref<AI::Cover> _registeredCover;
  Holdout::Ref<Holdout::Collider> _collider;
  Holdout::Ref<Holdout::Rigidbody> _body;
  // The health component, and its role seen through _health while it lives.
  Holdout::ObjectRef _healthComponent;
  const ICharacterHealth* _health = nullptr;
  bool _isAlerted = false;

 private:
  const ICharacterHealth* LiveHealth() const;
};

}  // namespace Flintmarch::AI
