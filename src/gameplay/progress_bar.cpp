#include "gameplay/progress_bar.h"

#include "core/singleton_controller.h"
#include "engine/app/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "ui/generic_ui_manager.h"

namespace Kestrivane {

namespace Log = Holdout::Log;

HOLDOUT_REGISTER_CLASS(ProgressBar, "ProgressBar", [](auto& c) {
  c.Field("progressbar", &ProgressBar::progressbar);
  c.Field("fillAmount", &ProgressBar::fillAmount);
  c.Field("startingMaxFill", &ProgressBar::startingMaxFill);
  c.Field("maxFillMultiplier", &ProgressBar::maxFillMultiplier);
  c.Method("AddFill", &ProgressBar::AddFill);
})

namespace {
constexpr float kStepOfMaximum = 0.1f;
// Ten float steps of a tenth can end a hair below the maximum (ten of 0.3
// make 2.9999998); a gap this small, in steps, still counts as full, so
// every round takes ten pickups.
constexpr float kFullGapInSteps = 1e-3f;
}

void ProgressBar::Awake() {
  // The locator is made on demand in the current world; make that ours.
  if (SingletonManager::world() != &world()) SingletonManager::SetWorld(world());
  if (Singleton_Controller* controller = Singleton_Controller::Instance()) controller->ProgressBar = this;

  // Waking comes before the activation step that looks for the bar's own
  // slider, so look for it here as well rather than start without one.
  ResolveSlider();
  Holdout::Slider* slider = progressbar.Get();
  if (!slider) {
    Log::Error("ProgressBar on " + gameObject().name() + " has no slider: pickups will not fill it.");
    return;
  }
  slider->SetValue(0.0f);
  slider->SetMaxValue(startingMaxFill);
  fillAmount = slider->maxValue() * kStepOfMaximum;
}

void ProgressBar::OnEnable() { ResolveSlider(); }

void ProgressBar::ResolveSlider() {
  if (!progressbar) progressbar = GetComponent<Holdout::Slider>();
}

void ProgressBar::AddFill() {
  Log::Info("Filling UPP");
  Holdout::Slider* slider = progressbar.Get();
  if (!slider) return;
  slider->SetValue(slider->value() + fillAmount);
  if (slider->maxValue() - slider->value() > fillAmount * kFullGapInSteps) return;

  slider->SetValue(0.0f);
  slider->SetMaxValue(slider->maxValue() * maxFillMultiplier);
  fillAmount = slider->maxValue() * kStepOfMaximum;
  Singleton_Controller* controller = Singleton_Controller::Instance();
  if (GenericUiManager* ui = controller ? controller->GenericUiManager.Get() : nullptr)
    ui->SetActiveScreenSpace(AllScreenSpaceUiState::UpgradePanel, true, false, false, false);
}

}  // namespace Kestrivane
