/*
 * Hands this object to the UI manager as the panel for uiState when it awakes, and takes it back
 * out when it is destroyed. Both steps look the manager up afresh, so neither relies on it having
 * outlived the other.
 */
#include "ui/add_ui_on_runtime.h"

#include "core/singleton_controller.h"
#include "engine/app/log.h"
#include "ui/generic_ui_manager.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(AddUIOnRuntime, "AddUIOnRuntime", [](auto& c) { c.Field("uiState", &AddUIOnRuntime::uiState); })

namespace {
GenericUiManager* RegisteredManager() {
  Singleton_Controller* controller = Singleton_Controller::Instance();
  GenericUiManager* manager = controller ? controller->GenericUiManager.Get() : nullptr;
  // A manager that is no longer alive counts as none.
  return manager && manager->IsAlive() ? manager : nullptr;
}
}  // namespace

void AddUIOnRuntime::Awake() {
  GenericUiManager* manager = RegisteredManager();
  if (!manager) {
    // Without a manager the panel stays unregistered; Awake does not try again later.
    Holdout::Log::Error("AddUIOnRuntime on '" + GetName() + "': no UI manager is registered to take the panel for " +
                        ToString(uiState));
    return;
  }
  manager->AddPanelOnRuntime(uiState, gameObject());
}

void AddUIOnRuntime::OnDestroy() {
  GenericUiManager* manager = RegisteredManager();
  // No error here, unlike in Awake: with the manager gone there is no entry left to remove.
  if (!manager) return;
  // Only its own registration: a newer panel may have taken the state since.
  const auto it = manager->screenStateCanvas.find(uiState);
  if (it != manager->screenStateCanvas.end() && it->second.Get() == &gameObject())
    manager->RemovePanelOnRuntime(uiState);
}

}  // namespace Kestrivane
