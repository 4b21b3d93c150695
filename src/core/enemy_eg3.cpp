/*
 * Enters EnemyEG3 in the class registry, with no fields described.
 */
#include "core/enemy_eg3.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(EnemyEG3, "EnemyEG3", nullptr)

}  // namespace Kestrivane
