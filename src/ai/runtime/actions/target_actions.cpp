/*
 * Lets a brain change its agent's target record and view settings. Each Update resolves its
 * parameters through the state, makes one call or field write on that state and ends in the same
 * update, keeping nothing in ActionState. Only SpreadTargetToFriends can fail; the others finish
 * whatever values they were given.
 */
#include "ai/runtime/actions/target_actions.h"

#include "ai/runtime/action_state.h"
#include "ai/runtime/state.h"

namespace Flintmarch::AI {

namespace {
// The cast is unchecked, so the value must hold a GameObject or null. Null passes through as null,
// which is also the default of the Object parameters.
Holdout::GameObject* objectOf(const AI::Value& value) {
  return static_cast<Holdout::GameObject*>(value.SceneObject().Get());
}
}  // namespace

AIResult SetTarget::Update(State& state, int, ActionState&) {
  state.SetTarget(objectOf(state.Dereference(Object)));
  return AIResult::Finish();
}

AIResult SetTargetAt::Update(State& state, int, ActionState&) {
  // Object and position are resolved separately, so the position given need not be where the
  // object stands.
  state.SetTargetAt(objectOf(state.Dereference(Object)), state.GetPosition(Position));
  return AIResult::Finish();
}

AIResult SetTargetPosition::Update(State& state, int, ActionState&) {
  // Writes the field directly and leaves the rest of the target record as it was, unlike the two
  // actions above, which go through a State method.
  state.TargetPosition = state.GetPosition(Position);
  return AIResult::Finish();
}

AIResult UnsetTarget::Update(State& state, int, ActionState&) {
  state.UnsetTarget();
  return AIResult::Finish();
}

AIResult SpreadTargetToFriends::Update(State& state, int, ActionState&) {
  // The state's answer picks the outcome, so a branch can react when the target was not passed on.
  return state.SpreadTargetToFriends(state.Dereference(Distance).Float()) ? AIResult::Success()
                                                                          : AIResult::Failure();
}

AIResult SetFieldOfView::Update(State& state, int, ActionState&) {
  // Stored as given, with no range applied. As the controller writes this field again before the
  // next frame, an action meant to hold a value has to run every frame.
  state.FieldOfView = state.Dereference(Value).Float();
  return AIResult::Finish();
}

AIResult SetViewDistance::Update(State& state, int, ActionState&) {
  // The same holds here as for the field of view: no range is applied, and the value lasts for the
  // current frame only.
  state.ViewDistance = state.Dereference(Value).Float();
  return AIResult::Finish();
}

FLINTMARCH_REGISTER_ATTACHMENT(SetTarget, [](auto& c) {
  c.Class(FolderAttribute{"Target"}, ImmediateAttribute{}, SuccessAttribute{"Done"});
  c.Param("Object", &SetTarget::Object, ValueTypeAttribute{ValueType::SceneObject});
})

FLINTMARCH_REGISTER_ATTACHMENT(SetTargetAt, [](auto& c) {
  c.Class(FolderAttribute{"Target"}, ImmediateAttribute{}, SuccessAttribute{"Done"});
  c.Param("Object", &SetTargetAt::Object, ValueTypeAttribute{ValueType::SceneObject});
  // Accepts a vector or a scene object, and starts out as a vector.
  c.Param("Position", &SetTargetAt::Position, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
})

FLINTMARCH_REGISTER_ATTACHMENT(SetTargetPosition, [](auto& c) {
  c.Class(FolderAttribute{"Target"}, ImmediateAttribute{}, SuccessAttribute{"Done"});
  c.Param("Position", &SetTargetPosition::Position, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject}, DefaultValueTypeAttribute{ValueType::Vector3});
})

FLINTMARCH_REGISTER_ATTACHMENT(UnsetTarget, [](auto& c) {
  c.Class(FolderAttribute{"Target"}, ImmediateAttribute{}, SuccessAttribute{"Done"});
})

FLINTMARCH_REGISTER_ATTACHMENT(SpreadTargetToFriends, [](auto& c) {
  // One label covers both reasons for failing, since Update sees a single yes or no from the state
  // and cannot tell them apart.
  c.Class(FolderAttribute{"Target"}, ImmediateAttribute{}, SuccessAttribute{"Success"},
          FailureAttribute{"Nobody/no target"});
  c.Param("Distance", &SpreadTargetToFriends::Distance, ValueTypeAttribute{ValueType::Float});
  c.Param("Team", &SpreadTargetToFriends::Team, ValueTypeAttribute{ValueType::Team});
})

FLINTMARCH_REGISTER_ATTACHMENT(SetFieldOfView, [](auto& c) {
  c.Class(FolderAttribute{"Property"}, ImmediateAttribute{}, SuccessAttribute{"Done"});
  c.Param("Value", &SetFieldOfView::Value, ValueTypeAttribute{ValueType::Float});
})

FLINTMARCH_REGISTER_ATTACHMENT(SetViewDistance, [](auto& c) {
  c.Class(FolderAttribute{"Property"}, ImmediateAttribute{}, SuccessAttribute{"Done"});
  c.Param("Value", &SetViewDistance::Value, ValueTypeAttribute{ValueType::Float});
})

}  // namespace Flintmarch::AI
