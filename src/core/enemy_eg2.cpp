/*
 * Makes EnemyEG2 known to the class registry, with no fields described.
 */
#include "core/enemy_eg2.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(EnemyEG2, "EnemyEG2", nullptr)

}  // namespace Kestrivane
