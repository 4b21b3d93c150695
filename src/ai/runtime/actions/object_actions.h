#pragma once
// Actions over scene objects, the animator and audio.
#include "ai/model/base_action.h"

namespace Flintmarch::AI {

// Switches an object (or every object of an array) on.
class Activate : public BaseAction {
  FLINTMARCH_ATTACHMENT(Activate, BaseAction)
 public:
  AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Switches an object (or every object of an array) off.
class Deactivate : public BaseAction {
  FLINTMARCH_ATTACHMENT(Deactivate, BaseAction)
 public:
  AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Copies an object in place; the copy is the result's value.
class Instantiate : public BaseAction {
  FLINTMARCH_ATTACHMENT(Instantiate, BaseAction)
 public:
  AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Copies an object to a position; the copy is the result's value.
class InstantiateAt : public BaseAction {
  FLINTMARCH_ATTACHMENT(InstantiateAt, BaseAction)
 public:
  AI::Value Object{static_cast<Holdout::GameObject*>(nullptr)};
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Fires a trigger parameter of the body's animation controller.
class SetAnimatorTrigger : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetAnimatorTrigger, BaseAction)
 public:
  AI::Value Name{""};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Sets a float or bool parameter of the body's animation controller.
class SetAnimatorValue : public BaseAction {
  FLINTMARCH_ATTACHMENT(SetAnimatorValue, BaseAction)
 public:
  AI::Value Name{""};
  AI::Value Value;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Plays a clip once at a position.
class PlayAudioAt : public BaseAction {
  FLINTMARCH_ATTACHMENT(PlayAudioAt, BaseAction)
 public:
  AI::Value Clip{Holdout::AudioClip{}};
  AI::Value Position{Holdout::Vector3(), ValueType::Vector3};
  AI::Value Volume{1.0f};
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Flintmarch::AI
