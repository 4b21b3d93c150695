/*
 * Checks the UI manager that maps screen states to panels: how it copies and shows them, runs the
 * loading bar, changes scenes, places world-space canvases and talks to an ad router. Manager()
 * from the test support builds a manager for a list of states, with a callback that adjusts its
 * settings. Tests then switch states and step frames, because the bar, scene changes and removals
 * take effect during or at the end of a frame and not inside the call. Panels, in contrast, are
 * shown and hidden at once, so many checks follow the call directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/ad_hooks.h"
#include "ui/add_ui_on_runtime.h"
#include "ui/generic_ui_manager.h"
#include "ui_test_support.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;
using S = AllScreenSpaceUiState;
using W = AllWorldSpaceUiState;

// The router is a component so that a test can destroy its object and leave the manager without
// one.
class FakeAdRouter : public Holdout::Behaviour, public IUiAdRouter {
  HOLDOUT_CLASS(FakeAdRouter, Holdout::Behaviour)
 public:
  void ShowBanner() override { ++banners; }
  void ShowPlayInterstitial() override { ++interstitials; }
  int banners = 0;
  int interstitials = 0;
};
HOLDOUT_REGISTER_CLASS(FakeAdRouter, "UiTestFakeAdRouter", nullptr)

class GenericUiManagerTest : public testing::Test, protected testing_support::UiWorld {
 protected:
  const std::vector<S> kStates = {S::Loading, S::PlayScreen, S::MainMenu, S::Pause, S::LevelFailed};
};

TEST_F(GenericUiManagerTest, WakingRegistersCopiesTheAssetPanelsAndShowsTheStartStateAlone) {
  // The callback's settings must be in place before the manager wakes, as waking is what copies
  // the panels and shows the start state.
  GenericUiManager& m = Manager(kStates, [](GenericUiManager& g) { g.startScreenSpaceState = S::MainMenu; });
  EXPECT_EQ(Registered(), &m);
  ASSERT_EQ(m.transform().childCount(), static_cast<int>(kStates.size()));
  for (int i = 0; i < m.transform().childCount(); ++i)
    EXPECT_EQ(m.transform().GetChild(i)->gameObject().name(), ToString(kStates[static_cast<std::size_t>(i)]))
        << "copied in the asset's order";
  for (S s : kStates) {
    ASSERT_NE(PanelOf(m, s), nullptr);
    EXPECT_EQ(&PanelOf(m, s)->transform().parent()->gameObject(), &m.gameObject());
    EXPECT_EQ(Shown(m, s), s == S::MainMenu) << ToString(s);
  }
  EXPECT_FALSE(m.changeSceneAfterLoading);

  AddScene("Level");
  world.LoadScene("Level");
  Frames(1);
  EXPECT_EQ(world.activeSceneName(), "Level");
  EXPECT_EQ(Registered(), &m) << "the manager and its copies survive scene loads";
  EXPECT_TRUE(Shown(m, S::MainMenu));
}

TEST_F(GenericUiManagerTest, OverlaySwitchKeepsWhatIsShownAndExclusiveSwitchHidesIt) {
  GenericUiManager& m = Manager(kStates);
  // The flags after the state mean, in order: hide the other panels, run the loading bar, ask for
  // an interstitial ad, and hold the scene change until the bar is full. An optional scene name
  // follows.
  m.SetActiveScreenSpace(S::PlayScreen, true, false, false, false);
  m.SetActiveScreenSpace(S::Pause, false, false, false, false);
  EXPECT_TRUE(Shown(m, S::PlayScreen));
  EXPECT_TRUE(Shown(m, S::Pause));

  m.SetActiveScreenSpace(S::LevelFailed, true, false, false, false);
  for (S s : kStates) EXPECT_EQ(Shown(m, s), s == S::LevelFailed) << ToString(s);
}

// Pins down the order frame by frame: the call sets the flags at once, the first frame shows the
// panel and starts the bar, the frame after the bar is full changes the scene, and the one after
// that hides the panel.
TEST_F(GenericUiManagerTest, LoadingBarFillsInItsDurationThenChangesSceneAndHidesOnTheNextFrame) {
  AddScene("MainMenu");
  GenericUiManager& m = Manager(kStates, [](GenericUiManager& g) {
    g.useLoading = true;
    g.startScreenSpaceState = S::PlayScreen;
    g.loadingDurationInSeconds = 1.0f;
  });
  // The speed is derived from the duration, so 1 s gives a fill of 1 per second.
  EXPECT_FLOAT_EQ(m.loadingSpeed, 1.0f);
  m.SetActiveScreenSpace(S::MainMenu, true, true, false, true, "MainMenu");
  EXPECT_TRUE(m.isLoading);
  EXPECT_TRUE(m.changeSceneAfterLoading);

  Frames(1);
  GameObject* loading = PanelOf(m, S::Loading);
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_TRUE(Shown(m, S::MainMenu));
  ASSERT_TRUE(m.loadingBar) << "found in the loading panel";
  EXPECT_NEAR(m.loadingBar->value(), testing_support::kFrame, 1e-5f);

  // The bar fills in one second of frames; the scene stays meanwhile.
  int frames = 1;
  // The cap of 120 frames keeps a stuck bar from looping for ever. At 60 frames a second the bar
  // needs about 60, with one frame either way for rounding.
  while (m.loadingBar->value() < 1.0f && frames < 120) {
    Frames(1);
    ++frames;
    ASSERT_TRUE(world.loadedScenes().empty()) << "frame " << frames;
  }
  EXPECT_NEAR(frames, 60, 1);
  Frames(1);
  EXPECT_EQ(world.loadedScenes(), (std::vector<std::string>{"MainMenu"}));
  EXPECT_TRUE(loading->activeSelf()) << "the loading panel stays up for the frame of the change";
  EXPECT_TRUE(m.isLoading);

  Frames(1);
  EXPECT_FALSE(m.isLoading);
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_TRUE(Shown(m, S::MainMenu));
  Frames(30);
  EXPECT_EQ(world.loadedScenes().size(), 1u);
}

TEST_F(GenericUiManagerTest, WithoutLoadingBarsTheSceneChangeIsStoredButNeverRun) {
  AddScene("MainMenu");
  GenericUiManager& m = Manager(kStates, [](GenericUiManager& g) { g.useLoading = false; });
  // The fifth argument ties the scene to the end of the bar. With the bar switched off that end
  // never comes, so the name is kept but nothing loads in 600 frames, ten seconds.
  m.SetActiveScreenSpace(S::MainMenu, true, true, false, true, "MainMenu");
  EXPECT_FALSE(m.isLoading);
  EXPECT_TRUE(m.changeSceneAfterLoading);
  EXPECT_EQ(m.loadSceneName, "MainMenu");
  Frames(600);
  EXPECT_TRUE(world.loadedScenes().empty());
  EXPECT_FALSE(Shown(m, S::Loading));
  EXPECT_TRUE(Shown(m, S::MainMenu));
}

TEST_F(GenericUiManagerTest, ASceneNamedWithoutWaitingForTheBarLoadsAtTheEndOfTheFrame) {
  AddScene("Level");
  GenericUiManager& m = Manager(kStates, [](GenericUiManager& g) { g.useLoading = true; });
  // The fifth argument is false here, so the named scene loads without the bar even though
  // useLoading is on.
  m.SetActiveScreenSpace(S::PlayScreen, true, false, false, false, "Level");
  EXPECT_TRUE(Shown(m, S::PlayScreen));
  Frames(1);
  EXPECT_EQ(world.loadedScenes(), (std::vector<std::string>{"Level"}));
  EXPECT_TRUE(Shown(m, S::PlayScreen));
  EXPECT_FALSE(m.isLoading);
}

TEST_F(GenericUiManagerTest, ALoadingPanelWithoutASliderFinishesAtOnceWithAnError) {
  AddScene("MainMenu");
  GenericUiManager& m = Manager(kStates, [](GenericUiManager& g) { g.useLoading = true; });
  // Switching off the panel's first child makes the search for a slider come up empty. It can be
  // done after waking because the manager looks for the slider once loading runs.
  PanelOf(m, S::Loading)->transform().GetChild(0)->gameObject().SetActive(false);
  m.SetActiveScreenSpace(S::MainMenu, true, true, false, true, "MainMenu");
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Loading panel 'Loading' has no slider"));
  EXPECT_FALSE(m.isLoading);
  EXPECT_FALSE(Shown(m, S::Loading));
  EXPECT_EQ(world.loadedScenes(), (std::vector<std::string>{"MainMenu"}));
  EXPECT_EQ(log.CountOf("Loading panel 'Loading' has no slider"), 1u);
}

TEST_F(GenericUiManagerTest, ASecondManagerRemovesItselfAndHidesTheScenePanelsListedOnIt) {
  GenericUiManager& first = Manager(kStates, [](GenericUiManager& g) { g.startScreenSpaceState = S::MainMenu; });
  GameObject& scenePanel = world.CreateGameObject("SceneSettings");
  // A Ref is taken because the second manager destroys itself: after the next frame a plain
  // reference would dangle, while the Ref reads as false.
  const Holdout::Ref<GameObject> secondObject = &Manager(
      {S::MainMenu, S::PlayScreen},
      [&](GenericUiManager& g) {
        g.startScreenSpaceState = S::PlayScreen;
        // This panel belongs to the scene and is not destroyed with the second manager. Unless it
        // were hidden it would stay on screen, since the first manager knows nothing of it.
        g.addScreenSpaceCanvasFromScene.push_back({S::Settings, &scenePanel});
      },
      "SecondManager")
                                                      .gameObject();
  EXPECT_FALSE(scenePanel.activeSelf());
  EXPECT_EQ(Registered(), &first);
  Frames(1);
  EXPECT_FALSE(secondObject) << "gone at the end of the frame, with its panel copies";
  EXPECT_EQ(Registered(), &first);
  EXPECT_EQ(first.screenStateCanvas.count(S::Settings), 0u) << "nothing it registers reaches the first manager";
  EXPECT_TRUE(Shown(first, S::MainMenu));
  Registered()->SetActiveScreenSpace(S::PlayScreen, true, false, false, false);
  EXPECT_TRUE(Shown(first, S::PlayScreen));
}

TEST_F(GenericUiManagerTest, RuntimePanelsAreHiddenAtOnceAndForgottenOnRemoval) {
  GenericUiManager& m = Manager(kStates);
  GameObject& settings = world.CreateGameObject("SettingsPanel");
  m.AddPanelOnRuntime(S::Settings, settings);
  EXPECT_FALSE(settings.activeSelf());
  m.SetActiveScreenSpace(S::Settings, true, false, false, false);
  EXPECT_TRUE(settings.activeSelf());

  // Removal only drops the entry for the state. The next call finds no panel for Settings, logs
  // the error and leaves what is shown as it was.
  m.RemovePanelOnRuntime(S::Settings);
  m.SetActiveScreenSpace(S::Settings, true, false, false, false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "State not found in dictionaries: Settings"));
  EXPECT_TRUE(settings.activeSelf()) << "the object itself is left alone";
}

TEST_F(GenericUiManagerTest, AddUIOnRuntimeRegistersItsPanelWhileItExists) {
  GenericUiManager& m = Manager(kStates);
  GameObject& exitPanel = world.CreateGameObject("ExitPanel");
  // Built inactive so that uiState is set before the component wakes and registers under it.
  exitPanel.SetActive(false);
  exitPanel.AddComponent<AddUIOnRuntime>().uiState = S::Exit;
  exitPanel.SetActive(true);
  EXPECT_FALSE(exitPanel.activeSelf()) << "hidden as soon as it registers";
  // Hiding the panel also disables the component, yet the entry stays; destroying the object, as
  // below, is what removes it.
  EXPECT_EQ(PanelOf(m, S::Exit), &exitPanel);

  world.Destroy(&exitPanel);
  Frames(1);
  EXPECT_EQ(m.screenStateCanvas.count(S::Exit), 0u);
  log.Clear();
  m.SetActiveScreenSpace(S::Exit, false, false, false, false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "State not found in dictionaries: Exit"));
}

TEST_F(GenericUiManagerTest, AnOlderRuntimePanelGoingAwayKeepsTheNewerOneRegistered) {
  GenericUiManager& m = Manager(kStates);
  auto addPanel = [&](const char* name) -> GameObject& {
    GameObject& p = world.CreateGameObject(name);
    p.SetActive(false);
    p.AddComponent<AddUIOnRuntime>().uiState = S::Settings;
    p.SetActive(true);
    return p;
  };
  GameObject& older = addPanel("Older");
  GameObject& newer = addPanel("Newer");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "State Settings already has the panel 'Older'; 'Newer' replaces it"));
  // Removal has to compare the panel as well as the state: Settings now belongs to the newer
  // panel, and dropping the entry by state alone would lose it.
  world.Destroy(&older);
  Frames(1);
  EXPECT_EQ(PanelOf(m, S::Settings), &newer);
}

struct MissingStateCase {
  S state;
  const char* message;
};

class MissingState : public GenericUiManagerTest, public testing::WithParamInterface<MissingStateCase> {};

TEST_P(MissingState, LogsTheStateByNameAndChangesNothing) {
  GenericUiManager& m = Manager({S::PlayScreen, S::MainMenu}, [](GenericUiManager& g) {
    g.startScreenSpaceState = S::PlayScreen;
    g.useLoading = true;
  });
  // Waking has already logged an error, since the bar is on but there is no Loading panel;
  // clearing leaves just what the call below logs.
  log.Clear();
  // The call asks for an exclusive switch, the bar and a scene change, so the state has to be
  // looked up first: an unknown one may not hide panels, start the bar or store the scene name.
  m.SetActiveScreenSpace(GetParam().state, true, true, false, true, "Elsewhere");
  EXPECT_TRUE(log.Contains(LogLevel::Error, GetParam().message));
  EXPECT_TRUE(Shown(m, S::PlayScreen));
  EXPECT_FALSE(m.isLoading);
  EXPECT_FALSE(m.changeSceneAfterLoading);
  EXPECT_TRUE(m.loadSceneName.empty());
}

// The last case, 42, has no name of its own, so the message falls back to the number.
INSTANTIATE_TEST_SUITE_P(States, MissingState,
                         testing::Values(MissingStateCase{S::Pause, "State not found in dictionaries: Pause"},
                                         MissingStateCase{S::LevelFailed, "State not found in dictionaries: LevelFailed"},
                                         MissingStateCase{static_cast<S>(42), "State not found in dictionaries: 42"}));

TEST_F(GenericUiManagerTest, AsksTheAdRouterOnlyWhenOneExists) {
  GenericUiManager& plain = Manager(kStates);
  plain.SetActiveScreenSpace(S::LevelFailed, true, false, true, false);
  EXPECT_TRUE(Shown(plain, S::LevelFailed)) << "switching works without a router";

  Holdout::World other;
  GameObject& adsObject = other.CreateGameObject("Ads");
  FakeAdRouter& router = adsObject.AddComponent<FakeAdRouter>();
  other.System<UiAdHooks>().SetRouter(&router);
  GameObject& go = other.CreateGameObject("UiManager");
  go.SetActive(false);
  GenericUiManager& m = go.AddComponent<GenericUiManager>();
  m.addScreenSpaceCanvasFromScene.push_back({S::LevelFailed, &other.CreateGameObject("Failed")});
  go.SetActive(true);
  // Waking asks for the banner; interstitials come with the fourth argument, as the next two calls
  // show.
  EXPECT_EQ(router.banners, 1);
  m.SetActiveScreenSpace(S::LevelFailed, true, false, false, false);
  EXPECT_EQ(router.interstitials, 0);
  m.SetActiveScreenSpace(S::LevelFailed, true, false, true, false);
  EXPECT_EQ(router.interstitials, 1);

  // From here on the hooks must hand out no router, or the next call would reach a destroyed
  // component.
  other.DestroyImmediate(&adsObject);
  m.SetActiveScreenSpace(S::LevelFailed, true, false, true, false);
  EXPECT_EQ(UiAdHooks::Find(other), nullptr) << "a destroyed router reads as absent";
}

TEST_F(GenericUiManagerTest, WorldCanvasesMoveToTheSpawnPoint) {
  GameObject& farm = world.CreateGameObject("FarmSign");
  GameObject& bridge = world.CreateGameObject("BridgeSign");
  GenericUiManager& m = Manager(kStates, [&](GenericUiManager& g) {
    g.addWorldSpaceCanvasFromScene.push_back({W::Farm, &farm});
    g.addWorldSpaceCanvasFromScene.push_back({W::Bridge, &bridge});
  });
  // The manager (90 degrees) and the spawn point (30) are turned differently so that the checks
  // below can tell whose rotation a canvas took.
  m.transform().SetRotation(Holdout::Quaternion::Euler({0, 90, 0}));
  EXPECT_FALSE(farm.activeSelf());
  GameObject& spawnPoint = world.CreateGameObject("Spot");
  spawnPoint.transform().SetPosition({3, 0, 4});
  spawnPoint.transform().SetRotation(Holdout::Quaternion::Euler({0, 30, 0}));
  GameObject& holder = world.CreateGameObject("Holder");
  holder.transform().SetPosition({1, 1, 1});

  // There are two overloads: without a parent the canvas stands free and takes the manager's
  // rotation; with one it goes under that parent and takes the spawn point's rotation.
  m.SetActiveWorldCanvas(W::Bridge, spawnPoint.transform(), false);
  m.SetActiveWorldCanvas(W::Farm, spawnPoint.transform(), &holder.transform(), false);
  EXPECT_TRUE(bridge.activeSelf()) << "not exclusive";
  EXPECT_EQ(farm.transform().parent(), &holder.transform());
  // The holder stands at (1, 1, 1), so a position applied in local space would end up at (4, 1, 5)
  // instead.
  EXPECT_LT(Holdout::Vector3::Distance(farm.transform().position(), {3, 0, 4}), 1e-4f);
  EXPECT_NEAR(farm.transform().eulerAngles().y, 30.0f, 1e-3f);
  EXPECT_TRUE(farm.activeSelf());

  const std::size_t objects = world.ObjectCount();
  spawnPoint.transform().SetPosition({-2, 0, 0});
  m.SetActiveWorldCanvas(W::Bridge, spawnPoint.transform(), true);
  EXPECT_EQ(world.ObjectCount(), objects) << "no stray copy is made";
  EXPECT_FALSE(farm.activeSelf());
  EXPECT_TRUE(bridge.activeSelf());
  EXPECT_EQ(bridge.transform().parent(), nullptr);
  EXPECT_LT(Holdout::Vector3::Distance(bridge.transform().position(), {-2, 0, 0}), 1e-4f);
  EXPECT_NEAR(bridge.transform().eulerAngles().y, 90.0f, 1e-3f) << "the manager's rotation";

  // Although this call is exclusive, the unknown state must leave the bridge shown.
  m.SetActiveWorldCanvas(W::Building, spawnPoint.transform(), true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "State not found in dictionaries: Building"));
  EXPECT_TRUE(bridge.activeSelf());
}

TEST_F(GenericUiManagerTest, MissingTemplatesAndLoadingPanelAreReportedWhenWaking) {
  Manager({S::MainMenu}, [](GenericUiManager& g) {
    g.allCanvasValues->screenUiStateData.push_back({S::Pause, nullptr});
    g.useLoading = true;
    g.startScreenSpaceState = S::MainMenu;
  });
  EXPECT_TRUE(log.Contains(LogLevel::Error, "UiManagerData has no panel template for state Pause"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No loading panel: state Loading has no panel in UiManagerData"));
}

TEST_F(GenericUiManagerTest, NonPositiveDurationFillsTheBarAtOnce) {
  GenericUiManager& m = Manager(kStates, [](GenericUiManager& g) {
    g.useLoading = true;
    // A speed of one over this duration would divide by zero, so it has to mean an instant fill:
    // the bar is full after the first frame and loading is finished after the second.
    g.loadingDurationInSeconds = 0.0f;
  });
  m.SetActiveScreenSpace(S::PlayScreen, true, true, false, false);
  Frames(1);
  ASSERT_TRUE(m.loadingBar);
  EXPECT_FLOAT_EQ(m.loadingBar->value(), 1.0f);
  Frames(1);
  EXPECT_FALSE(m.isLoading);
}

TEST_F(GenericUiManagerTest, QuitAsksTheApplicationToQuit) {
  GenericUiManager& m = Manager(kStates);
  m.Quit();
  EXPECT_TRUE(world.application().quitRequested());
}

}  // namespace
}  // namespace Kestrivane
