/*
 * Registers ScriptedMotor and TestHealth in one source file, so including the header doesn't
 * repeat it.
 */
#include "spatial_fixture.h"

namespace Flintmarch::AI::SpatialTest {

HOLDOUT_REGISTER_CLASS(ScriptedMotor, "Flintmarch.AI.SpatialTest.ScriptedMotor", nullptr)
HOLDOUT_REGISTER_CLASS(TestHealth, "Flintmarch.AI.SpatialTest.TestHealth", nullptr)

}  // namespace Flintmarch::AI::SpatialTest
