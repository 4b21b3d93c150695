#pragma once
// The splash screen's loading bar: fills at loadingSpeed per second, then
// loads the main menu.
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/slider.h"

namespace Kestrivane {

class SplashLoading : public Holdout::Behaviour {
  HOLDOUT_CLASS(SplashLoading, Holdout::Behaviour)
 public:
  static constexpr const char* kMainMenuScene = "MainMenu";

  float loadingSpeed = 0.003f;  // [1/s] bar fill per second (about 333 s to fill)
  Holdout::Ref<Holdout::GameObject> LoadingPanel;
  bool isLoading = false;
  Holdout::Ref<Holdout::Slider> loadingBar;

  void Start() override;
  void Update() override;
};

}  // namespace Kestrivane
