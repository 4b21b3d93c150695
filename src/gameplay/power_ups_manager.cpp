/*
 * Switches on a random selection of the power-up buttons at each enabling, by drawing with
 * repeats; it switches none off.
 */
#include "gameplay/power_ups_manager.h"

#include "engine/scene/world.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(PowerUpsManager, "PowerUpsManager",
                       [](auto& c) { c.Field("powerUpButtons", &PowerUpsManager::powerUpButtons); })

void PowerUpsManager::OnEnable() {
  constexpr int kPasses = 3;
  const int count = static_cast<int>(powerUpButtons.size());
  Holdout::Random& random = world().random();
  for (int pass = 0; pass < kPasses; ++pass) {
    // Four buttons get 12 draws in all, yet one may still be missed. An empty list skips the loop,
    // so Range is not called with an empty range.
    for (int draw = 0; draw < count; ++draw) {
      Holdout::Button* button = powerUpButtons[static_cast<std::size_t>(random.Range(0, count))].Get();
      if (button && !button->gameObject().activeSelf()) button->gameObject().SetActive(true);
    }
  }
}

}  // namespace Kestrivane
