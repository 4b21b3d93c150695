/*
 * Registers RecordingMotor in one source file, so including the header doesn't repeat it.
 */
#include "search_fixture.h"

namespace Flintmarch::AI::SearchTest {

HOLDOUT_REGISTER_CLASS(RecordingMotor, "Flintmarch.AI.SearchTest.RecordingMotor", nullptr)

}  // namespace Flintmarch::AI::SearchTest
