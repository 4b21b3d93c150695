/*
 * Exposes the level fields and Upgrade by name, and supplies the plain upgrade that adds one
 * level.
 */
#include "gameplay/power_up.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(PowerUp, "PowerUp", [](auto& c) {
  c.Field("currentUpgradeLevel", &PowerUp::currentUpgradeLevel);
  c.Field("maxUpgradeLevel", &PowerUp::maxUpgradeLevel);
  c.Method("Upgrade", &PowerUp::Upgrade);
})

void PowerUp::Upgrade() { ++currentUpgradeLevel; }

}  // namespace Kestrivane
