/*
 * Keeps one map of screen panels and one of world-space panels, keyed by state, and shows a state
 * by activating its panel. Awake fills the maps, hides what it registers and ends by showing the
 * start state. SetActiveScreenSpace switches screens and may start a loading run by setting
 * isLoading. Update then advances the bar each frame and, once it is full, loads the pending scene
 * or hides the loading panel. Panels are held by Ref and may disappear, so lookups go through
 * ScreenPanel and WorldPanel.
 */
#include "ui/generic_ui_manager.h"

#include <limits>

#include "core/ad_hooks.h"
#include "core/singleton_controller.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Kestrivane {

using Holdout::GameObject;
namespace Log = Holdout::Log;
using Holdout::Transform;

HOLDOUT_REGISTER_CLASS(GenericUiManager, "GenericUiManager", [](auto& c) {
  c.Field("startScreenSpaceState", &GenericUiManager::startScreenSpaceState);
  c.Field("loadingScreenSpaceState", &GenericUiManager::loadingScreenSpaceState);
  c.Field("allCanvasValues", &GenericUiManager::allCanvasValues);
  c.Field("loadingDurationInSeconds", &GenericUiManager::loadingDurationInSeconds);
  c.Field("useLoading", &GenericUiManager::useLoading);
  c.Field("loadingBar", &GenericUiManager::loadingBar);
  c.Field("addScreenSpaceCanvasFromScene", &GenericUiManager::addScreenSpaceCanvasFromScene);
  c.Field("addWorldSpaceCanvasFromScene", &GenericUiManager::addWorldSpaceCanvasFromScene);
  c.Field("currentActiveScreenState", &GenericUiManager::currentActiveScreenState);
  c.Method("Quit", &GenericUiManager::Quit);
})

void GenericUiManager::Awake() {
  if (IUiAdRouter* ads = UiAdHooks::Find(world())) ads->ShowBanner();

  // The locator is made on demand in the current world; make that ours.
  if (SingletonManager::world() != &world()) SingletonManager::SetWorld(world());
  Singleton_Controller* controller = Singleton_Controller::Instance();
  const GenericUiManager* registered = controller ? controller->GenericUiManager.Get() : nullptr;
  // A registered manager that is no longer alive counts as none, so this one takes its place.
  // Without a controller it cannot register, but it still persists across scenes.
  if (!registered || !registered->IsAlive()) {
    if (controller) controller->GenericUiManager = this;
    world().DontDestroyOnLoad(gameObject());
  } else {
    // Removed with its panel copies at the end of the frame; its steps below
    // still hide the scene panels listed on it.
    world().Destroy(&gameObject());
  }

  // Each listed template is copied under the manager, registered and hidden.
  auto copyTemplates = [this](const auto& entries, const char* kind, auto registerPanel) {
    for (const auto& entry : entries) {
      const GameObject* original = entry.canvas.Get();
      if (!original) {
        Log::Error(std::string(UiManagerValues::kDefaultAssetName) + " has no panel template for " + kind +
                   ToString(entry.state));
        continue;
      }
      GameObject& copy = world().Instantiate(*original, &transform(), false);
      (this->*registerPanel)(entry.state, copy);
      copy.SetActive(false);
    }
  };
  // Scene panels are registered as they are, and hidden.
  auto adoptScenePanels = [this](const auto& entries, const char* kind, auto registerPanel) {
    for (const auto& entry : entries) {
      if (GameObject* panel = entry.canvas.Get()) {
        (this->*registerPanel)(entry.state, *panel);
        panel->SetActive(false);
      } else {
        Log::Error("GenericUiManager on '" + GetName() + "' lists no panel for " + kind + ToString(entry.state));
      }
    }
  };

  if (allCanvasValues)
    copyTemplates(allCanvasValues->worldUiStateData, "world state ", &GenericUiManager::RegisterWorldPanel);

  changeSceneAfterLoading = false;

  if (allCanvasValues) {
    copyTemplates(allCanvasValues->screenUiStateData, "state ", &GenericUiManager::RegisterScreenPanel);
    if (useLoading) {
      // Looked up before the scene panels are adopted, so the loading panel comes from the asset.
      // A scene panel registered later for the same state does not become loadingPanel.
      loadingPanel = ScreenPanel(loadingScreenSpaceState);
      if (!loadingPanel)
        Log::Error("No loading panel: state " + ToString(loadingScreenSpaceState) + " has no panel in " +
                   UiManagerValues::kDefaultAssetName);
      // A duration of zero or less (or none at all) fills the bar at once.
      loadingSpeed =
          loadingDurationInSeconds > 0.0f ? 1.0f / loadingDurationInSeconds : std::numeric_limits<float>::infinity();
    }
  }

  // Adopted after the copies, so when a state is in both places the scene panel takes over the map
  // entry. The copy it replaces is already hidden.
  adoptScenePanels(addScreenSpaceCanvasFromScene, "scene state ", &GenericUiManager::RegisterScreenPanel);
  adoptScenePanels(addWorldSpaceCanvasFromScene, "scene world state ", &GenericUiManager::RegisterWorldPanel);

  // Needs the maps filled, so it comes last. The start state is shown alone, with no loading run,
  // interstitial or scene change.
  SetActiveScreenSpace(startScreenSpaceState, true, false, false, false);
}

