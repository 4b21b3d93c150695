#pragma once
// The per-node records of the runtime: the scratch pad of an action, the
// state of an entered node and the scratch pad of an extension. All are
// plain values copied in and out of the layer's maps.
#include <cstdint>

#include "engine/math/vector.h"
#include "engine/scene/object.h"

namespace Flintmarch::AI {

class Cover;
class AISearchState;

// Per-node memory of an action between frames; all-zero at Enter. The names
// are the common uses; each action gives them its own meaning.
struct ActionState {
  Holdout::Vector3 Position;
  float Angle = 0.0f;
  float Covered = 0.0f;
  float Time = 0.0f;
  std::int32_t Index = 0;
  std::int32_t Count = 0;
  std::int32_t Count2 = 0;
  bool HasStarted = false;
  bool IsRunning = false;
  bool IsSearching = false;
  bool IsThrowing = false;
  bool IsInvalid = false;
  bool IsWaiting = false;
  Holdout::Vector3 ApproachPosition;
  Holdout::Ref<Cover> ApproachCover;
  Holdout::Ref<AISearchState> SearchState;
  // The body's waypoint route component.
  Holdout::ObjectRef Waypoints;
};

// The runtime record of one entered node.
struct NodeState {
  // Seconds the node has been updated.
  float Duration = 0.0f;
  bool IsHolding = false;
  // Remaining hold seconds.
  float Hold = 0.0f;
  bool HasFinished = false;
  ActionState Values;
};

// The scratch pad of an extension.
struct ExtensionState {
  float Time = 0.0f;
  std::int32_t Count = 0;
};

}  // namespace Flintmarch::AI
