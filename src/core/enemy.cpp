/*
 * Registers the test enemy under its name, with no fields described.
 */
#include "core/enemy.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(Enemy, "Enemy", nullptr)

}  // namespace Kestrivane
