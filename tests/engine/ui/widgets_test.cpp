/*
 * Checks the UI controls' own state rules by calling them directly, with no input or drawing
 * involved. Each test adds one control to an object in a fresh World, attaches listeners that
 * record what they receive, then writes values or clicks. The recorded lists show which writes
 * notify and in what order, and the getters show the value that was kept. The slider's range rules
 * run as a table of cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace Holdout {
namespace {

struct SliderCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  float min, max;
  bool whole;
  float write;
  float expected;
};

class SliderClamp : public testing::TestWithParam<SliderCase> {};

TEST_P(SliderClamp, EveryWriteLandsInsideTheRange) {
  const SliderCase& c = GetParam();
  World world;
  Slider& s = world.CreateGameObject("bar").AddComponent<Slider>();
  s.SetMinValue(c.min);
  s.SetMaxValue(c.max);
  s.SetWholeNumbers(c.whole);
  s.SetValue(c.write);
  EXPECT_FLOAT_EQ(s.value(), c.expected);
  // The silent setter is held to the same limits as the notifying one.
  s.SetValueWithoutNotify(c.write);
  EXPECT_FLOAT_EQ(s.value(), c.expected);
}

// The reversed case sets min 5 and max 2 and still acts as the range 2 to 5, so writing 9 gives 5.
// With whole numbers on, 3.6 rounds to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderClamp,
    testing::Values(SliderCase{"inside", 0, 1, false, 0.25f, 0.25f}, SliderCase{"below", 0, 1, false, -3, 0},
                    SliderCase{"above", 0, 1, false, 1.5f, 1}, SliderCase{"infinite", 0, 1, false, INFINITY, 1},
                    SliderCase{"wholeNumbersRound", 0, 10, true, 3.6f, 4},
                    SliderCase{"reversedBoundsSameRange", 5, 2, false, 9, 5},
                    SliderCase{"negativeRange", -2, -1, false, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Slider, NotifiesOnlyWhenTheValueChanges) {
  World world;
  Slider& s = world.CreateGameObject("bar").AddComponent<Slider>();
  std::vector<float> seen;
  s.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  s.SetValue(0.5f);
  s.SetValue(0.5f);
  s.SetValue(7.0f);   // clamped to 1: a change
  s.SetValue(2.0f);   // clamped to 1 again: no change
  // Changes the value without adding to seen, which is why the final value is 0.2 although the
  // last notification was 1.
  s.SetValueWithoutNotify(0.2f);
  // NaN compares false against both bounds and unequal to itself, so a plain clamp and change
  // check would store it and notify.
  s.SetValue(std::numeric_limits<float>::quiet_NaN());  // ignored
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_FLOAT_EQ(s.value(), 0.2f);
}

TEST(Slider, NarrowingTheRangeReclampsAndNotifies) {
  World world;
  Slider& s = world.CreateGameObject("bar").AddComponent<Slider>();
  s.SetValue(0.9f);
  std::vector<float> seen;
  s.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // The value 0.9 no longer fits and drops to 0.5, which counts as a change.
  s.SetMaxValue(0.5f);
  s.SetMinValue(0.1f);  // value 0.5 is still inside: silent
  EXPECT_EQ(seen, (std::vector<float>{0.5f}));
  EXPECT_FLOAT_EQ(s.value(), 0.5f);
  EXPECT_FLOAT_EQ(s.normalizedValue(), 1.0f);
  // Halfway through the range 0.1 to 0.5 is 0.1 + 0.5 * 0.4 = 0.3.
  s.SetNormalizedValue(0.5f);
  EXPECT_FLOAT_EQ(s.value(), 0.3f);
}

TEST(Button, ClickRunsListenersInTheOrderAddedFromASnapshot) {
  World world;
  Button& b = world.CreateGameObject("play").AddComponent<Button>();
  std::vector<std::string> calls;
  // Declared ahead of the first listener, which captures it by reference, because the id is known
  // only once the second listener has been added.
  int second = 0;
  b.onClick.AddListener([&] {
    calls.push_back("first");
    b.onClick.RemoveListener(second);                        // still runs this time
    b.onClick.AddListener([&] { calls.push_back("late"); });  // runs from the next click
  });
  second = b.onClick.AddListener([&] { calls.push_back("second"); });
  EXPECT_TRUE(b.Click());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  calls.clear();
  // The first listener runs again here, removing an id that is already gone and adding another
  // "late" that would wait for a third click.
  EXPECT_TRUE(b.Click());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(Button, IgnoresClicksUnlessInteractableEnabledAndActive) {
  World world;
  GameObject& go = world.CreateGameObject("play");
  Button& b = go.AddComponent<Button>();
  int clicks = 0;
  b.onClick.AddListener([&] { ++clicks; });

  // The three switches are turned off one at a time with the other two on, so each refusal has a
  // single cause.
  b.SetInteractable(false);
  EXPECT_FALSE(b.Click());
  b.SetInteractable(true);
  b.SetEnabled(false);
  EXPECT_FALSE(b.Click());
  b.SetEnabled(true);
  go.SetActive(false);
  EXPECT_FALSE(b.Click());
  go.SetActive(true);
  EXPECT_TRUE(b.Click());
  EXPECT_EQ(clicks, 1);

  b.onClick.RemoveAllListeners();
  // The result tells whether the click was accepted, not whether anything listened.
  EXPECT_TRUE(b.Click());
  EXPECT_EQ(clicks, 1);
}

TEST(Toggle, ChangesNotifyWithTheNewStateAndSilentWritesDoNot) {
  World world;
  GameObject& go = world.CreateGameObject("sound");
  Toggle& t = go.AddComponent<Toggle>();
  std::vector<bool> seen;
  t.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  ASSERT_TRUE(t.isOn());
  t.SetIsOn(true);  // no change
  t.SetIsOn(false);
  t.SetIsOnWithoutNotify(true);
  EXPECT_TRUE(t.Click());  // flips to off
  t.SetInteractable(false);
  EXPECT_FALSE(t.Click());
  // One false comes from SetIsOn(false) and the other from the click. The silent write between
  // them turned the toggle back on, so the click had something to flip.
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
  EXPECT_FALSE(t.isOn());
}

TEST(Image, FillAmountStaysBetweenZeroAndOne) {
  World world;
  Image& img = world.CreateGameObject("timer").AddComponent<Image>();
  img.SetFillAmount(1.7f);
  EXPECT_FLOAT_EQ(img.fillAmount(), 1.0f);
  img.SetFillAmount(-0.5f);
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.0f);
  img.SetFillAmount(0.4f);
  // NaN is dropped rather than clamped to an end, so the earlier 0.4 stays.
  img.SetFillAmount(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.4f);
}

}  // namespace
}  // namespace Holdout
