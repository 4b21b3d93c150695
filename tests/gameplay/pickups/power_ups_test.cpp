/*
 * Checks how power-up levels rise and which buttons the upgrade panel shows. The first fixture
 * builds a spinner with hidden stage children; tests raise its level and compare the pattern of
 * active stages. The second fixture extends it with a closed panel of hidden buttons, so that
 * opening the panel is the event under test. World and log capture are fresh for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "gameplay/power_up.h"
#include "gameplay/power_ups_manager.h"
#include "gameplay/spinning_go_handle.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;

class PowerUpsTest : public testing::Test {
 protected:
  SpinningGOHandle& Spinner(int stages) {
    GameObject& go = world.CreateGameObject("spinner");
    // The object stays inactive while its stage list is filled, so the component wakes with the
    // whole list in place. The limit is expected to equal the number of stages, which an early
    // wake would get wrong.
    go.SetActive(false);
    SpinningGOHandle& spinner = go.AddComponent<SpinningGOHandle>();
    for (int i = 0; i < stages; ++i) {
      GameObject& stage = world.CreateGameObject("stage" + std::to_string(i));
      stage.SetActive(false);
      stage.transform().SetParent(&go.transform());
      spinner.allUpgrade.emplace_back(&stage);
    }
    go.SetActive(true);
    return spinner;
  }
  static std::vector<bool> StagesShown(const SpinningGOHandle& spinner) {
    std::vector<bool> shown;
    for (const auto& stage : spinner.allUpgrade) shown.push_back(stage->activeSelf());
    return shown;
  }

  Holdout::World world;
  Holdout::LogCapture log;
};

TEST_F(PowerUpsTest, BaseUpgradeRaisesTheLevelWithoutALimit) {
  PowerUp& power = world.CreateGameObject("power").AddComponent<PowerUp>();
  // The limit is set to 1 and then passed: three calls reach level 3, because the base class does
  // not consult it.
  power.maxUpgradeLevel = 1;
  for (int i = 0; i < 3; ++i) power.Upgrade();
  EXPECT_EQ(power.currentUpgradeLevel, 3);
}

TEST_F(PowerUpsTest, SpinnerShowsOneStageAtATimeAndStopsAtTheLast) {
  SpinningGOHandle& spinner = Spinner(3);
  EXPECT_EQ(spinner.maxUpgradeLevel, 3) << "one level per stage";
  EXPECT_EQ(StagesShown(spinner), (std::vector<bool>{false, false, false}));
  spinner.Upgrade();
  EXPECT_EQ(StagesShown(spinner), (std::vector<bool>{true, false, false}));
  spinner.Upgrade();
  EXPECT_EQ(StagesShown(spinner), (std::vector<bool>{false, true, false}));
  spinner.Upgrade();
  EXPECT_EQ(StagesShown(spinner), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(spinner.currentUpgradeLevel, 3);
  // The fourth call finds the level already at its limit of 3, so the last stage stays shown and
  // the level does not move to 4.
  spinner.Upgrade();
  EXPECT_EQ(StagesShown(spinner), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(spinner.currentUpgradeLevel, 3);
}

TEST_F(PowerUpsTest, SpinnerLevelBeyondItsStagesChangesNothing) {
  SpinningGOHandle& spinner = Spinner(2);
  // A level of -1 matches no stage. Upgrade must leave it there instead of stepping it to 0, and
  // must show nothing.
  spinner.currentUpgradeLevel = -1;
  spinner.Upgrade();
  EXPECT_EQ(spinner.currentUpgradeLevel, -1);
  EXPECT_EQ(StagesShown(spinner), (std::vector<bool>{false, false}));
}

// The upgrade panel's buttons reach the power-ups through scene wiring.
TEST_F(PowerUpsTest, UpgradeButtonCallsTheOverridingUpgradeByName) {
  SpinningGOHandle& spinner = Spinner(2);
  Holdout::Button& button = world.CreateGameObject("button").AddComponent<Holdout::Button>();
  // The call is found by text alone: the component by its class name on the target object, then
  // the method by its name. Renaming either breaks the button without a compile error. Checking
  // the stages as well as the level proves that the override ran, since the base version knows
  // nothing of stages.
  Holdout::PersistentCall call;
  call.target = &spinner.gameObject();
  call.component = "SpinningGOHandle";
  call.method = "Upgrade";
  button.onClick.persistentCalls.push_back(call);
  ASSERT_TRUE(button.Click());
  EXPECT_EQ(spinner.currentUpgradeLevel, 1);
  EXPECT_EQ(StagesShown(spinner), (std::vector<bool>{true, false}));
  EXPECT_EQ(log.CountLevel(Holdout::LogLevel::Error), 0u);
}

class PowerUpsManagerTest : public PowerUpsTest {
 protected:
  PowerUpsManager& Panel(int buttons) {
    GameObject& panel = world.CreateGameObject("upgrade panel");
    // The panel is returned closed, so the manager's button list is complete before a test opens
    // it.
    panel.SetActive(false);
    PowerUpsManager& manager = panel.AddComponent<PowerUpsManager>();
    for (int i = 0; i < buttons; ++i) {
      GameObject& go = world.CreateGameObject("button" + std::to_string(i));
      go.transform().SetParent(&panel.transform());
      // Buttons start hidden, so one found active after opening was shown by the manager.
      go.SetActive(false);
      manager.powerUpButtons.emplace_back(&go.AddComponent<Holdout::Button>());
    }
    return manager;
  }
  static int ShownCount(const PowerUpsManager& manager) {
    int shown = 0;
    for (const auto& b : manager.powerUpButtons) shown += b->gameObject().activeSelf() ? 1 : 0;
    return shown;
  }
};

TEST_F(PowerUpsManagerTest, SingleButtonIsAlwaysShownWhenThePanelOpens) {
  // The draw is random, so several seeds are tried; with a single button each of them must end
  // with that button shown. Every pass builds its own panel in the same world.
  for (std::uint64_t seed : {1u, 2u, 3u, 99u}) {
    world.random().InitState(seed);
    PowerUpsManager& manager = Panel(1);
    manager.gameObject().SetActive(true);
    EXPECT_EQ(ShownCount(manager), 1) << "seed " << seed;
  }
}

TEST_F(PowerUpsManagerTest, OpeningShowsOnlyDrawnButtonsAndNeverHidesOne) {
  PowerUpsManager& manager = Panel(4);
  manager.gameObject().SetActive(true);
  const int first = ShownCount(manager);
  // How many buttons appear depends on the draw, so only the bounds are fixed: at least one, at
  // most all four.
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 4);
  std::vector<bool> before;
  for (const auto& b : manager.powerUpButtons) before.push_back(b->gameObject().activeSelf());

  manager.gameObject().SetActive(false);
  manager.gameObject().SetActive(true);
  // Reopening draws again and may add buttons, but may not remove any. If buttons 0 and 2 were
  // shown before, both must still be shown, whatever happened to 1 and 3.
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i]) {
      EXPECT_TRUE(manager.powerUpButtons[i]->gameObject().activeSelf()) << "button " << i;
    }
  }
  EXPECT_GE(ShownCount(manager), first);
}

TEST_F(PowerUpsManagerTest, PanelWithoutButtonsOpensQuietly) {
  PowerUpsManager& manager = Panel(0);
  manager.gameObject().SetActive(true);
  // An empty button list is a valid setup: opening it may not log even a warning.
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace Kestrivane
