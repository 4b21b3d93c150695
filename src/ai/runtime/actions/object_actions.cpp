/*
 * Carries out one-shot actions on scene objects, the animator and the audio system; each does its
 * work in a single Update and never asks to continue. Activation and copying go through two shared
 * helpers, which resolve the Object parameter and fail when it yields no object. A copy is handed
 * on as the value of the successful result. The animator actions finish even without an animator,
 * and the audio action files a one-shot record with the world's AudioSystem. No state is kept in
 * the ActionState.
 */
#include "ai/runtime/actions/object_actions.h"

#include "ai/runtime/action_state.h"
#include "ai/runtime/state.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {

namespace {
// The static_cast makes no runtime check, so the value must refer to a GameObject or to nothing. A
// null pointer stays null through the cast, and callers test for that.
Holdout::GameObject* objectOf(const AI::Value& value) {
  return static_cast<Holdout::GameObject*>(value.SceneObject().Get());
}

// Switches the object, or every element of an array's whole storage, on or
// off; fails when no object was there or the value holds no object at all.
AIResult setActive(State& state, const AI::Value& field, bool on) {
  // The resolved value is held in a local for the whole call, so the loop below does not iterate
  // over part of a temporary.
  const AI::Value v = state.Dereference(field);
  bool any = false;
  if (v.Type == ValueType::Array && v.Array) {
    // Null elements are skipped without failing the action: an array of three with one null
    // switches two objects and finishes. An empty array, or one holding only nulls, leaves `any`
    // false and fails.
    for (const AI::Value& element : *v.Array)
      if (Holdout::GameObject* o = objectOf(element)) {
        o->SetActive(on);
        any = true;
      }
  } else if (v.Type == ValueType::SceneObject) {
    if (Holdout::GameObject* o = objectOf(v)) {
      // Success means that an object was found, not that its state changed: activating an object
      // that is already active still finishes.
      o->SetActive(on);
      any = true;
    }
  }
  return any ? AIResult::Finish() : AIResult::Failure();
}

// A null `position` means copying in place. Otherwise the parameter is resolved with GetPosition,
// so it may name a point or an object. Both forms keep the original's rotation.
AIResult copy(State& state, const AI::Value& field, const AI::Value* position) {
  Holdout::GameObject* original = objectOf(state.Dereference(field));
  if (!original) return AIResult::Failure();
  const Holdout::Transform& t = original->transform();
  const Holdout::Vector3 at = position ? state.GetPosition(*position) : t.position();
  Holdout::GameObject& made = state.World().Instantiate(*original, at, t.rotation());
  // Passes the copy on as the result's value, which the registrations below declare as the success
  // parameter "Object". The action keeps no reference of its own, so later steps can reach the
  // copy only through this result.
  return AIResult::Finish({AI::Value(&made)});
}
}  // namespace

AIResult Activate::Update(State& state, int, ActionState&) { return setActive(state, Object, true); }

AIResult Deactivate::Update(State& state, int, ActionState&) { return setActive(state, Object, false); }

AIResult Instantiate::Update(State& state, int, ActionState&) { return copy(state, Object, nullptr); }

AIResult InstantiateAt::Update(State& state, int, ActionState&) { return copy(state, Object, &Position); }

AIResult SetAnimatorTrigger::Update(State& state, int, ActionState&) {
  // Without an animator the trigger is skipped and the action still finishes, which is why its
  // registration lists no failure label.
  if (Holdout::Animator* animator = state.Animator()) animator->SetTrigger(state.Dereference(Name).Text);
  return AIResult::Finish();
}

AIResult SetAnimatorValue::Update(State& state, int, ActionState&) {
  if (Holdout::Animator* animator = state.Animator()) {
    const std::string name = state.Dereference(Name).Text;
    // The type of the resolved value decides which setter runs. A float goes to SetFloat and a
    // boolean to SetBool; a value of another type leaves the controller untouched, and the action
    // still finishes.
    const AI::Value v = state.Dereference(Value);
    if (v.Type == ValueType::Float) animator->SetFloat(name, v.Float());
    if (v.Type == ValueType::Boolean) animator->SetBool(name, v.Bool());
  }
  return AIResult::Finish();
}

