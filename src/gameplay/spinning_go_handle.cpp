#include "gameplay/spinning_go_handle.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(SpinningGOHandle, "SpinningGOHandle",
                       [](auto& c) { c.Field("allUpgrade", &SpinningGOHandle::allUpgrade); })

void SpinningGOHandle::OnEnable() { maxUpgradeLevel = static_cast<int>(allUpgrade.size()); }

void SpinningGOHandle::Upgrade() {
  // The level is an editor field too, so it may name a stage that is not
  // there; such an upgrade changes nothing.
  if (currentUpgradeLevel >= maxUpgradeLevel || currentUpgradeLevel < 0 ||
      currentUpgradeLevel >= static_cast<int>(allUpgrade.size()))
    return;
  for (const Holdout::Ref<Holdout::GameObject>& stage : allUpgrade)
    if (stage) stage->SetActive(false);
  if (Holdout::GameObject* stage = allUpgrade[static_cast<std::size_t>(currentUpgradeLevel)].Get())
    stage->SetActive(true);
  ++currentUpgradeLevel;
}

}  // namespace Kestrivane
