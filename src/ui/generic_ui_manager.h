#pragma once
// The UI state manager: every screen of the game is a named state shown by
// activating its panel. A switch may hide the other panels, run a timed
// loading bar, request an interstitial and change the scene once the bar is
// full. One manager serves the whole process: the first registers itself in
// Singleton_Controller and survives scene loads; a later copy removes itself.
//
// Panels come from the UiManagerValues asset (templates copied under the
// manager when it wakes, so they persist with it) and from the scene (listed
// on the manager, or registering themselves through AddUIOnRuntime).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/slider.h"
#include "ui/ui_manager_values.h"
#include "ui/ui_states.h"

namespace Kestrivane {

class GenericUiManager : public Holdout::Behaviour {
  HOLDOUT_CLASS(GenericUiManager, Holdout::Behaviour)
 public:
  // --- editor fields ---------------------------------------------------------
  AllScreenSpaceUiState startScreenSpaceState = AllScreenSpaceUiState::Loading;
  // The state whose panel carries the loading bar.
  AllScreenSpaceUiState loadingScreenSpaceState = AllScreenSpaceUiState::Loading;
  std::shared_ptr<UiManagerValues> allCanvasValues;
  float loadingDurationInSeconds = 4.0f;  // [s] for the loading bar to fill
  bool useLoading = false;
  // The loading slider (0 to 1); found in the loading panel when unset.
  Holdout::Ref<Holdout::Slider> loadingBar;
  std::vector<ScreenSpaceUiStateData> addScreenSpaceCanvasFromScene;
  std::vector<WorldUiStateData> addWorldSpaceCanvasFromScene;

  // --- run-time state --------------------------------------------------------
  std::map<AllWorldSpaceUiState, Holdout::Ref<Holdout::GameObject>> worldStateCanvas;
  std::map<AllScreenSpaceUiState, Holdout::Ref<Holdout::GameObject>> screenStateCanvas;
  // Kept for scene files that set it; no operation reads or writes it.
  AllScreenSpaceUiState currentActiveScreenState = AllScreenSpaceUiState::Loading;
  bool isLoading = false;
  bool changeSceneAfterLoading = false;
  std::string loadSceneName;
  float loadingSpeed = 0.0f;  // [1/s] bar fill per second
  Holdout::Ref<Holdout::GameObject> loadingPanel;

  void Awake() override;
  void Update() override;

  // Shows the panel of `stateName`. activeThisOnly hides every other screen
  // panel first (otherwise the panel is an overlay); showLoadingOnState runs
  // the loading bar when loading bars are used; a sceneName (non-empty) loads
  // that scene now, or once the bar is full with changeSceneOnLoadingComplete.
  void SetActiveScreenSpace(AllScreenSpaceUiState stateName, bool activeThisOnly, bool showLoadingOnState,
                            bool showInterstitialAd, bool changeSceneOnLoadingComplete,
                            std::string_view sceneName = {});

  // Shows a world-space panel under `parent` (null: the root) at the spawn
  // point's position and rotation.
  void SetActiveWorldCanvas(AllWorldSpaceUiState enumState, Holdout::Transform& spawnPoint,
                            Holdout::Transform* parent, bool activeThisOnly);
  // Shows a world-space panel where it hangs in the hierarchy, at the spawn
  // point's position with the manager's own rotation.
  void SetActiveWorldCanvas(AllWorldSpaceUiState enumState, Holdout::Transform& spawnPoint, bool activeThisOnly);

  // Parents the panel under `parent` (world placement kept), then gives it
  // the spawn point's world position and rotation.
  void spawn(Holdout::GameObject& _gameObject, Holdout::Transform& spawnPoint, Holdout::Transform* parent);

  // Registers a panel under `state` and hides it.
  void AddPanelOnRuntime(AllScreenSpaceUiState state, Holdout::GameObject& canvas);
  // Forgets the state's panel; the object itself is left alone.
  void RemovePanelOnRuntime(AllScreenSpaceUiState state);

  void Quit();

 private:
  // The live panel of a state, or null.
  Holdout::GameObject* ScreenPanel(AllScreenSpaceUiState state) const;
  Holdout::GameObject* WorldPanel(AllWorldSpaceUiState state) const;
  void RegisterScreenPanel(AllScreenSpaceUiState state, Holdout::GameObject& panel);
  void RegisterWorldPanel(AllWorldSpaceUiState state, Holdout::GameObject& panel);
  // The bar is full, or there is none to show: change the scene or finish.
  void CompleteLoading();
};

}  // namespace Kestrivane
