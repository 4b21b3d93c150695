/*
 * Checks the upgrade bar together with a live UI manager. Pickups raise a slider by a fixed step;
 * the one that fills it empties the slider, enlarges its maximum and swaps the gameplay screen for
 * the upgrade panel. The fixture wakes the manager first, then tests build bars of chosen size and
 * growth, call AddFill and read the slider, the panels and the log.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/singleton_controller.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "gameplay/progress_bar.h"
#include "ui/generic_ui_manager.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;
using S = AllScreenSpaceUiState;

// A level's HUD: a UI manager with a gameplay screen and an upgrade panel,
// and the upgrade bar.
class ProgressBarTest : public testing::Test {
 protected:
  void SetUp() override {
    GameObject& ui = world.CreateGameObject("ui");
    // The manager must not wake until its start screen and both panels are set, so its object is
    // held inactive until then.
    ui.SetActive(false);
    GenericUiManager& manager = ui.AddComponent<GenericUiManager>();
    manager.startScreenSpaceState = S::PlayScreen;
    for (S state : {S::PlayScreen, S::UpgradePanel}) {
      GameObject& panel = world.CreateGameObject(ToString(state));
      manager.addScreenSpaceCanvasFromScene.push_back({state, &panel});
    }
    ui.SetActive(true);
    ui_ = &manager;
  }

  // A bar whose slider sits on its own object; `wire` sets the fields before it wakes.
  ProgressBar& Bar(float startingMaxFill, float maxFillMultiplier, bool linkSlider = true) {
    GameObject& go = world.CreateGameObject("bar");
    go.SetActive(false);
    Holdout::Slider& slider = go.AddComponent<Holdout::Slider>();
    ProgressBar& bar = go.AddComponent<ProgressBar>();
    // When this is skipped the slider is still on the same object, only not linked, which lets a
    // test see the bar find it by itself.
    if (linkSlider) bar.progressbar = &slider;
    bar.startingMaxFill = startingMaxFill;
    bar.maxFillMultiplier = maxFillMultiplier;
    go.SetActive(true);
    return bar;
  }

  bool Shown(S state) const { return ui_->screenStateCanvas.at(state)->activeSelf(); }

  Holdout::World world;
  Holdout::LogCapture log;
  GenericUiManager* ui_ = nullptr;
};

TEST_F(ProgressBarTest, WakingRegistersTheBarAndStartsItEmptyWithATenthStep) {
  ProgressBar& bar = Bar(100, 2);
  EXPECT_EQ(Singleton_Controller::Instance()->ProgressBar.Get(), &bar);
  EXPECT_FLOAT_EQ(bar.progressbar->value(), 0.0f);
  EXPECT_FLOAT_EQ(bar.progressbar->maxValue(), 100.0f);
  // The step comes from the starting maximum: 100 / 10 = 10.
  EXPECT_FLOAT_EQ(bar.fillAmount, 10.0f);
}

TEST_F(ProgressBarTest, TenPickupsOpenTheUpgradePanelAndTheBarRestartsDoubled) {
  ProgressBar& bar = Bar(100, 2);
  // Nine pickups bring the value to 90 of 100, one step short, so the screens must not have
  // changed yet.
  for (int i = 1; i <= 9; ++i) {
    bar.AddFill();
    EXPECT_FLOAT_EQ(bar.progressbar->value(), 10.0f * static_cast<float>(i));
  }
  EXPECT_FALSE(Shown(S::UpgradePanel));
  EXPECT_TRUE(Shown(S::PlayScreen));

  bar.AddFill();
  // The tenth pickup reaches 100 and ends the round: the value returns to 0, the maximum becomes
  // 100 * 2 = 200 and the step 200 / 10 = 20.
  EXPECT_FLOAT_EQ(bar.progressbar->value(), 0.0f);
  EXPECT_FLOAT_EQ(bar.progressbar->maxValue(), 200.0f);
  EXPECT_FLOAT_EQ(bar.fillAmount, 20.0f);
  EXPECT_TRUE(Shown(S::UpgradePanel));
  EXPECT_FALSE(Shown(S::PlayScreen)) << "the upgrade panel is shown alone";

  bar.AddFill();
  EXPECT_FLOAT_EQ(bar.progressbar->value(), 20.0f);
  // One line per AddFill, including the one that filled the bar: 9 + 1 + 1.
  EXPECT_EQ(log.CountOf("Filling UPP"), 11u);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Filling UPP"));
}

// The step is always a tenth of the current maximum, so every round takes
// ten pickups whatever the bar's size and growth.
TEST_F(ProgressBarTest, EveryRoundTakesTenPickups) {
  struct Case {
    float start;
    float multiplier;
  };
  // Values such as 7.7 and 0.3 have no exact float form, so ten added steps may fall slightly
  // short of the maximum. The tenth pickup must end the round all the same.
  for (const Case& c : std::vector<Case>{{100, 2}, {3, 1.5f}, {7.7f, 1.3f}, {1, 1}, {0.3f, 3.1f}}) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " multiplier " << c.multiplier);
    ProgressBar& bar = Bar(c.start, c.multiplier);
    // Growth compounds from round to round: a start of 3 with multiplier 1.5 gives maxima of 4.5,
    // 6.75, 10.125 and so on.
    float expectedMax = c.start;
    for (int round = 0; round < 6; ++round) {
      for (int pickup = 1; pickup <= 9; ++pickup) {
        bar.AddFill();
        ASSERT_GT(bar.progressbar->value(), 0.0f) << "round " << round << " pickup " << pickup;
      }
      bar.AddFill();
      // Compared exactly, because a new round starts from zero and carries no remainder over.
      ASSERT_EQ(bar.progressbar->value(), 0.0f) << "round " << round;
      expectedMax *= c.multiplier;
      EXPECT_FLOAT_EQ(bar.progressbar->maxValue(), expectedMax);
    }
    // The finished bar is switched off, so that the next case runs with only its own bar active.
    bar.gameObject().SetActive(false);
  }
}

TEST_F(ProgressBarTest, UnsetSliderIsTakenFromTheBarsOwnObject) {
  ProgressBar& bar = Bar(50, 2, false);
  ASSERT_TRUE(bar.progressbar);
  EXPECT_EQ(bar.progressbar.Get(), bar.GetComponent<Holdout::Slider>());
  EXPECT_FLOAT_EQ(bar.progressbar->maxValue(), 50.0f);
  EXPECT_FLOAT_EQ(bar.fillAmount, 5.0f);
}

TEST_F(ProgressBarTest, BarWithoutAnySliderReportsItAndPickupsOnlyLog) {
  GameObject& go = world.CreateGameObject("bare");
  // The object is already active, so the bar wakes as soon as it is added, with no slider linked
  // and none beside it to find.
  ProgressBar& bar = go.AddComponent<ProgressBar>();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ProgressBar on bare has no slider: pickups will not fill it."));
  bar.AddFill();
  EXPECT_EQ(log.CountOf("Filling UPP"), 1u);
  EXPECT_FALSE(Shown(S::UpgradePanel));
}

}  // namespace
}  // namespace Kestrivane