void GenericUiManager::SetActiveScreenSpace(AllScreenSpaceUiState stateName, bool activeThisOnly,
                                            bool showLoadingOnState, bool showInterstitialAd,
                                            bool changeSceneOnLoadingComplete, std::string_view sceneName) {
  // Held as a Ref because hiding the other panels can run code that destroys this one; it is
  // tested again before it is shown.
  const Holdout::Ref<GameObject> panel = ScreenPanel(stateName);
  // An unknown state returns before anything is changed, so a loading run in progress keeps its
  // pending scene.
  if (!panel) {
    Log::Error("State not found in dictionaries: " + ToString(stateName));
    return;
  }
  // Both values are overwritten by each accepted call. A switch made during a loading run
  // therefore replaces what that run does when the bar is full.
  changeSceneAfterLoading = changeSceneOnLoadingComplete;
  loadSceneName = std::string(sceneName);
  if (useLoading) {
    // The bar is reset even when this switch asks for no loading, so a run already under way
    // starts over.
    if (Holdout::Slider* bar = loadingBar.Get()) bar->SetValue(0.0f);
    if (showLoadingOnState) isLoading = true;
  }
  // With changeSceneOnLoadingComplete the name only waits in loadSceneName. Update does the
  // loading, and only while isLoading is set.
  if (!sceneName.empty() && !changeSceneOnLoadingComplete) world().LoadScene(std::string(sceneName));
  if (activeThisOnly) {
    // Hiding a panel runs its OnDisable, which may change the registrations.
    std::vector<Holdout::Ref<GameObject>> shown;
    for (const auto& [state, p] : screenStateCanvas) shown.push_back(p);
    for (const auto& p : shown)
      if (GameObject* go = p.Get()) go->SetActive(false);
  }
  // With activeThisOnly the target was hidden along with the rest, so a panel that was already
  // showing is switched off and on again.
  if (panel) panel->SetActive(true);
  if (showInterstitialAd)
    if (IUiAdRouter* ads = UiAdHooks::Find(world())) ads->ShowPlayInterstitial();
}

void GenericUiManager::Update() {
  if (!isLoading) return;
  GameObject* panel = loadingPanel.Get();
  if (!panel) {
    Log::Error("No loading panel to show for state " + ToString(loadingScreenSpaceState));
    CompleteLoading();
    return;
  }
  // Repeated every frame because a switch with activeThisOnly hides this panel too if it is
  // registered; this brings it back while the run lasts.
  panel->SetActive(true);
  Holdout::Slider* bar = loadingBar.Get();
  // The slider found here is kept for later frames. It is set to zero now because
  // SetActiveScreenSpace had no bar to reset.
  if (!bar) {
    bar = panel->GetComponentInChildren<Holdout::Slider>();
    if (!bar) {
      Log::Error("Loading panel '" + panel->name() + "' has no slider");
      CompleteLoading();
      return;
    }
    loadingBar = bar;
    bar->SetValue(0.0f);
  }
  // In fractions of the bar, so a slider with another range fills in the same time.
  if (bar->normalizedValue() < 1.0f) {
    // With the default 4 s, loadingSpeed is 0.25, so a frame of 0.02 s adds 0.005 and the bar
    // fills in about 200 frames. A bar filled here is acted on in the next Update.
    bar->SetNormalizedValue(bar->normalizedValue() + loadingSpeed * world().time().deltaTime);
    return;
  }
  // A run with a scene change takes two passes once the bar is full. This one requests the scene
  // and clears the flag but leaves isLoading set, so the next pass skips this block and ends the
  // run.
  if (changeSceneAfterLoading) {
    // The loading panel stays up this frame; the next frame hides it.
    changeSceneAfterLoading = false;
    world().LoadScene(loadSceneName);
    return;
  }
  isLoading = false;
  panel->SetActive(false);
}

