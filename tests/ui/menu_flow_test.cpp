// The start-up and menu flow on the shipped scene files: splash, main menu,
// settings, exit, play, pause and home, driven by clicking the buttons.
#include <gtest/gtest.h>

#include <string>

#include "core/singleton_controller.h"
#include "engine/app/log.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/scene_file.h"
#include "engine/services/phone_services.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "ui/generic_ui_manager.h"
#include "ui/splash_loading.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;
using S = AllScreenSpaceUiState;

class MenuFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The data root is shared by the whole process, so the old one is kept here and put back in
    // TearDown for the tests that follow.
    previousRoot = Holdout::DataRoot();
    Holdout::SetDataRoot(std::string(HOLDOUT_SOURCE_DIR) + "/data");
    std::string error;
    Holdout::RegisterSceneFolder(world, Holdout::DataRoot() + "/scenes", error);
    // A failure here skips the test body, but TearDown still runs and restores the root.
    ASSERT_TRUE(error.empty()) << error;
    // The splash carries the ad start-up, which fetches the remote
    // configuration; give it the shipped one, as the game does.
    Holdout::Services::RemoteConfigSettings config;
    config.filePath = Holdout::ResolveDataPath("ads/remote_config.json");
    world.System<Holdout::Services::PhoneServices>().remoteConfig().Configure(config);
    // The level itself belongs to the gameplay; a stand-in is enough here.
    world.RegisterScene("Gameplay", [](Holdout::World& w, std::string&) {
      w.CreateGameObject("Level");
      return true;
    });
  }
  void TearDown() override { Holdout::SetDataRoot(previousRoot); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0f / 60.0f);
  }
  // Looked up afresh through the singleton on each call, so a test can see whether a scene change
  // replaced the manager. Null while there is no controller.
  GenericUiManager* Manager() {
    Singleton_Controller* c = Singleton_Controller::Instance();
    return c ? c->GenericUiManager.Get() : nullptr;
  }
  // Needs a registered manager. A state without a panel, or whose panel has been destroyed, counts
  // as not shown, and activeInHierarchy also covers a hidden parent.
  bool Shown(S state) {
    const auto it = Manager()->screenStateCanvas.find(state);
    return it != Manager()->screenStateCanvas.end() && it->second && it->second->activeInHierarchy();
  }
  // Clicks a button of the state's panel, found by object name.
  bool Click(S state, const std::string& name) {
    GameObject* panel = Manager()->screenStateCanvas.at(state).Get();
    // Inactive buttons are searched as well, so a hidden one is still found and its own Click
    // result decides.
    for (Holdout::Button* b : panel->GetComponentsInChildren<Holdout::Button>(true))
      if (b->GetName() == name) return b->Click();
    ADD_FAILURE() << "no button " << name << " on " << ToString(state);
    return false;
  }
  void StartAtMainMenu() {
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow("Splash", error)) << error;
    // A speed of 2 fills the bar in half a second, 30 frames; 40 leave room for the frames that
    // change the scene and wake the menu.
    for (SplashLoading* s : world.FindObjectsOfType<SplashLoading>()) s->loadingSpeed = 2.0f;
    Frames(40);
    ASSERT_EQ(world.activeSceneName(), "MainMenu");
    ASSERT_NE(Manager(), nullptr);
  }

  std::string previousRoot;
  Holdout::World world;
  Holdout::LogCapture log;
};

