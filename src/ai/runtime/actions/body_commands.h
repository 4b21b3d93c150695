#pragma once
// What the movement, combat and signalling actions share when they command
// the body: the facing request, the arrival test and the zero-length hold
// that keeps an action running into the next frame.
#include "ai/model/ai_result.h"
#include "ai/model/value.h"
#include "engine/math/vector.h"

namespace Flintmarch::AI {

class Actor;
class State;

// Not done yet: update again next frame.
inline AIResult Continue() { return AIResult::Hold(0.0f); }

// Divided by its length when that exceeds 0.00001, else zero.
Holdout::Vector3 Normalised(Holdout::Vector3 v);

// The body's position.
Holdout::Vector3 BodyPosition(const Actor& body);

// Turns the body toward the facing `facing` asks for relative to `forward`,
// when it asks for one.
void ApplyFacing(State& state, Actor& body, const AI::Value& facing, Holdout::Vector3 forward);

// Within 1 vertically and below 0.3 horizontally of `destination`.
bool HasArrived(Holdout::Vector3 body, Holdout::Vector3 destination);

}  // namespace Flintmarch::AI

namespace Flintmarch::AI {

// Turns the body to look along `direction`.
void LookAlong(Actor& body, Holdout::Vector3 direction);

}  // namespace Flintmarch::AI

namespace Holdout {
class GameObject;
}

namespace Flintmarch::AI {

// The live scene object a value holds, or null.
Holdout::GameObject* SceneObjectOf(const AI::Value& value);

}  // namespace Flintmarch::AI
