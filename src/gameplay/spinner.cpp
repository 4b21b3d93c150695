/*
 * Each frame turns the object by one small yaw step, scaled by the frame time.
 */
#include "gameplay/spinner.h"

#include "engine/math/quaternion.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(Spinner, "Spinner", [](auto& c) { c.Field("degreesPerSecond", &Spinner::degreesPerSecond); })

void Spinner::Update() {
  Holdout::Transform& t = transform();
  // The step stands on the left so that it turns about the world axis; 180 over 0.02 s gives 3.6
  // degrees.
  t.SetRotation(Holdout::Quaternion::Euler(0.0f, degreesPerSecond * world().time().deltaTime, 0.0f) * t.rotation());
}

}  // namespace Kestrivane
