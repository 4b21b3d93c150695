#pragma once
// An alert: something a character did that others can hear (a shot, a blast,
// a death). The body's alert system hands it to every listening agent within
// Range of Position; the agent's State turns it into events.
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

class BaseActor;

enum class AlertType : int {
  Noise = 0,      // footsteps, a thrown object, a call
  Gunshot = 1,    // a gun fired
  Explosion = 2,  // a grenade went off
  Death = 3,      // a character died
};

const std::vector<std::string>& EnumNames(AlertType);

struct GeneratedAlert {
  Holdout::Vector3 Position;
  float Range = 0.0f;  // [m] how far it carries
  // The generator means harm (a shot, a blast), as opposed to a plain noise.
  bool IsHostile = false;
  AlertType Type = AlertType::Noise;
  // What made it (a gun, a grenade, a character), and the actor behind it (may be none).
  Holdout::Ref<Holdout::GameObject> Object;
  Holdout::Ref<BaseActor> Actor;
};

}  // namespace Flintmarch::AI
