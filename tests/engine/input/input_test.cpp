/*
 * Feeds scripted key, button, axis and pointer changes into the input system and checks what its
 * queries report on the following frames. A change made on the source waits until the next world
 * step, which takes it in and fixes the edges and axis values for that whole frame. Tests
 * therefore follow one rhythm: change the source, step once, then query. A probe behaviour repeats
 * the edge check from inside the frame's own phases, where the order of reading and pressing could
 * matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

constexpr float kFrame = 0.125f;  // exact in binary: smoothing steps of 3 × 0.125

class InputTest : public testing::Test {
 protected:
  // Declared first because the two references below are initialised from it, and members are
  // initialised in declaration order.
  World world;
  Input& input = world.System<Input>();
  ScriptedInputSource& source = input.UseScriptedSource();
};

// The three answers for one key as a single value, so a test compares them together and a failure
// cannot hide behind the first mismatch.
struct Edges {
  bool down, held, up;
  bool operator==(const Edges&) const = default;
};

Edges KeyEdges(Input& in, KeyCode k) { return {in.GetKeyDown(k), in.GetKey(k), in.GetKeyUp(k)}; }

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
  source.PressKey(KeyCode::R);
  world.Step(kFrame);
  EXPECT_EQ(KeyEdges(input, KeyCode::R), (Edges{true, true, false}));
  world.Step(kFrame);
  EXPECT_EQ(KeyEdges(input, KeyCode::R), (Edges{false, true, false}));
  // The release is only queued here: the query right after it still shows the held state, and the
  // up edge appears after the next step.
  source.ReleaseKey(KeyCode::R);
  EXPECT_EQ(KeyEdges(input, KeyCode::R), (Edges{false, true, false})) << "changes wait for the next frame";
  world.Step(kFrame);
  EXPECT_EQ(KeyEdges(input, KeyCode::R), (Edges{false, false, true}));
  world.Step(kFrame);
  EXPECT_EQ(KeyEdges(input, KeyCode::R), (Edges{false, false, false}));
}

TEST_F(InputTest, TapBetweenTwoFramesIsSeenAsDownAndUpInOneFrame) {
  // Press and release both happen before the step. The key ends up released, so GetKey is false,
  // yet neither edge may be lost.
  source.TapKey(KeyCode::Space);
  world.Step(kFrame);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
  // Jump is bound to Space, so the button shows the same edges as the key.
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  world.Step(kFrame);
  EXPECT_FALSE(input.GetButtonDown("Jump"));
  EXPECT_FALSE(input.GetButtonUp("Jump"));
}

TEST_F(InputTest, UnqueriedFramesStillAdvanceTheEdges) {
  // The press edge has to expire with its frame even if no query ran in it; otherwise this late
  // question would still get a stale "down".
  source.PressKey(KeyCode::W);
  world.Step(kFrame);  // nobody asks during this frame
  world.Step(kFrame);
  EXPECT_FALSE(input.GetKeyDown(KeyCode::W)) << "the press belonged to the previous frame";
  EXPECT_TRUE(input.GetKey(KeyCode::W));
}

// Reads the edges of one key in every phase of the frame, and optionally
// presses it from its Update, as an autopilot would.
std::vector<std::string>* gSeen = nullptr;
// Note writes through gSeen without checking it, so the pointer must be set before a world with a
// probe is stepped. InputProbeTest takes care of that in SetUp.
class InputProbe : public Behaviour {
  HOLDOUT_CLASS(InputProbe, Behaviour)
 public:
  bool pressInUpdate = false;
  // When false, the probe asks nothing before its own press, so an input state taken in as late as
  // the first query would wrongly include that press.
  bool readBeforePress = true;
  void FixedUpdate() override { Note("fixed"); }
  void Update() override {
    if (readBeforePress) Note("update");
    if (pressInUpdate) {
      world().System<Input>().UseScriptedSource().PressKey(KeyCode::E);
      // Cleared after one use, so later frames show the result of a single press and not of a
      // repeated one.
      pressInUpdate = false;
    }
  }
  void LateUpdate() override { Note("late"); }

 private:
  void Note(const char* phase) {
    Input& in = world().System<Input>();
    // Records the down edge, not the held state, so ":down" can show up in one frame only even
    // though E is never released.
    gSeen->push_back(std::string(phase) + (in.GetKeyDown(KeyCode::E) ? ":down" : ":-"));
  }
};
HOLDOUT_REGISTER_CLASS(InputProbe, "InputProbe", nullptr)

class InputProbeTest : public InputTest {
 protected:
  void SetUp() override { gSeen = &seen; }
  // The vector belongs to the fixture, so the global pointer is dropped before the fixture goes
  // away.
  void TearDown() override { gSeen = nullptr; }
  std::vector<std::string> seen;
};

// The parameter chooses whether the probe reads the key in Update before it presses it.
class InputPhaseTest : public InputProbeTest, public testing::WithParamInterface<bool> {};

TEST_P(InputPhaseTest, EveryPhaseOfAFrameSeesTheSameEdgesAndMidFrameChangesWait) {
  auto& probe = world.CreateGameObject("probe").AddComponent<InputProbe>();
  probe.readBeforePress = GetParam();
  world.Step(0.02f);  // one fixed step per frame
  // The first frame just gets the probe running; its entries are dropped so that the comparisons
  // below hold one frame each.
  seen.clear();

  probe.pressInUpdate = true;
  // E is pressed in the middle of this step. LateUpdate runs after the press and must still see no
  // edge, as FixedUpdate did before it.
  world.Step(0.02f);
  const std::vector<std::string> pressFrame =
      GetParam() ? std::vector<std::string>{"fixed:-", "update:-", "late:-"}
                 : std::vector<std::string>{"fixed:-", "late:-"};
  EXPECT_EQ(seen, pressFrame) << "a press made during a frame belongs to the next one";
  seen.clear();
  world.Step(0.02f);
  const std::vector<std::string> nextFrame =
      GetParam() ? std::vector<std::string>{"fixed:down", "update:down", "late:down"}
                 : std::vector<std::string>{"fixed:down", "late:down"};
  EXPECT_EQ(seen, nextFrame);
}

TEST_F(InputProbeTest, MidFrameChangeWaitsEvenWhenNothingAskedBeforeIt) {
  world.time().fixedDeltaTime = 1.0f;  // no fixed step: Update is the first phase that runs
  auto& probe = world.CreateGameObject("probe").AddComponent<InputProbe>();
  // With no fixed step and no read in Update, the press comes before any query of its frame. The
  // three steps add up to 0.03 s, far below the fixed step of 1 s.
  probe.readBeforePress = false;
  world.Step(0.01f);
  seen.clear();
  probe.pressInUpdate = true;
  world.Step(0.01f);
  EXPECT_EQ(seen, (std::vector<std::string>{"late:-"}));
  seen.clear();
  world.Step(0.01f);
  EXPECT_EQ(seen, (std::vector<std::string>{"late:down"}));
}

INSTANTIATE_TEST_SUITE_P(ReadBeforeOrNot, InputPhaseTest, testing::Bool());

TEST_F(InputTest, DirectionAxesRampWithSensitivityAndFallWithGravity) {
  source.PressKey(KeyCode::D);
  std::vector<float> values, raws;
  for (int i = 0; i < 4; ++i) {
    // Each step adds 3 × 0.125 = 0.375. The third would reach 1.125 and is clamped to 1, while the
    // raw axis jumps to 1 at once. Eighths are exact in binary, so plain equality works.
    world.Step(kFrame);
    values.push_back(input.GetAxis("Horizontal"));
    raws.push_back(input.GetAxisRaw("Horizontal"));
  }
  EXPECT_EQ(values, (std::vector<float>{0.375f, 0.75f, 1.0f, 1.0f}));
  EXPECT_EQ(raws, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));

  // Falling uses the same step size: 1 − 0.375 = 0.625, then 0.25, and the third step stops at 0
  // instead of passing to −0.125.
  source.ReleaseKey(KeyCode::D);
  values.clear();
  for (int i = 0; i < 3; ++i) {
    world.Step(kFrame);
    values.push_back(input.GetAxis("Horizontal"));
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
  }
  EXPECT_EQ(values, (std::vector<float>{0.625f, 0.25f, 0.0f}));
}

TEST_F(InputTest, SnapJumpsToZeroWhenTheOppositeDirectionIsPressed) {
  source.PressKey(KeyCode::UpArrow);
  for (int i = 0; i < 3; ++i) world.Step(kFrame);
  ASSERT_EQ(input.GetAxis("Vertical"), 1.0f);
  source.ReleaseKey(KeyCode::UpArrow);
  // Both changes land in the same frame. Without the snap the value would fall from 1 to 0.625;
  // with it, the axis restarts at 0 and moves to −0.375.
  source.PressKey(KeyCode::S);
  world.Step(kFrame);
  EXPECT_EQ(input.GetAxis("Vertical"), -0.375f);
  EXPECT_EQ(input.GetAxisRaw("Vertical"), -1.0f);

  source.PressKey(KeyCode::W);  // both directions: no target
  // With no target the smoothed value falls back toward zero: −0.375 plus one step of 0.375 is
  // exactly 0.
  world.Step(kFrame);
  EXPECT_EQ(input.GetAxisRaw("Vertical"), 0.0f);
  EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, SmoothingRunsOnRealTimeWhileTheGameIsPaused) {
  // Scaled time stands still, so an axis smoothed with it would stay at 0 here.
  world.time().timeScale = 0.0f;
  source.PressKey(KeyCode::A);
  world.Step(kFrame);
  EXPECT_EQ(input.GetAxis("Horizontal"), -0.375f);
}

TEST_F(InputTest, DeadZoneReadsSmallValuesAsZero) {
  // Works on a copy, so the change takes effect only when SetAxisSettings hands it back. The
  // returned pointer is dereferenced unchecked, which needs a name that has settings.
  InputAxis a = *input.FindAxisSettings("Horizontal");
  a.dead = 0.5f;
  input.SetAxisSettings(a);
  source.PressKey(KeyCode::RightArrow);
  // The first step reaches 0.375, below the dead zone of 0.5, and reads as 0. The hidden value
  // keeps ramping, so the second step gives 0.75, not rescaled for the dead zone.
  world.Step(kFrame);
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
  world.Step(kFrame);
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.75f);
}

TEST_F(InputTest, PointerAxesAreThisFramesDeltas) {
  source.SetMousePosition({100, 200});
  // Only the movement counts for the axes: 10 × 0.1 = 1 and −5 × 0.1 = −0.5. The jump to (100,
  // 200) adds nothing to them but is the base for the pointer position, 110 and 195.
  source.MoveMouse({10, -5});
  source.Scroll(2);
  world.Step(kFrame);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -0.5f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse ScrollWheel"), 0.2f);
  EXPECT_EQ(input.mousePosition(), (Vector3{110, 195, 0}));
  EXPECT_FLOAT_EQ(input.mouseScrollDelta().y, 2.0f);
  world.Step(kFrame);
  EXPECT_EQ(input.GetAxisRaw("Mouse X"), 0.0f);
  EXPECT_EQ(input.GetAxisRaw("Mouse ScrollWheel"), 0.0f);
  EXPECT_EQ(input.mousePosition(), (Vector3{110, 195, 0})) << "the pointer stays where it went";
}

TEST_F(InputTest, StickValuesTakeThePlaceOfKeysWhileSet) {
  source.PressKey(KeyCode::D);
  source.SetAxis("Horizontal", -0.4f);
  // D would pull the axis toward +1, but the stick's value is taken as it is, without ramping, by
  // both the smoothed and the raw query.
  world.Step(kFrame);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.4f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -0.4f);

  source.ClearAxis("Horizontal");
  // The held key takes over again. From −0.4 a plain step would give −0.025; the snap to 0 comes
  // first, hence 0.375.
  world.Step(kFrame);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.375f) << "snap from the stick's value toward the held key";
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);

  source.SetAxis("Steer", 2.0f);
  world.Step(kFrame);
  EXPECT_EQ(input.GetAxis("Steer"), 1.0f) << "a stick may feed a name without settings, clamped";
}

TEST_F(InputTest, OnScreenButtonsHaveEdgesLikeKeys) {
  source.SetButton("Jump", true);
  world.Step(kFrame);
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  EXPECT_TRUE(input.GetButton("Jump"));
  world.Step(kFrame);
  EXPECT_FALSE(input.GetButtonDown("Jump"));
  EXPECT_TRUE(input.GetButton("Jump"));
  source.SetButton("Jump", false);
  world.Step(kFrame);
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  EXPECT_FALSE(input.GetButton("Jump"));
  world.Step(kFrame);
  EXPECT_FALSE(input.GetButtonUp("Jump"));

  // A tap on a button works like a tap on a key: both edges are reported in the one frame that
  // follows.
  source.TapButton("Pause");
  world.Step(kFrame);
  EXPECT_TRUE(input.GetButtonDown("Pause"));
  EXPECT_TRUE(input.GetButtonUp("Pause"));
}

TEST_F(InputTest, PointerButtonsFeedFire1AndTheirOwnQueries) {
  // Pointer button 0 also drives Fire1, so each of its edges must show under both names.
  source.SetMouseButton(0, true);
  world.Step(kFrame);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_TRUE(input.GetButtonDown("Fire1"));
  EXPECT_FALSE(input.GetMouseButton(1));
  EXPECT_FALSE(input.GetMouseButton(7)) << "out-of-range buttons are never held";
  EXPECT_FALSE(input.GetMouseButton(-1));
  source.SetMouseButton(0, false);
  world.Step(kFrame);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_TRUE(input.GetButtonUp("Fire1"));
}

TEST_F(InputTest, UnknownNamesReadAsZeroAndAreReportedOnce) {
  // Has to exist before the first query, since the message is logged once and would otherwise be
  // missed. One report covers axis and button queries for the same name.
  LogCapture log;
  EXPECT_EQ(input.GetAxis("Throttle"), 0.0f);
  EXPECT_FALSE(input.GetButton("Throttle"));
  EXPECT_FALSE(input.GetButtonDown("Throttle"));
  EXPECT_EQ(log.CountOf("Input Axis Throttle is not setup."), 1u);
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverything) {
  source.PressKey(KeyCode::W);
  source.SetButton("Fire1", true);
  source.SetAxis("Horizontal", 1.0f);
  world.Step(kFrame);
  // Takes effect at the next step like any other change, so what was held still gets its up edge
  // and listeners learn of the release.
  source.ReleaseAll();
  world.Step(kFrame);
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
  EXPECT_TRUE(input.GetButtonUp("Fire1"));
  EXPECT_FALSE(input.anyKey());
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
}

}  // namespace
}  // namespace Holdout
