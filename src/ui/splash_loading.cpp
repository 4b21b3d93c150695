/*
 * Start empties the bar and sets isLoading; Update then adds loadingSpeed times the frame time
 * until the bar is full and requests the main menu. Without a bar the request goes out at the
 * first Update.
 */
#include "ui/splash_loading.h"

#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(SplashLoading, "SplashLoading", [](auto& c) {
  c.Field("loadingSpeed", &SplashLoading::loadingSpeed);
  c.Field("LoadingPanel", &SplashLoading::LoadingPanel);
  c.Field("isLoading", &SplashLoading::isLoading);
  c.Field("loadingBar", &SplashLoading::loadingBar);
})

void SplashLoading::Start() {
  if (Holdout::Slider* bar = loadingBar.Get())
    bar->SetValue(0.0f);
  else
    Holdout::Log::Error("SplashLoading on '" + GetName() + "' has no loading bar; going straight to " +
                        kMainMenuScene);
  // Set even when there is no bar, because Update is what loads the menu.
  isLoading = true;
}

void SplashLoading::Update() {
  if (!isLoading) return;
  if (Holdout::GameObject* panel = LoadingPanel.Get()) panel->SetActive(true);
  // The raw value is compared with 1, not the filled fraction, so the slider's range has to reach
  // 1.
  Holdout::Slider* bar = loadingBar.Get();
  // Asked again every frame until the scene changes; the world keeps one request.
  if (!bar || bar->value() >= 1.0f) {
    world().LoadScene(kMainMenuScene);
    return;
  }
  bar->SetValue(bar->value() + loadingSpeed * world().time().deltaTime);
}

}  // namespace Kestrivane
