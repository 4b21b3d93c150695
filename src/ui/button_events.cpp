/*
 * Turns a click on the object's button into a call on the registered UI manager. Awake adds one
 * click listener chosen by scriptType, Switch passes the settings on, and OnDestroy takes the
 * listener off again. The manager is looked up at each click, so the button may wake before the
 * manager does.
 */
#include "ui/button_events.h"

#include "core/singleton_controller.h"
#include "engine/app/log.h"
#include "ui/generic_ui_manager.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(ButtonEvents, "ButtonEvents", [](auto& c) {
  c.Field("scriptType", &ButtonEvents::scriptType);
  c.Field("stateName", &ButtonEvents::stateName);
  c.Field("loadSceneName", &ButtonEvents::loadSceneName);
  c.Field("activeThisOnly", &ButtonEvents::activeThisOnly);
  c.Field("showLoadingOnState", &ButtonEvents::showLoadingOnState);
  c.Field("showInterstitialAd", &ButtonEvents::showInterstitialAd);
  c.Field("changeSceneOnLoadingComplete", &ButtonEvents::changeSceneOnLoadingComplete);
})

const std::vector<std::string>& EnumNames(ScriptType) {
  static const std::vector<std::string> names = {"ChangeScreenState", "ChangeScreenStateWithChangeScene"};
  return names;
}

void ButtonEvents::Awake() {
  thisButton = GetComponent<Holdout::Button>();
  if (!thisButton) {
    Holdout::Log::Error("ButtonEvents on '" + GetName() + "' has no Button on its object");
    return;
  }
  // The handler reads the settings when clicked, so later edits take effect.
  const Holdout::Ref<ButtonEvents> self(this);
  // scriptType is read here alone, so unlike the other settings it has no effect when changed
  // after Awake.
  switch (scriptType) {
    case ScriptType::ChangeScreenState:
      listener_ = thisButton->onClick.AddListener([self] {
        if (ButtonEvents* b = self.Get()) b->Switch(false);
      });
      break;
    case ScriptType::ChangeScreenStateWithChangeScene:
      listener_ = thisButton->onClick.AddListener([self] {
        if (ButtonEvents* b = self.Get()) b->Switch(true);
      });
      break;
  }
}

void ButtonEvents::OnDestroy() {
  // listener_ is still 0 when Awake added nothing, and then there is nothing to remove.
  if (Holdout::Button* b = thisButton.Get(); b && listener_) b->onClick.RemoveListener(listener_);
}

void ButtonEvents::Switch(bool withScene) {
  Singleton_Controller* controller = Singleton_Controller::Instance();
  GenericUiManager* manager = controller ? controller->GenericUiManager.Get() : nullptr;
  if (!manager || !manager->IsAlive()) {
    Holdout::Log::Error("ButtonEvents on '" + GetName() + "': no UI manager is registered to show " +
                        ToString(stateName));
    return;
  }
  // Without a scene change, loadSceneName is not passed and the completion flag is forced to
  // false, so both settings are ignored in this mode.
  if (withScene)
    manager->SetActiveScreenSpace(stateName, activeThisOnly, showLoadingOnState, showInterstitialAd,
                                  changeSceneOnLoadingComplete, loadSceneName);
  else
    manager->SetActiveScreenSpace(stateName, activeThisOnly, showLoadingOnState, showInterstitialAd, false);
}

}  // namespace Kestrivane
