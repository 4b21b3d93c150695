/*
 * Registers the shared recorder class in one source file.
 */
#include "physics_layout.h"

namespace Holdout::PhysicsLayout {

HOLDOUT_REGISTER_CLASS(ContactRecorder, "PhysicsTestContactRecorder", nullptr)

}  // namespace Holdout::PhysicsLayout