AIResult PlayAudioAt::Update(State& state, int, ActionState&) {
  const Holdout::AudioClip clip = state.Dereference(Clip).SoundClip();
  const float volume = state.Dereference(Volume).Float();
  Holdout::World& world = state.World();
  Holdout::AudioSystem& audio = world.System<Holdout::AudioSystem>();
  Holdout::OneShotRecord record;
  record.clip = clip.name;
  record.volume = volume;
  // A paused audio system does not stop the record from being filed; the record is only marked as
  // not audible. Code that reads these records must check the flag to tell the two cases apart.
  record.audible = !audio.paused();
  record.time = world.time().unscaledTime;
  // The record is moved from here and must not be read afterwards.
  audio.RecordOneShot(std::move(record));
  return AIResult::Finish();
}

FLINTMARCH_REGISTER_ATTACHMENT(Activate, [](auto& c) {
  c.Class(FolderAttribute{"Object"}, SuccessAttribute{"Done"}, FailureAttribute{"Null"});
  // The `true` lets the parameter hold an array of objects, which setActive handles in its own
  // branch.
  c.Param("Object", &Activate::Object, ValueTypeAttribute{ValueType::SceneObject, true});
})

FLINTMARCH_REGISTER_ATTACHMENT(Deactivate, [](auto& c) {
  c.Class(FolderAttribute{"Object"}, SuccessAttribute{"Done"}, FailureAttribute{"Null"});
  c.Param("Object", &Deactivate::Object, ValueTypeAttribute{ValueType::SceneObject, true});
})

FLINTMARCH_REGISTER_ATTACHMENT(Instantiate, [](auto& c) {
  // Takes a single object, without the array flag, because copy() resolves exactly one original
  // and returns one copy.
  c.Class(FolderAttribute{"Object"}, SuccessAttribute{"Done"}, FailureAttribute{"Null"},
          SuccessParameterAttribute{"Object", ValueType::SceneObject, false});
  c.Param("Object", &Instantiate::Object, ValueTypeAttribute{ValueType::SceneObject});
})

FLINTMARCH_REGISTER_ATTACHMENT(InstantiateAt, [](auto& c) {
  c.Class(FolderAttribute{"Object"}, SuccessAttribute{"Done"}, FailureAttribute{"Null"},
          SuccessParameterAttribute{"Object", ValueType::SceneObject, false});
  c.Param("Object", &InstantiateAt::Object, ValueTypeAttribute{ValueType::SceneObject});
  c.Param("Position", &InstantiateAt::Position, ValueTypeAttribute{ValueType::SceneObject},
          ValueTypeAttribute{ValueType::Vector3}, DefaultValueTypeAttribute{ValueType::Vector3});
})

FLINTMARCH_REGISTER_ATTACHMENT(SetAnimatorTrigger, [](auto& c) {
  c.Class(FolderAttribute{"Animator"}, SuccessAttribute{"Done"});
  c.Param("Name", &SetAnimatorTrigger::Name, ValueTypeAttribute{ValueType::Text});
})

FLINTMARCH_REGISTER_ATTACHMENT(SetAnimatorValue, [](auto& c) {
  c.Class(FolderAttribute{"Animator"}, SuccessAttribute{"Done"});
  c.Param("Name", &SetAnimatorValue::Name, ValueTypeAttribute{ValueType::Text});
  // These two types mirror the branches in Update; a further type needs both a registration here
  // and a setter call there.
  c.Param("Value", &SetAnimatorValue::Value, ValueTypeAttribute{ValueType::Float},
          ValueTypeAttribute{ValueType::Boolean});
})

FLINTMARCH_REGISTER_ATTACHMENT(PlayAudioAt, [](auto& c) {
  c.Class(FolderAttribute{"Audio"}, SuccessAttribute{"Done"});
  c.Param("Clip", &PlayAudioAt::Clip, ValueTypeAttribute{ValueType::SoundClip});
  c.Param("Position", &PlayAudioAt::Position, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
  c.Param("Volume", &PlayAudioAt::Volume, ValueTypeAttribute{ValueType::Float});
})

}  // namespace Flintmarch::AI
