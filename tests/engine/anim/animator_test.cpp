/*
 * Drives animators frame by frame through World::Step and checks states, transitions, parameters
 * and clip events. Make builds an animator from a JSON text, Frames advances the world by a fixed
 * step, and StateOf tells which state a layer is in. Event handlers on AnimEventProbe and
 * AnimEventEcho append "frame:what" entries to the fixture's log through the global gLog, so
 * expected logs state both the order and the exact frame. Problems that animators report are read
 * through a LogCapture, which is created before the calls that cause them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

// Eight frames make one second, so in a one-second clip at normal speed each frame adds 0.125 to
// the normalized time.
constexpr float kFrame = 0.125f;  // exact in binary, so clip times land on frames

// The world creates the receivers, which know nothing of the fixture, so they reach its log
// through this pointer. It is null outside a test.
std::vector<std::string>* gLog = nullptr;

void Note(const Object& who, const std::string& what) {
  // The frame number comes from the receiver's own world. StepRun in the fourth frame gives
  // "4:StepRun".
  if (gLog) gLog->push_back(std::to_string(who.world().time().frameCount) + ":" + what);
}

// Receives clip events by name, and optionally marks the frame's phases.
class AnimEventProbe : public Behaviour {
  HOLDOUT_CLASS(AnimEventProbe, Behaviour)
 public:
  // Start reads this too, so it must be set before the first step or the routine does not run.
  bool markPhases = false;
  void StepRun() { Note(*this, "StepRun"); }
  void Footstep(float strength) {
    // A stream prints 0.75 as "0.75", where std::to_string would give "0.750000".
    std::ostringstream s;
    s << "Footstep(" << strength << ")";
    Note(*this, s.str());
  }
  void Say(std::string word) { Note(*this, "Say(" + word + ")"); }
  void Hide() {
    // Noted before deactivating, so that the entry is there whatever the change sets off.
    Note(*this, "Hide");
    gameObject().SetActive(false);
  }
  void Vanish() {
    // Must come first: the next call destroys this component along with its object.
    Note(*this, "Vanish");
    world().DestroyImmediate(&gameObject());
  }
  void Start() override {
    if (markPhases) StartRoutine(EveryFrame());
  }
  void Update() override {
    if (markPhases) Note(*this, "Update");
  }
  void LateUpdate() override {
    if (markPhases) Note(*this, "LateUpdate");
  }

 private:
  Routine EveryFrame() {
    for (;;) {
      // Waits before it notes, so starting the routine logs nothing by itself.
      co_await NextFrame{};
      Note(*this, "routine");
    }
  }
};
// Clip events find handlers by these strings, so they must match the "function" values in the
// documents below.
HOLDOUT_REGISTER_CLASS(AnimEventProbe, "AnimEventProbe", [](auto& c) {
  c.Method("StepRun", &AnimEventProbe::StepRun);
  c.Method("Footstep", &AnimEventProbe::Footstep);
  c.Method("Say", &AnimEventProbe::Say);
  c.Method("Hide", &AnimEventProbe::Hide);
  c.Method("Vanish", &AnimEventProbe::Vanish);
})

// A second receiver class answering to one of the same names.
class AnimEventEcho : public Behaviour {
  HOLDOUT_CLASS(AnimEventEcho, Behaviour)
 public:
  // Logs "Echo" and not its own name, so that the log shows which class answered.
  void StepRun() { Note(*this, "Echo"); }
};
HOLDOUT_REGISTER_CLASS(AnimEventEcho, "AnimEventEcho", [](auto& c) { c.Method("StepRun", &AnimEventEcho::StepRun); })

std::shared_ptr<const AnimatorController> Parse(const std::string& text) {
  std::string error;
  auto c = ParseAnimatorController(text, "test.anim.json", error);
  // ASSERT cannot be used in a function that returns a value. On failure null is returned and the
  // test goes on.
  EXPECT_NE(c, nullptr) << error;
  return c;
}

class AnimatorTest : public testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  // Members die in reverse order, the log before the world, so components destroyed with the world
  // must not find a pointer to it.
  void TearDown() override { gLog = nullptr; }

  Animator& Make(const std::string& text, const char* name = "model") {
    GameObject& go = world.CreateGameObject(name);
    Animator& a = go.AddComponent<Animator>();
    // The controller is set directly, so these tests need neither a file nor a path.
    a.SetController(Parse(text));
    return a;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  static std::string StateOf(const Animator& a, int layer = 0) {
    const AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(layer);
    // The state info is asked name by name here, so a state missing from this list comes back as
    // "?". Add new state names when a document uses them.
    for (const char* s : {"idle", "target", "a", "b", "death", "movement", "roll", "reload", "run", "walk"})
      if (info.IsName(s)) return s;
    return "?";
  }

  World world;
  std::vector<std::string> log;
};

// --- transitions -------------------------------------------------------------------

struct ConditionCase {
  // Both actions run on the same animator, first `unmet` and then `met`, so values set by the
  // first are still there for the second. AllConditionsMustHold relies on this: b is set in
  // `unmet`, n in `met`.
  const char* what;
  const char* condition;
  std::function<void(Animator&)> unmet;
  std::function<void(Animator&)> met;
};

class AnimatorConditionTest : public AnimatorTest, public testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimatorConditionTest, TransitionFiresOnlyWhenItsConditionHolds) {
  const ConditionCase& c = GetParam();
  // The condition text is spliced into the transition's list, so it may hold several conditions
  // separated by commas.
  Animator& a = Make(std::string(R"({"format": "holdout.anim/1",
    "parameters": [{"name": "x", "type": "float"}, {"name": "n", "type": "int"},
                   {"name": "b", "type": "bool"}, {"name": "go", "type": "trigger"}],
    "layers": [{"name": "Base", "states": [
      {"name": "idle", "length": 1, "loop": true,
       "transitions": [{"to": "target", "conditions": [)") + c.condition + R"(]}]},
      {"name": "target", "length": 1}]}]})");
  c.unmet(a);
  // The values from `unmet` must hold the transition back in both frames, while one frame is
  // enough once the condition is met.
  Frames(2);
  EXPECT_EQ(StateOf(a), "idle");
  c.met(a);
  Frames(1);
  EXPECT_EQ(StateOf(a), "target");
}

// The `unmet` values sit on the threshold where they can, which shows that the comparisons are
// strict: 0.5 is not greater than 0.5, and 2 is not less than 2. IntLess and BoolIfNot must set a
// value first, because the defaults of 0 and false would fire the transition at once.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnimatorConditionTest,
    testing::Values(
        ConditionCase{"FloatGreater", R"({"parameter": "x", "mode": "greater", "threshold": 0.5})",
                      [](Animator& a) { a.SetFloat("x", 0.5f); }, [](Animator& a) { a.SetFloat("x", 0.6f); }},
        ConditionCase{"FloatLess", R"({"parameter": "x", "mode": "less", "threshold": -0.5})",
                      [](Animator& a) { a.SetFloat("x", -0.5f); }, [](Animator& a) { a.SetFloat("x", -0.6f); }},
        ConditionCase{"IntGreater", R"({"parameter": "n", "mode": "greater", "threshold": 2})",
                      [](Animator& a) { a.SetInteger("n", 2); }, [](Animator& a) { a.SetInteger("n", 3); }},
        ConditionCase{"IntLess", R"({"parameter": "n", "mode": "less", "threshold": 2})",
                      [](Animator& a) { a.SetInteger("n", 2); }, [](Animator& a) { a.SetInteger("n", 1); }},
        ConditionCase{"IntEquals", R"({"parameter": "n", "mode": "equals", "threshold": 2})",
                      [](Animator& a) { a.SetInteger("n", 3); }, [](Animator& a) { a.SetInteger("n", 2); }},
        ConditionCase{"IntNotEqual", R"({"parameter": "n", "mode": "notEqual", "threshold": 0})",
                      [](Animator& a) { a.SetInteger("n", 0); }, [](Animator& a) { a.SetInteger("n", -1); }},
        ConditionCase{"BoolIf", R"({"parameter": "b", "mode": "if"})", [](Animator& a) { a.SetBool("b", false); },
                      [](Animator& a) { a.SetBool("b", true); }},
        ConditionCase{"BoolIfNot", R"({"parameter": "b", "mode": "ifNot"})",
                      [](Animator& a) { a.SetBool("b", true); }, [](Animator& a) { a.SetBool("b", false); }},
        ConditionCase{"Trigger", R"({"parameter": "go", "mode": "if"})",
                      [](Animator& a) {
                        // Set and reset before a frame runs, so the step finds the trigger unset.
                        a.SetTrigger("go");
                        a.ResetTrigger("go");
                      },
                      [](Animator& a) { a.SetTrigger("go"); }},
        ConditionCase{"AllConditionsMustHold",
                      R"({"parameter": "b", "mode": "if"}, {"parameter": "n", "mode": "equals", "threshold": 1})",
                      [](Animator& a) { a.SetBool("b", true); },
                      [](Animator& a) { a.SetInteger("n", 1); }}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.what); });

// The one transition needs both "go" and "ready". No condition mentions "spare".
const char* kTriggerDoc = R"({"format": "holdout.anim/1",
  "parameters": [{"name": "go", "type": "trigger"}, {"name": "ready", "type": "bool"},
                 {"name": "spare", "type": "trigger"}],
  "layers": [{"name": "Base", "states": [
    {"name": "idle", "length": 1, "loop": true,
     "transitions": [{"to": "target", "conditions": [{"parameter": "go", "mode": "if"},
                                                     {"parameter": "ready", "mode": "if"}]}]},
    {"name": "target", "length": 1, "loop": true}]}]})";

TEST_F(AnimatorTest, TriggerStaysSetUntilTheTransitionTestingItFires) {
  Animator& a = Make(kTriggerDoc);
  a.SetTrigger("go");
  a.SetTrigger("spare");
  Frames(3);
  EXPECT_EQ(StateOf(a), "idle");
  EXPECT_TRUE(a.GetBool("go")) << "not consumed while the other condition fails";

  a.SetBool("ready", true);
  Frames(1);
  EXPECT_EQ(StateOf(a), "target");
  EXPECT_FALSE(a.GetBool("go")) << "consumed by the transition";
  EXPECT_TRUE(a.GetBool("spare")) << "a trigger no transition tests stays set";
  a.ResetTrigger("spare");
  EXPECT_FALSE(a.GetBool("spare"));
}

TEST_F(AnimatorTest, ExitTimeHoldsTheTransitionUntilTheClipGetsThere) {
  Animator& a = Make(R"({"format": "holdout.anim/1", "layers": [{"name": "Base", "states": [
    {"name": "a", "length": 1, "transitions": [{"to": "b", "exitTime": 0.75}]},
    {"name": "b", "length": 1}]}]})");
  // Five frames reach 0.625, short of the exit time. The sixth lands exactly on 0.75 and the
  // transition fires in that frame, with the new state at 0.
  Frames(5);
  EXPECT_EQ(StateOf(a), "a");
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.625f);
  Frames(1);
  EXPECT_EQ(StateOf(a), "b");
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, LoopingExitTimeOpensAWindowInEveryLoop) {
  Animator& a = Make(R"({"format": "holdout.anim/1", "parameters": [{"name": "ready", "type": "bool"}],
    "layers": [{"name": "Base", "states": [
      {"name": "a", "length": 1, "loop": true,
       "transitions": [{"to": "b", "exitTime": 0.5, "conditions": [{"parameter": "ready", "mode": "if"}]}]},
      {"name": "b", "length": 1}]}]})");
  Frames(9);  // time 1.125: before the second loop's window
  a.SetBool("ready", true);
  // These frames reach 1.375. The total time is long past 0.5, so a transition that compared it
  // with the exit time directly would have fired already.
  Frames(2);
  EXPECT_EQ(StateOf(a), "a");
  Frames(1);  // time 1.5
  EXPECT_EQ(StateOf(a), "b");
}

TEST_F(AnimatorTest, TransitionWithDurationBlendsThenArrives) {
  Animator& a = Make(R"({"format": "holdout.anim/1", "parameters": [{"name": "go", "type": "trigger"}],
    "layers": [{"name": "Base", "states": [
      {"name": "a", "length": 1, "loop": true,
       "transitions": [{"to": "b", "duration": 0.25, "offset": 0.5,
                        "conditions": [{"parameter": "go", "mode": "if"}]}]},
      {"name": "b", "length": 2, "loop": true}]}]})");
  // Frame 1 starts the blend with b at its offset of 0.5. Two more frames add up to the duration
  // of 0.25 s, and b takes over in frame 3.
  a.SetTrigger("go");
  Frames(1);
  EXPECT_TRUE(a.IsInTransition(0));
  EXPECT_EQ(StateOf(a), "a") << "the source stays current while blending";
  EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("b"));
  EXPECT_FLOAT_EQ(a.GetNextAnimatorStateInfo(0).normalizedTime, 0.5f);
  Frames(1);
  EXPECT_TRUE(a.IsInTransition(0));
  Frames(1);
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_EQ(StateOf(a), "b");
  // Two frames are 0.25 s in a clip of 2 s, so 0.125 is added to the offset, giving 0.625.
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f + 2 * kFrame / 2.0f);
  // Once the blend is over there is no next state to report.
  EXPECT_FALSE(a.GetNextAnimatorStateInfo(0).IsName("b"));
}

// The two variants differ in the self flag alone, so different behaviour must come from it.
std::string AnyStateDoc(bool toSelf) {
  return std::string(R"({"format": "holdout.anim/1", "parameters": [{"name": "Dead", "type": "trigger"}],
    "layers": [{"name": "Base", "states": [{"name": "a", "length": 1, "loop": true},
                                            {"name": "death", "length": 1}],
      "anyStateTransitions": [{"to": "death", "canTransitionToSelf": )") +
         (toSelf ? "true" : "false") + R"(, "conditions": [{"parameter": "Dead", "mode": "if"}]}]}]})";
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryStateButItselfUnlessAllowed) {
  Animator& once = Make(AnyStateDoc(false), "once");
  Animator& again = Make(AnyStateDoc(true), "again");
  for (Animator* a : {&once, &again}) a->SetTrigger("Dead");
  // The first frame enters "death" at 0 and the other two advance it to 0.25.
  Frames(3);
  for (Animator* a : {&once, &again}) {
    EXPECT_EQ(StateOf(*a), "death");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 2 * kFrame);
    // Set again while "death" is already playing, the one case where the flag matters.
    a->SetTrigger("Dead");
  }
  // Without the flag the clip simply moves on to 0.375; with it the transition fires again and
  // starts it from 0.
  Frames(1);
  EXPECT_FLOAT_EQ(once.GetCurrentAnimatorStateInfo(0).normalizedTime, 3 * kFrame) << "no restart";
  EXPECT_TRUE(once.GetBool("Dead")) << "the trigger waits, unconsumed";
  EXPECT_FLOAT_EQ(again.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f) << "restarted";
  EXPECT_FALSE(again.GetBool("Dead"));
}

// --- Play ------------------------------------------------------------------------------------

const char* kTwoLayerDoc = R"({"format": "holdout.anim/1", "layers": [
  {"name": "Base", "states": [{"name": "movement", "length": 1, "loop": true},
                              {"name": "roll", "length": 1}, {"name": "death", "length": 1}]},
  {"name": "Upper", "states": [{"name": "movement", "length": 1, "loop": true},
                               {"name": "reload", "length": 1}, {"name": "death", "length": 1}]}]})";

TEST_F(AnimatorTest, PlayGoesToTheFirstLayerWithTheStateOrToTheGivenLayer) {
  Animator& a = Make(kTwoLayerDoc);
  // Two requests before one step, for different layers: the second does not replace the first.
  a.Play("reload");
  a.Play("death");
  Frames(1);
  EXPECT_EQ(StateOf(a, 0), "death");
  EXPECT_EQ(StateOf(a, 1), "reload") << "only the second layer has it";

  // "movement" is in both layers, so without the index this would go to the first.
  a.Play("movement", 1);
  a.Play("Base.roll");
  Frames(1);
  EXPECT_EQ(StateOf(a, 0), "roll") << "a \"layer.state\" path names the state too";
  EXPECT_EQ(StateOf(a, 1), "movement");
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(1).IsName("Upper.movement"));
  EXPECT_FALSE(a.GetCurrentAnimatorStateInfo(1).IsName("Base.movement"));

  // The hash form takes a layer too, which is needed as "death" is in both.
  a.Play(Animator::StringToHash("death"), 1);
  Frames(1);
  EXPECT_EQ(StateOf(a, 1), "death");
}

TEST_F(AnimatorTest, PlayTakesEffectAtTheNextAnimationStep) {
  Animator& a = Make(kTwoLayerDoc);
  a.Play("roll");
  // The request is stored, and the reported state does not change until the world steps.
  EXPECT_EQ(StateOf(a), "movement");
  Frames(1);
  EXPECT_EQ(StateOf(a), "roll");
  // The request is applied before time advances, so the first frame already counts. A state
  // entered by a transition reads 0 after its first frame instead.
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, kFrame) << "it plays from the start";
}

TEST_F(AnimatorTest, PlayingThePlayingStateLeavesItRunning) {
  Animator& a = Make(kTwoLayerDoc);
  a.Play("roll");
  Frames(1);
  // One frame before the loop and three inside it make four. A restart by either form of Play
  // would leave 0.125.
  for (int i = 0; i < 3; ++i) {
    a.Play("roll");
    a.Play("roll", 0);
    Frames(1);
  }
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 4 * kFrame);
  // The explicit time of 0 is what restarts the clip; the calls above leave the time out.
  a.Play("roll", 0, 0.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, kFrame) << "a given time restarts";
  // 2.5 s, well beyond the end of this one-second clip that does not loop. A restart by the next
  // Play would read 0.125.
  Frames(20);
  a.Play("roll");
  Frames(1);
  EXPECT_GT(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f) << "a finished clip stays finished";
}

TEST_F(AnimatorTest, PlayingTheTransitionsDestinationLetsItFinishAndTheSourceCancelsIt) {
  Animator& a = Make(R"({"format": "holdout.anim/1", "parameters": [{"name": "go", "type": "trigger"}],
    "layers": [{"name": "Base", "states": [
      {"name": "a", "length": 1, "loop": true,
       "transitions": [{"to": "b", "duration": 1, "conditions": [{"parameter": "go", "mode": "if"}]}]},
      {"name": "b", "length": 1, "loop": true}]}]})");
  a.SetTrigger("go");
  // The first frame starts the blend and the second moves b to 0.125. With a duration of 1 s it is
  // far from done.
  Frames(2);
  a.Play("b");
  Frames(1);
  ASSERT_TRUE(a.IsInTransition(0));
  // The third frame brings b to 0.25, so Play did not restart it.
  EXPECT_FLOAT_EQ(a.GetNextAnimatorStateInfo(0).normalizedTime, 2 * kFrame);
  // Playing the blend's source drops the blend. The source kept its own time all along and reaches
  // 0.5 in the fourth frame.
  a.Play("a");
  Frames(1);
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_EQ(StateOf(a), "a");
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 4 * kFrame) << "kept running";
}

TEST_F(AnimatorTest, UnknownStatesAndLayersAreReportedOnce) {
  LogCapture capture;
  Animator& a = Make(kTwoLayerDoc);
  for (int i = 0; i < 3; ++i) {
    // "roll" exists in the first layer, but naming layer 1 limits the search to that layer.
    a.Play("roll", 1);
    a.Play("jump");
    a.Play("movement", 7);
    Frames(1);
  }
  // A failed request leaves the layer in the state it was in.
  EXPECT_EQ(StateOf(a, 1), "movement");
  EXPECT_EQ(capture.CountOf("Animator on 'model': state 'roll' could not be found"), 1u);
  EXPECT_EQ(capture.CountOf("Animator on 'model': state 'jump' could not be found"), 1u);
  EXPECT_EQ(capture.CountOf("Animator on 'model': layer 7 does not exist"), 1u);
}

// --- parameters --------------------------------------------------------------------------------

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndAreReachableByHash) {
  Animator& a = Make(R"({"format": "holdout.anim/1",
    "parameters": [{"name": "x", "type": "float", "default": 1.5}, {"name": "n", "type": "int", "default": 4},
                   {"name": "b", "type": "bool", "default": true}, {"name": "t", "type": "trigger"}],
    "layers": [{"name": "Base", "states": [{"name": "a", "length": 1}]}]})");
  EXPECT_FLOAT_EQ(a.GetFloat("x"), 1.5f);
  EXPECT_EQ(a.GetInteger("n"), 4);
  EXPECT_TRUE(a.GetBool("b"));
  EXPECT_FALSE(a.GetBool("t"));
  // Name and hash address the same parameter, shown by writing with one and reading with the
  // other.
  const int x = Animator::StringToHash("x");
  a.SetFloat(x, -2.0f);
  EXPECT_FLOAT_EQ(a.GetFloat("x"), -2.0f);
  a.SetTrigger(Animator::StringToHash("t"));
  EXPECT_TRUE(a.GetBool(Animator::StringToHash("t")));
  EXPECT_TRUE(a.HasParameter("n"));
  // Parameter names are case-sensitive.
  EXPECT_FALSE(a.HasParameter("N"));
}

TEST_F(AnimatorTest, MisusedParametersChangeNothingAndAreReportedOnce) {
  LogCapture capture;
  Animator& a = Make(R"({"format": "holdout.anim/1", "parameters": [{"name": "x", "type": "float"}],
    "layers": [{"name": "Base", "states": [{"name": "a", "length": 1}]}]})");
  for (int i = 0; i < 3; ++i) {
    a.SetFloat("speed", 1.0f);
    a.SetBool("x", true);
    a.SetTrigger("x");
  }
  // SetBool and SetTrigger on a float do not convert and do not write, so the default of 0
  // remains.
  EXPECT_FLOAT_EQ(a.GetFloat("x"), 0.0f);
  // Reading an unknown parameter gives 0. The message count below stays at one even with this
  // extra access.
  EXPECT_EQ(a.GetFloat("speed"), 0.0f);
  EXPECT_EQ(capture.CountOf("Animator on 'model': parameter 'speed' does not exist"), 1u);
  EXPECT_EQ(capture.CountOf("Animator on 'model': SetBool on parameter 'x', which is a float"), 1u);
  EXPECT_EQ(capture.CountOf("Animator on 'model': SetTrigger on parameter 'x', which is a float"), 1u);
}

// --- clip events -------------------------------------------------------------------------------

const char* kRunDoc = R"({"format": "holdout.anim/1", "layers": [{"name": "Base", "states": [
  {"name": "run", "length": 1, "loop": true,
   "events": [{"time": 0.5, "function": "StepRun"}, {"time": 0, "function": "Footstep", "argument": 0.75}]},
  {"name": "roll", "length": 1,
   "events": [{"time": 1, "function": "Say", "argument": "done"}]}]}]})";

TEST_F(AnimatorTest, LoopingClipRaisesEachEventOncePerLoopOnTheFrameItIsPassed) {
  Animator& a = Make(kRunDoc);
  a.gameObject().AddComponent<AnimEventProbe>();
  // Twenty frames are two and a half loops. The event at 0 fires in the first frame and then at
  // each wrap, in frames 8 and 16; the one at 0.5 fires in frames 4, 12 and 20.
  Frames(20);
  EXPECT_EQ(log, (std::vector<std::string>{"1:Footstep(0.75)", "4:StepRun", "8:Footstep(0.75)", "12:StepRun",
                                           "16:Footstep(0.75)", "20:StepRun"}));
}

TEST_F(AnimatorTest, EventAtTheEndOfAClipThatDoesNotLoopFiresOnce) {
  Animator& a = Make(kRunDoc);
  a.gameObject().AddComponent<AnimEventProbe>();
  // Requested before the first step, so "run" does not play and its event at time 0 stays out of
  // the log.
  a.Play("roll");
  // The clip ends in frame 8, and twelve further frames show that the event does not repeat.
  Frames(20);
  EXPECT_EQ(log, (std::vector<std::string>{"8:Say(done)"}));
}

TEST_F(AnimatorTest, EventsArriveInTheAnimationPhaseAfterRoutinesAndBeforeLateUpdate) {
  Animator& a = Make(kRunDoc);
  // Set before the first step so that Start sees it and launches the routine.
  a.gameObject().AddComponent<AnimEventProbe>().markPhases = true;
  Frames(4);
  // In frame 4 the clip reaches 0.5, so this frame has an event as well as the three phase marks.
  // Earlier entries are cut off.
  const std::vector<std::string> frame4(log.end() - 4, log.end());
  EXPECT_EQ(frame4, (std::vector<std::string>{"4:Update", "4:routine", "4:StepRun", "4:LateUpdate"}));
}

TEST_F(AnimatorTest, EveryComponentOfTheAnimatorsObjectWithTheNameReceivesTheEvent) {
  Animator& a = Make(kRunDoc);
  GameObject& child = world.CreateGameObject("child");
  child.transform().SetParent(&a.transform());
  // Were children asked, this probe would log a Footstep in frame 1 and a StepRun in frame 4.
  child.AddComponent<AnimEventProbe>();
  a.gameObject().AddComponent<AnimEventEcho>();
  Frames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"4:Echo"})) << "children do not receive; a missing Footstep is logged";
  a.gameObject().AddComponent<AnimEventProbe>();
  // Frames 5 to 12. In frame 12 both components answer the same event, and the echo, added first,
  // comes first.
  Frames(8);
  EXPECT_EQ(log, (std::vector<std::string>{"4:Echo", "8:Footstep(0.75)", "12:Echo", "12:StepRun"}))
      << "a component added later is found";
}

TEST_F(AnimatorTest, EventWithoutReceiverIsReportedOncePerName) {
  LogCapture capture;
  Make(kRunDoc, "first");
  Make(kRunDoc, "second");
  // Both animators raise both events, but each name is reported once, for the first object. That
  // makes two errors in all, not four.
  Frames(20);
  EXPECT_EQ(capture.CountOf("AnimationEvent 'StepRun' on 'first' has no receiver"), 1u);
  EXPECT_EQ(capture.CountOf("AnimationEvent 'Footstep' on 'first' has no receiver"), 1u);
  EXPECT_EQ(capture.CountLevel(LogLevel::Error), 2u);
}

TEST_F(AnimatorTest, HandlerArgumentMismatchIsReportedOnceAndOthersStillRun) {
  LogCapture capture;
  // Footstep takes a number and gets no argument, and Say takes a string and gets a number.
  // StepRun takes nothing, so its surplus argument does no harm.
  Animator& a = Make(R"({"format": "holdout.anim/1", "layers": [{"name": "Base", "states": [
    {"name": "run", "length": 1, "loop": true,
     "events": [{"time": 0.25, "function": "Footstep"}, {"time": 0.5, "function": "Say", "argument": 3},
                {"time": 0.75, "function": "StepRun", "argument": "ignored"}]}]}]})");
  a.gameObject().AddComponent<AnimEventProbe>();
  // Two loops, so each mismatch happens twice but is logged once. StepRun at 0.75 falls in frames
  // 6 and 14.
  Frames(16);
  EXPECT_EQ(log, (std::vector<std::string>{"6:StepRun", "14:StepRun"})) << "arity-0 handlers ignore the argument";
  EXPECT_EQ(capture.CountLevel(LogLevel::Error), 2u);
  // The wording after the handler's name is left free; event, object, class and method must be
  // named.
  for (const LogLine& line : capture.lines())
    EXPECT_TRUE(line.text.starts_with("AnimationEvent 'Footstep' on 'model': AnimEventProbe.Footstep ") ||
                line.text.starts_with("AnimationEvent 'Say' on 'model': AnimEventProbe.Say "))
        << line.text;
}

TEST_F(AnimatorTest, HandlerThatDeactivatesOrDestroysTheObjectStopsTheRemainingEvents) {
  // Both events share the time 0.5, so the second is still pending when the first handler hides or
  // destroys the object.
  const std::string doc = R"({"format": "holdout.anim/1", "layers": [{"name": "Base", "states": [
    {"name": "run", "length": 1, "loop": true,
     "events": [{"time": 0.5, "function": "$F"}, {"time": 0.5, "function": "StepRun"}]}]}]})";
  for (const char* f : {"Hide", "Vanish"}) {
    std::string text = doc;
    // Puts the handler's name in place of the two characters "$F".
    text.replace(text.find("$F"), 2, f);
    Animator& a = Make(text);
    a.gameObject().AddComponent<AnimEventProbe>();
    // A second animator, created later, must still get its event in the same frame, even when the
    // first one's object has just been destroyed.
    GameObject& other = world.CreateGameObject("other");
    Animator& b = other.AddComponent<Animator>();
    b.SetController(Parse(kRunDoc));
    b.gameObject().AddComponent<AnimEventEcho>();
    // Both passes share one world and one log, so entries of the first pass have to go.
    log.clear();
    Frames(4);
    // Frame numbers run on between passes: the first checks frame 4, the second frame 9, after the
    // extra frame at the end of the first.
    const std::string frame = std::to_string(world.time().frameCount) + ":";
    EXPECT_EQ(log, (std::vector<std::string>{frame + f, frame + "Echo"})) << f;
    world.Destroy(&other);
    // After "Vanish" the object is already gone and `a` must not be used, so just the hidden one
    // is destroyed here.
    if (std::string(f) == "Hide") world.Destroy(&a.gameObject());
    // Lets the destruction take place before the next pass builds its own objects.
    Frames(1);
  }
}

TEST_F(AnimatorTest, LayersWithoutWeightRaiseNoEvents) {
  Animator& a = Make(R"({"format": "holdout.anim/1", "layers": [
    {"name": "Base", "states": [{"name": "idle", "length": 1, "loop": true}]},
    {"name": "Upper", "weight": 0, "states": [{"name": "run", "length": 1, "loop": true,
                                              "events": [{"time": 0.5, "function": "StepRun"}]}]}]})");
  a.gameObject().AddComponent<AnimEventProbe>();
  // One full loop with weight 0; the event would have been due in frame 4.
  Frames(8);
  EXPECT_TRUE(log.empty());
  // The layer's clip kept running without weight. It is at 1.0 now, so the event comes at 1.5, in
  // frame 12.
  a.SetLayerWeight(1, 1.0f);
  Frames(8);
  EXPECT_EQ(log, (std::vector<std::string>{"12:StepRun"}));
  a.SetLayerWeight(0, 0.0f);
  EXPECT_EQ(a.GetLayerWeight(0), 1.0f) << "the first layer always weighs 1";
}

// --- timing and life cycle -----------------------------------------------------------------------

TEST_F(AnimatorTest, StateSpeedAndAnimatorSpeedScaleClipTime) {
  Animator& a = Make(R"({"format": "holdout.anim/1", "layers": [{"name": "Base", "states": [
    {"name": "run", "length": 2, "speed": 2, "loop": true}]}]})");
  // 0.25 s at state speed 2 is 0.5 s of clip time, a quarter of the 2 s clip.
  Frames(2);
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  // The two speeds multiply to 1, so 0.25 s adds 0.125 to the normalized time.
  a.SetSpeed(0.5f);
  Frames(2);
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.375f);
  // The state is not marked to be kept, so switching off and on goes back to the start.
  a.SetEnabled(false);
  a.SetEnabled(true);
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f) << "disabling rebinds";
  // Animators follow scaled time, so with a scale of 0 the frames pass without moving the clip.
  world.time().timeScale = 0.0f;
  Frames(2);
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f) << "game time";
}

TEST_F(AnimatorTest, DeactivationResetsStateAndParametersUnlessKept) {
  const char* doc = R"({"format": "holdout.anim/1", "parameters": [{"name": "n", "type": "int"}],
    "layers": [{"name": "Base", "states": [{"name": "a", "length": 1, "loop": true}, {"name": "b", "length": 1}]}]})";
  Animator& reset = Make(doc, "reset");
  Animator& kept = Make(doc, "kept");
  // Must be set before the deactivation, which is when the state is kept or dropped.
  kept.keepAnimatorStateOnDisable = true;
  for (Animator* a : {&reset, &kept}) {
    a->SetInteger("n", 5);
    a->Play("b");
  }
  Frames(2);
  for (Animator* a : {&reset, &kept}) {
    // Off and on again without a frame between, so the differences below come from the switch
    // alone.
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
  }
  EXPECT_EQ(StateOf(reset), "a");
  // Back to the default, which is 0 because the document gives none.
  EXPECT_EQ(reset.GetInteger("n"), 0);
  EXPECT_EQ(StateOf(kept), "b");
  EXPECT_EQ(kept.GetInteger("n"), 5);
  // The two frames played before the switch, with nothing lost or added by it.
  EXPECT_FLOAT_EQ(kept.GetCurrentAnimatorStateInfo(0).normalizedTime, 2 * kFrame);
}

TEST_F(AnimatorTest, AnimatorWithoutControllerIgnoresEverything) {
  LogCapture capture;
  Animator& a = world.CreateGameObject("bare").AddComponent<Animator>();
  // With a controller, an unknown parameter or state would be reported. Without one these calls
  // are ignored silently, as the empty log at the end shows.
  a.SetFloat("x", 1);
  a.Play("run");
  Frames(2);
  EXPECT_EQ(a.layerCount(), 0);
  // There is no layer 0 either, yet asking for its state is allowed and gives an info that matches
  // no such name.
  EXPECT_FALSE(a.GetCurrentAnimatorStateInfo(0).IsName("run"));
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace Holdout
