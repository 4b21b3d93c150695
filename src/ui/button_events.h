#pragma once
// A button that switches the UI state through the registered UI manager with
// the settings below, wired to its button when it wakes.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "ui/ui_states.h"

namespace Kestrivane {

enum class ScriptType : std::int32_t { ChangeScreenState = 0, ChangeScreenStateWithChangeScene = 1 };
const std::vector<std::string>& EnumNames(ScriptType);

class ButtonEvents : public Holdout::Behaviour {
  HOLDOUT_CLASS(ButtonEvents, Holdout::Behaviour)
 public:
  ScriptType scriptType = ScriptType::ChangeScreenState;
  AllScreenSpaceUiState stateName = AllScreenSpaceUiState::Loading;
  std::string loadSceneName;
  bool activeThisOnly = true;
  bool showLoadingOnState = false;
  bool showInterstitialAd = false;
  bool changeSceneOnLoadingComplete = false;
  Holdout::Ref<Holdout::Button> thisButton;

  void Awake() override;
  void OnDestroy() override;

 private:
  void Switch(bool withScene);
  int listener_ = 0;
};

}  // namespace Kestrivane
