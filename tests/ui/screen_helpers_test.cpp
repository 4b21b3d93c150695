/*
 * Tests the small components that sit on UI screens: splash bar, menu buttons, sound switch, pause
 * handle, web links and enable/disable events. A component that needs settings before it wakes is
 * put on an inactive object, configured and then switched on, through Woken() or by hand. Results
 * are read from the world: loaded scenes, time scale, audio pause, stored preferences and opened
 * links. The sound setting and the privacy dialogue also have to outlast a run, so
 * SoundSettingTest opens worlds one after another over a single store file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/audio/audio_listener.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "ui/audio_off.h"
#include "ui/button_events.h"
#include "ui/game_pause_handle.h"
#include "ui/links.h"
#include "ui/on_enable_disable.h"
#include "ui/sound_toggle.h"
#include "ui/splash_loading.h"
#include "ui_test_support.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;
using S = AllScreenSpaceUiState;

class ScreenHelpersTest : public testing::Test, protected testing_support::UiWorld {
 protected:
  // An inactive object with a component of type T, woken after configure().
  template <class T, class F>
  T& Woken(const std::string& name, F configure) {
    // On an active object AddComponent would enable the component straight away, before configure
    // had set its fields.
    GameObject& go = world.CreateGameObject(name);
    go.SetActive(false);
    T& t = go.AddComponent<T>();
    configure(t);
    go.SetActive(true);
    return t;
  }
};

TEST_F(ScreenHelpersTest, SplashFillsAtItsSpeedThenLoadsTheMainMenu) {
  AddScene("MainMenu");
  GameObject& panel = world.CreateGameObject("SplashPanel");
  panel.SetActive(false);
  Holdout::Slider& bar = world.CreateGameObject("Bar").AddComponent<Holdout::Slider>();
  // A leftover value of 0.7 shows that the splash resets the bar; without the reset it would be
  // full after some 36 frames instead of 120.
  bar.SetValue(0.7f);
  Woken<SplashLoading>("Splash", [&](SplashLoading& s) {
    s.loadingSpeed = 0.5f;
    s.LoadingPanel = &panel;
    s.loadingBar = &bar;
  });
  Frames(1);  // Start resets the bar; the first update fills a frame's worth
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_NEAR(bar.value(), 0.5f * testing_support::kFrame, 1e-5f);
  int frames = 1;
  while (world.loadedScenes().empty() && frames < 400) {
    Frames(1);
    ++frames;
  }
  // Two seconds to fill, and the frame after that requests the scene.
  EXPECT_NEAR(frames, 121, 1);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
}

TEST_F(ScreenHelpersTest, SplashWithoutABarGoesStraightToTheMainMenu) {
  AddScene("MainMenu");
  Woken<SplashLoading>("Splash", [](SplashLoading&) {});
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SplashLoading on 'Splash' has no loading bar; going straight to MainMenu"));
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
}

struct ButtonCase {
  const char* name;
  ScriptType type;
  bool expectLoadingRun;  // the bar runs and the scene changes once full
};

class ButtonEventsSwitch : public ScreenHelpersTest, public testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonEventsSwitch, ClickSwitchesTheRegisteredManagerWithItsSettings) {
  AddScene("Level");
  GenericUiManager& m = Manager({S::Loading, S::MainMenu, S::PlayScreen, S::Pause}, [](GenericUiManager& g) {
    g.useLoading = true;
    g.startScreenSpaceState = S::MainMenu;
  });
  GameObject& go = world.CreateGameObject("Play");
  go.SetActive(false);
  Holdout::Button& button = go.AddComponent<Holdout::Button>();
  ButtonEvents& e = go.AddComponent<ButtonEvents>();
  // Both cases get identical settings, scene included, and differ just in this type. The plain one
  // still runs the bar but drops the scene name, so nothing loads when the bar is full.
  e.scriptType = GetParam().type;
  e.stateName = S::PlayScreen;
  e.showLoadingOnState = true;
  e.changeSceneOnLoadingComplete = true;
  e.loadSceneName = "Level";
  go.SetActive(true);
  // Waking finds the Button on the component's own object.
  EXPECT_EQ(e.thisButton.Get(), &button);

  ASSERT_TRUE(button.Click());
  EXPECT_TRUE(Shown(m, S::PlayScreen));
  EXPECT_FALSE(Shown(m, S::MainMenu)) << "activeThisOnly defaults to true";
  EXPECT_TRUE(m.isLoading);
  EXPECT_EQ(m.changeSceneAfterLoading, GetParam().expectLoadingRun);
  EXPECT_EQ(m.loadSceneName, GetParam().expectLoadingRun ? "Level" : "");
  // Five seconds, enough for the bar to fill and for the scene to load where one was passed on.
  Frames(300);
  EXPECT_EQ(world.loadedScenes().size(), GetParam().expectLoadingRun ? 1u : 0u);
}

// gtest accepts only letters, digits and underscores in the names produced here, hence the
// run-together words.
INSTANTIATE_TEST_SUITE_P(
    Types, ButtonEventsSwitch,
    testing::Values(ButtonCase{"ChangeScreenStateIgnoresTheScene", ScriptType::ChangeScreenState, false},
                    ButtonCase{"WithChangeScenePassesIt", ScriptType::ChangeScreenStateWithChangeScene, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenHelpersTest, ButtonEventsWithoutAManagerReportsTheClick) {
  GameObject& go = world.CreateGameObject("Play");
  go.SetActive(false);
  Holdout::Button& button = go.AddComponent<Holdout::Button>();
  go.AddComponent<ButtonEvents>().stateName = S::Settings;
  go.SetActive(true);
  button.Click();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ButtonEvents on 'Play': no UI manager is registered to show Settings"));

  GameObject& bare = world.CreateGameObject("Bare");
  // This object is active, so the component wakes inside AddComponent and the error is there
  // without a frame.
  bare.AddComponent<ButtonEvents>();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ButtonEvents on 'Bare' has no Button on its object"));
}

TEST_F(ScreenHelpersTest, ButtonEventsOfAnUnknownTypeAddsNoHandler) {
  GameObject& go = world.CreateGameObject("Odd");
  go.SetActive(false);
  Holdout::Button& button = go.AddComponent<Holdout::Button>();
  // The value 7 matches neither type used above; the button is present, but no listener may be
  // added to it.
  go.AddComponent<ButtonEvents>().scriptType = static_cast<ScriptType>(7);
  go.SetActive(true);
  EXPECT_EQ(button.onClick.listenerCount(), 0u);
}

// The sound switch across runs: each run is a world over the same store file.
class SoundSettingTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run in parallel out of each other's store. The
    // directory is cleared first in case an earlier process with the same id left one behind.
    dir = std::filesystem::temp_directory_path() /
          ("holdout_ui_sound_" + std::to_string(::getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The world owns the components, so the pointers are valid as long as the Run. Destroying a Run
  // stands for closing the game.
  struct Run {
    Holdout::World world;
    SoundToggle* sound = nullptr;
    Holdout::Toggle* toggle = nullptr;
    Holdout::Image* onImage = nullptr;
    Holdout::Image* offImage = nullptr;
  };

  std::unique_ptr<Run> StartRun() {
    auto run = std::make_unique<Run>();
    // The store has to be set before the switch wakes, since waking reads the saved setting.
    run->world.SetPrefs(std::make_unique<Holdout::KeyValueStore>(dir / "prefs"));
    GameObject& on = run->world.CreateGameObject("On");
    GameObject& off = run->world.CreateGameObject("Off");
    run->onImage = &on.AddComponent<Holdout::Image>();
    run->offImage = &off.AddComponent<Holdout::Image>();
    GameObject& go = run->world.CreateGameObject("SoundSwitch");
    go.SetActive(false);
    run->toggle = &go.AddComponent<Holdout::Toggle>();
    run->sound = &go.AddComponent<SoundToggle>();
    run->sound->onImg = &on;
    run->sound->offImg = &off;
    // The toggle reaches the switch by method name, OnSwitch, so renaming that method would break
    // the link without a compile error.
    run->toggle->onValueChanged.persistentCalls.push_back({run->sound, "", "OnSwitch", {}});
    go.SetActive(true);
    return run;
  }

  std::filesystem::path dir;
};

TEST_F(SoundSettingTest, FreshInstallIsOnAndMutingCarriesIntoTheNextRun) {
  {
    auto run = StartRun();
    // Despite its name the value is 0 while sound is on and 1 when muted; a store without the key
    // also gives 0.
    EXPECT_EQ(run->sound->AudioTurnedOn, 0);
    EXPECT_TRUE(run->onImage->enabled());
    EXPECT_FALSE(run->offImage->enabled());
    EXPECT_FALSE(Holdout::AudioListener::pause(run->world));
    EXPECT_TRUE(run->toggle->isOn());

    ASSERT_TRUE(run->toggle->Click());  // the player switches sound off
    EXPECT_EQ(run->world.prefs().GetInt("AudioTurnedOn", -1), 1) << "1 means muted";
    EXPECT_TRUE(Holdout::AudioListener::pause(run->world));
    EXPECT_FALSE(run->onImage->enabled());
    EXPECT_TRUE(run->offImage->enabled());
  }
  // The inner scope has destroyed the first world by now, so this run starts from the store file
  // alone.
  auto next = StartRun();
  EXPECT_EQ(next->sound->AudioTurnedOn, 1);
  EXPECT_TRUE(Holdout::AudioListener::pause(next->world));
  EXPECT_TRUE(next->offImage->enabled());
  EXPECT_FALSE(next->toggle->isOn()) << "the switch shows the stored setting";

  // Had the toggle come up on while sound is muted, this first tap would switch it off and mute
  // again.
  ASSERT_TRUE(next->toggle->Click());  // one tap turns sound back on
  EXPECT_FALSE(Holdout::AudioListener::pause(next->world));
  // The default of -1 tells a written 0 from a missing key.
  EXPECT_EQ(next->world.prefs().GetInt("AudioTurnedOn", -1), 0);
}

TEST_F(ScreenHelpersTest, AudioOffKeepsTheStoredSettingInForceEveryFrame) {
  world.prefs().SetInt("AudioTurnedOn", 1);
  AudioOff& off = Woken<AudioOff>("Keeper", [](AudioOff&) {});
  // Sets the audio against the stored mute; one frame is enough for the component to put it back.
  Holdout::AudioListener::SetPause(world, false);
  Frames(1);
  EXPECT_EQ(off.AudioTurnedOn, 1);
  EXPECT_TRUE(Holdout::AudioListener::pause(world));
  world.prefs().DeleteKey("AudioTurnedOn");  // absent reads as sound on
  Frames(1);
  EXPECT_FALSE(Holdout::AudioListener::pause(world));
}

TEST_F(ScreenHelpersTest, PauseHandleFreezesOnEnableAndAlwaysRestoresOnDisable) {
  GameObject& panel = world.CreateGameObject("PausePanel");
  panel.AddComponent<GamePauseHandle>();
  EXPECT_EQ(world.time().timeScale, 0.0f);
  panel.SetActive(false);
  EXPECT_EQ(world.time().timeScale, 1.0f);

  world.time().timeScale = 0.0f;  // frozen by something else
  panel.SetActive(true);
  EXPECT_EQ(world.time().timeScale, 0.0f);
  panel.SetActive(false);
  EXPECT_EQ(world.time().timeScale, 1.0f) << "disabling sets 1 whatever froze time";

  // The handle remembers no earlier scale: a half-speed game comes out of the pause at full speed.
  world.time().timeScale = 0.5f;
  panel.SetActive(true);
  panel.SetActive(false);
  EXPECT_EQ(world.time().timeScale, 1.0f);
}

TEST_F(ScreenHelpersTest, LinksShowThePrivacyDialogueOnceAndOpenTheConfiguredPages) {
  GameObject& dialogue = world.CreateGameObject("PrivacyDialogue");
  dialogue.SetActive(false);
  Links& links = Woken<Links>("Menu", [&](Links& l) {
    l.privacyPolicyDialogue = &dialogue;
    l.privacyPolicyURL = "https://example.org/privacy";
    l.rateUsURL = "https://example.org/store/holdout";
    l.moreGamesURL = "https://example.org/store/maker";
  });
  EXPECT_TRUE(dialogue.activeSelf());
  // Showing the dialogue writes this key, and the key, not the dialogue's own state, decides about
  // the next enabling.
  EXPECT_EQ(world.prefs().GetInt("FirstTime"), 1);

  dialogue.SetActive(false);
  links.gameObject().SetActive(false);
  links.gameObject().SetActive(true);
  EXPECT_FALSE(dialogue.activeSelf()) << "shown on the first enabling only";

  links.PrivacyPolicyLink();
  links.RateUS();
  links.MoreGames();
  EXPECT_EQ(world.application().openedURLs(),
            (std::vector<std::string>{"https://example.org/privacy", "https://example.org/store/holdout",
                                      "https://example.org/store/maker"}));
  links.QuitGame();
  EXPECT_TRUE(world.application().quitRequested());
}

TEST_F(ScreenHelpersTest, LinksWithoutADialogueKeepTheFirstRunAndReportAMissingLink) {
  // With no dialogue to show, this screen must leave the key alone, or the dialogue would never
  // appear on the screen that has one.
  Links& links = Woken<Links>("ExitScreen", [](Links&) {});
  EXPECT_FALSE(world.prefs().HasKey("FirstTime")) << "shown by the first screen that carries the dialogue";
  links.RateUS();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Links on 'ExitScreen' has no store page link set"));
  EXPECT_TRUE(world.application().openedURLs().empty());
}

// Borrows the sound fixture for its store directory. Each pass destroys its world at the end, so
// the second pass knows about the first only through the file.
TEST_F(SoundSettingTest, ThePrivacyDialogueIsShownOncePerInstallation) {
  for (int runIndex = 0; runIndex < 2; ++runIndex) {
    Holdout::World world;
    world.SetPrefs(std::make_unique<Holdout::KeyValueStore>(dir / "prefs"));
    GameObject& dialogue = world.CreateGameObject("PrivacyDialogue");
    dialogue.SetActive(false);
    GameObject& menu = world.CreateGameObject("Menu");
    menu.SetActive(false);
    menu.AddComponent<Links>().privacyPolicyDialogue = &dialogue;
    menu.SetActive(true);
    EXPECT_EQ(dialogue.activeSelf(), runIndex == 0) << "run " << runIndex;
  }
}

TEST_F(ScreenHelpersTest, OnEnableDisableFiresStartEventsOnceAndDisableEventsEveryTime) {
  std::vector<std::string> calls;
  ONEnableDisable& relay = Woken<ONEnableDisable>("Panel", [&](ONEnableDisable& r) {
    // Half a second is 30 frames: after 1 + 29 the delayed event is still pending, and two more
    // bring it.
    r.delay = 0.5f;
    r.OnEnableEvent.AddListener([&] { calls.push_back("enable"); });
    r.OnEnableDelayEvent.AddListener([&] { calls.push_back("delayed"); });
    r.OnDisableEvent.AddListener([&] { calls.push_back("disable"); });
  });
  EXPECT_TRUE(calls.empty()) << "the start events wait for Start";
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable"}));
  Frames(29);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable"}));
  Frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable", "delayed"}));

  // Start runs once in a component's life, so the second enabling brings neither start event even
  // in a full second, while both hidings are reported.
  relay.gameObject().SetActive(false);
  relay.gameObject().SetActive(true);
  Frames(60);
  relay.gameObject().SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable", "delayed", "disable", "disable"}));
}

TEST_F(ScreenHelpersTest, OnEnableDisableDelayedEventIsDroppedWhenHiddenFirst) {
  int delayed = 0;
  ONEnableDisable& relay = Woken<ONEnableDisable>("Panel", [&](ONEnableDisable& r) {
    r.delay = 1.0f;
    r.OnEnableDelayEvent.AddListener([&] { ++delayed; });
  });
  // Ten of the 60 frames of the wait have passed when the panel is hidden. The 120 frames
  // afterwards are enough for a restarted wait to end and be counted.
  Frames(10);
  relay.gameObject().SetActive(false);
  relay.gameObject().SetActive(true);
  Frames(120);
  EXPECT_EQ(delayed, 0) << "hiding stops the wait, and re-enabling does not restart it";
}

}  // namespace
}  // namespace Kestrivane
