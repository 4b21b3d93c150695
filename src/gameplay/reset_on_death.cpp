/*
 * Death starts the particle effect at once and puts the failed screen on a timer; the UI manager
 * is looked up when that timer fires, not at the moment of death.
 */
#include "gameplay/reset_on_death.h"

#include <algorithm>

#include "core/singleton_controller.h"
#include "engine/app/log.h"
#include "ui/generic_ui_manager.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(ResetOnDeath, "ResetOnDeath", [](auto& c) {
  c.Field("Delay", &ResetOnDeath::Delay);
  c.Field("deathParticle", &ResetOnDeath::deathParticle);
  c.Method("OnDead", &ResetOnDeath::OnDead);
})

void ResetOnDeath::OnDead() {
  if (deathParticle) deathParticle->Play();
  Invoke([this] { ShowLevelFailed(); }, std::max(Delay, 0.0f));
}

void ResetOnDeath::ShowLevelFailed() {
  Singleton_Controller* locator = Singleton_Controller::Instance();
  // A missing locator and an unset UI reference both end as null, so one check covers them.
  GenericUiManager* ui = locator ? locator->GenericUiManager.Get() : nullptr;
  if (!ui) {
    Holdout::Log::Warning("ResetOnDeath: no UI manager to show the level-failed screen");
    return;
  }
  ui->SetActiveScreenSpace(AllScreenSpaceUiState::LevelFailed, true, false, true, false);
}

}  // namespace Kestrivane