// Unlike the full-bar path in Update, this requests the scene and ends the run in one call.
void GenericUiManager::CompleteLoading() {
  // Nothing can be shown: finish the run at once rather than every frame.
  if (changeSceneAfterLoading) {
    changeSceneAfterLoading = false;
    world().LoadScene(loadSceneName);
  }
  isLoading = false;
  if (GameObject* panel = loadingPanel.Get()) panel->SetActive(false);
}

void GenericUiManager::SetActiveWorldCanvas(AllWorldSpaceUiState enumState, Transform& spawnPoint, Transform* parent,
                                            bool activeThisOnly) {
  GameObject* panel = WorldPanel(enumState);
  if (!panel) {
    Log::Error("State not found in dictionaries: " + ToString(enumState));
    return;
  }
  // The map is walked directly, without a copy as for screens, because AddPanelOnRuntime and
  // RemovePanelOnRuntime change only the screen map.
  if (activeThisOnly)
    for (const auto& [state, p] : worldStateCanvas)
      if (GameObject* go = p.Get()) go->SetActive(false);
  // Placed before activation, so code that runs when a hidden panel is enabled finds it at its new
  // position.
  spawn(*panel, spawnPoint, parent);
  panel->SetActive(true);
}

void GenericUiManager::SetActiveWorldCanvas(AllWorldSpaceUiState enumState, Transform& spawnPoint,
                                            bool activeThisOnly) {
  GameObject* panel = WorldPanel(enumState);
  if (!panel) {
    Log::Error("State not found in dictionaries: " + ToString(enumState));
    return;
  }
  if (activeThisOnly)
    for (const auto& [state, p] : worldStateCanvas)
      if (GameObject* go = p.Get()) go->SetActive(false);
  // The registered panel itself goes to the spawn point; no stray copy is made.
  panel->transform().SetPositionAndRotation(spawnPoint.position(), transform().rotation());
  panel->SetActive(true);
}

void GenericUiManager::spawn(GameObject& _gameObject, Transform& spawnPoint, Transform* parent) {
  _gameObject.transform().SetParent(parent, true);
  _gameObject.transform().SetPositionAndRotation(spawnPoint.position(), spawnPoint.rotation());
}

void GenericUiManager::AddPanelOnRuntime(AllScreenSpaceUiState state, GameObject& canvas) {
  RegisterScreenPanel(state, canvas);
  canvas.SetActive(false);
}

// Goes by state alone: whichever panel holds the entry now is dropped, and a state with no entry
// is ignored.
void GenericUiManager::RemovePanelOnRuntime(AllScreenSpaceUiState state) { screenStateCanvas.erase(state); }

void GenericUiManager::Quit() { world().application().Quit(); }

GameObject* GenericUiManager::ScreenPanel(AllScreenSpaceUiState state) const {
  const auto it = screenStateCanvas.find(state);
  // An entry whose object is gone gives null just like a missing entry, so callers need a single
  // test.
  return it == screenStateCanvas.end() ? nullptr : it->second.Get();
}

GameObject* GenericUiManager::WorldPanel(AllWorldSpaceUiState state) const {
  const auto it = worldStateCanvas.find(state);
  return it == worldStateCanvas.end() ? nullptr : it->second.Get();
}

void GenericUiManager::RegisterScreenPanel(AllScreenSpaceUiState state, GameObject& panel) {
  // Registering the same panel twice is silent; only a different live panel causes a warning. The
  // replaced panel is not hidden here, and later switches no longer reach it through the map.
  if (const GameObject* old = ScreenPanel(state); old && old != &panel)
    Log::Warning("State " + ToString(state) + " already has the panel '" + old->name() + "'; '" + panel.name() +
                 "' replaces it");
  screenStateCanvas[state] = &panel;
}

void GenericUiManager::RegisterWorldPanel(AllWorldSpaceUiState state, GameObject& panel) {
  if (const GameObject* old = WorldPanel(state); old && old != &panel)
    Log::Warning("World state " + ToString(state) + " already has the panel '" + old->name() + "'; '" +
                 panel.name() + "' replaces it");
  worldStateCanvas[state] = &panel;
}

}  // namespace Kestrivane