TEST_F(MenuFlowTest, TheShippedSplashReachesTheMainMenuInAFewSeconds) {
  std::string error;
  ASSERT_TRUE(world.LoadSceneNow("Splash", error)) << error;
  // At 0.25 per second the bar needs four seconds: 180 frames are too few, 300 in total are
  // enough.
  Frames(60 * 3);
  EXPECT_EQ(world.activeSceneName(), "Splash") << "the bar fills at 0.25 per second";
  Frames(60 * 2);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  EXPECT_TRUE(Shown(S::MainMenu));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(MenuFlowTest, MainMenuShowsThePrivacyDialogueOnceAndItsButtonsSwitchStates) {
  StartAtMainMenu();
  EXPECT_TRUE(Shown(S::MainMenu));
  GameObject* dialogue = nullptr;
  // One level is searched, so the dialogue has to sit right under the main menu panel.
  for (Holdout::Transform* t : Manager()->screenStateCanvas.at(S::MainMenu)->transform().children())
    if (t->gameObject().name() == "PrivacyPolicyDialogue") dialogue = &t->gameObject();
  ASSERT_NE(dialogue, nullptr);
  EXPECT_TRUE(dialogue->activeSelf());
  ASSERT_TRUE(Click(S::MainMenu, "AcceptButton"));
  EXPECT_FALSE(dialogue->activeSelf());

  ASSERT_TRUE(Click(S::MainMenu, "SettingsButton"));
  EXPECT_TRUE(Shown(S::Settings));
  EXPECT_FALSE(Shown(S::MainMenu));
  Holdout::Toggle* sound = Manager()->screenStateCanvas.at(S::Settings)->GetComponentInChildren<Holdout::Toggle>();
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->Click());
  EXPECT_TRUE(Holdout::AudioListener::pause(world));
  // The key holds 1 for muted, despite its name.
  EXPECT_EQ(world.prefs().GetInt("AudioTurnedOn"), 1);
  ASSERT_TRUE(sound->Click());
  EXPECT_FALSE(Holdout::AudioListener::pause(world));
  ASSERT_TRUE(Click(S::Settings, "BackButton"));
  EXPECT_TRUE(Shown(S::MainMenu));
  EXPECT_FALSE(dialogue->activeSelf()) << "not shown again on the next enabling";

  ASSERT_TRUE(Click(S::MainMenu, "ExitButton"));
  EXPECT_TRUE(Shown(S::Exit));
  EXPECT_TRUE(Shown(S::MainMenu)) << "the exit question is an overlay";
  ASSERT_TRUE(Click(S::Exit, "NoButton"));
  EXPECT_FALSE(Shown(S::Exit));

  ASSERT_TRUE(Click(S::MainMenu, "RateUsButton"));
  ASSERT_EQ(world.application().openedURLs().size(), 1u);
  EXPECT_TRUE(Holdout::Application::IsWebURL(world.application().openedURLs()[0]));

  ASSERT_TRUE(Click(S::MainMenu, "ExitButton"));
  ASSERT_TRUE(Click(S::Exit, "YesButton"));
  EXPECT_TRUE(world.application().quitRequested());

  // Accept, Settings, Back, Exit, No, Rate Us, Exit and Yes make eight button clicks; the two
  // clicks on the toggle may add to that, hence at least.
  EXPECT_GE(world.System<Holdout::AudioSystem>().oneShotCount(), 8u) << "every button clicks";
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(MenuFlowTest, PlayPauseAndHomeGoThroughTheLoadingBarAndBackToTheSameManager) {
  StartAtMainMenu();
  GenericUiManager* first = Manager();
  ASSERT_TRUE(Click(S::MainMenu, "PlayButton"));
  EXPECT_TRUE(Shown(S::PlayScreen));
  Frames(1);
  EXPECT_TRUE(Shown(S::Loading));
  // Just over four seconds: time for the bar to fill and for the frames after it that change the
  // scene and hide the panel.
  Frames(60 * 4 + 5);
  EXPECT_EQ(world.activeSceneName(), "Gameplay");
  EXPECT_FALSE(Shown(S::Loading));
  EXPECT_TRUE(Shown(S::PlayScreen));

  ASSERT_TRUE(Click(S::PlayScreen, "PauseButton"));
  EXPECT_TRUE(Shown(S::Pause));
  EXPECT_TRUE(Shown(S::PlayScreen));
  EXPECT_EQ(world.time().timeScale, 0.0f);
  ASSERT_TRUE(Click(S::Pause, "ResumeButton"));
  EXPECT_FALSE(Shown(S::Pause));
  EXPECT_EQ(world.time().timeScale, 1.0f);

  ASSERT_TRUE(Click(S::PlayScreen, "PauseButton"));
  // Time stands still while the pause panel is up, and the loading bar needs it to move. Going
  // home must therefore hide the panel, or the main menu would never load.
  ASSERT_TRUE(Click(S::Pause, "HomeButton"));
  EXPECT_EQ(world.time().timeScale, 1.0f) << "hiding the pause panel lets the bar run";
  Frames(60 * 4 + 5);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  EXPECT_EQ(Manager(), first) << "the menu scene's own manager removed itself";
  EXPECT_TRUE(Shown(S::MainMenu));
  EXPECT_FALSE(Shown(S::Loading));
  // Loading the menu scene again brings in a second manager. Counting inactive ones too shows that
  // it was destroyed and not just switched off.
  EXPECT_EQ(world.FindObjectsOfType<GenericUiManager>(true).size(), 1u);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace Kestrivane
