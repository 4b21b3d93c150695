/*
 * Drives a search for a lost target from a graph node, while the search itself lives in a
 * component on the agent. Enter finds or adds that component, stores it in the node's action state
 * and begins the search; Update takes it from there and advances it by the frame's time.
 */
#include "ai/spatial/actions/search.h"

#include "ai/runtime/action_state.h"
#include "ai/runtime/state.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_search_state.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

FLINTMARCH_REGISTER_ATTACHMENT(Search, [](auto& c) {
  c.Class(FolderAttribute{"Complex"}, SuccessAttribute{"Done"}, AllowCrouchAttribute{true});
  c.Param("InitialPosition", &Search::InitialPosition, ValueTypeAttribute{ValueType::SceneObject},
          ValueTypeAttribute{ValueType::Vector3});
  c.Param("VerifyHeight", &Search::VerifyHeight, ValueTypeAttribute{ValueType::Float});
  c.Param("FieldOfView", &Search::FieldOfView, ValueTypeAttribute{ValueType::Float});
  c.Param("WalkDistance", &Search::WalkDistance, ValueTypeAttribute{ValueType::Float});
})

void Search::Enter(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  if (!body) return;
  AISearchState* search = body->GetComponent<AISearchState>();
  // Added only when missing, so entering the node again reuses the same component.
  if (!search) search = &body->gameObject().AddComponent<AISearchState>();
  values.SearchState = search;
  // Resolved once on entry: when InitialPosition is an object, its later movement does not shift
  // the starting point.
  const Holdout::Vector3 initial = state.GetPosition(InitialPosition);
  search->Begin(*body, initial, state.Dereference(WalkDistance).Float());
}

// Without a body there is nothing to search with.
AIResult Search::Update(State& state, int, ActionState& values) {
  Actor* body = state.Actor();
  AISearchState* search = values.SearchState.Get();
  if (!body || !search) return AIResult::Finish();
  // Read anew on each update, so values that change in the graph take effect during a running
  // search.
  const float verifyHeight = state.Dereference(VerifyHeight).Float();
  const float fieldOfView = state.Dereference(FieldOfView).Float();
  const float walkDistance = state.Dereference(WalkDistance).Float();
  if (!search->Advance(*body, state.DeltaTime(), verifyHeight, fieldOfView, walkDistance)) return AIResult::Finish();
  return AIResult::Hold(0.0f);
}

}  // namespace Flintmarch::AI
