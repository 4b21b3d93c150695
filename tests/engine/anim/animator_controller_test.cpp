/*
 * Tests the parser that turns an animator controller document into an indexed structure, or into
 * null and an error text. Small builders nest JSON fragments inside a valid document, so a table
 * row can place its fault at a known depth and state the exact message with its path. A separate
 * test parses one full document and checks that names were resolved to indices and events sorted.
 * The last two read files, one that ships with the source and one that does not exist.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/anim/animator_controller.h"

namespace Holdout {
namespace {

// A minimal valid document with one hole, $BODY$, for a layer's first state,
// and $PARAMS$ for the parameter list.
std::string Doc(const std::string& params, const std::string& body, const std::string& more = "") {
  // The tested state is states[0] and "other" is states[1], which gives every fragment a valid
  // transition target and fixes the indices in the expected paths. The text in `more` lands after
  // the first layer's closing brace, so it must begin with a comma.
  std::string s = R"({"format": "holdout.anim/1", "parameters": [)" + params + R"(],
    "layers": [{"name": "Base", "states": [)" + body + R"(,
      {"name": "other", "length": 1}]})" + more + "]}";
  return s;
}
// One parameter of each type, so a condition of any kind can be written against it.
const std::string kParams =
    R"({"name": "x", "type": "float"}, {"name": "n", "type": "int"}, {"name": "b", "type": "bool"},
       {"name": "go", "type": "trigger"})";
const std::string kState = R"({"name": "idle", "length": 1})";

// The `what` text becomes part of the generated test name, so it must be unique in the table and
// made of letters, digits or underscores.
struct BadCase {
  const char* what;
  std::string text;
  std::string error;  // the whole message after "bad.anim.json: "
};

class MalformedControllerTest : public testing::TestWithParam<BadCase> {};

TEST_P(MalformedControllerTest, IsRejectedWithFilePathAndExpectation) {
  const BadCase& c = GetParam();
  std::string error;
  EXPECT_EQ(ParseAnimatorController(c.text, "bad.anim.json", error), nullptr);
  // The whole text is compared, so a reworded parser message has to be changed in the table as
  // well.
  EXPECT_EQ(error, "bad.anim.json: " + c.error);
}

// Name and length are already valid here, which leaves the inner fragment as the place for the
// fault. A fragment given to Cond passes through Transition and State, and its path begins
// $.layers[0].states[0].transitions[0].conditions[0].
std::string State(const std::string& inner) { return R"({"name": "idle", "length": 1, )" + inner + "}"; }
std::string Transition(const std::string& inner) { return State(R"("transitions": [)" + inner + "]"); }
// No exit time is given, because a transition with conditions does not need one.
std::string Cond(const std::string& inner) {
  return Transition(R"({"to": "other", "conditions": [)" + inner + "]}");
}

// Some rows also fix which fault is reported when a text has two: UnknownRootField lacks "layers"
// as well, and LayerWithoutName has an empty state list. NotJson ends after 11 characters, so the
// error is at column 12. DuplicateState names its states[0] "other", which puts the complaint on
// the filler state at states[1]. TooDeep opens 40 arrays against a limit of 16, and TooLarge is
// one byte over 1048576.
INSTANTIATE_TEST_SUITE_P(
    Documents, MalformedControllerTest,
    testing::Values(
        BadCase{"NotJson", "{\"format\": ",
                "not valid JSON at line 1, column 12 (syntax error while parsing value - unexpected end of input; "
                "expected '[', '{', or a literal)"},
        BadCase{"RootNotObject", "[1, 2]", "$: expected an object"},
        BadCase{"NoFormat", R"({"layers": []})", "$.format: expected \"holdout.anim/1\""},
        BadCase{"OtherVersion", R"({"format": "holdout.anim/2", "layers": []})",
                "$.format: expected \"holdout.anim/1\" (unsupported format or version)"},
        BadCase{"UnknownRootField", R"({"format": "holdout.anim/1", "layer": []})", "$.layer: unknown field"},
        BadCase{"NoLayers", R"({"format": "holdout.anim/1"})", "$.layers: expected an array of at least one layer"},
        BadCase{"EmptyLayers", R"({"format": "holdout.anim/1", "layers": []})",
                "$.layers: expected an array of at least one layer"},
        BadCase{"NoStates", R"({"format": "holdout.anim/1", "layers": [{"name": "Base", "states": []}]})",
                "$.layers[0].states: expected an array of at least one state"},
        BadCase{"LayerWithoutName", R"({"format": "holdout.anim/1", "layers": [{"states": []}]})",
                "$.layers[0].name: expected a name"},
        BadCase{"DuplicateLayer", Doc(kParams, kState, R"(, {"name": "Base", "states": [{"name": "a", "length": 1}]})"),
                "$.layers[1].name: expected a name not used by another layer"},
        BadCase{"WeightAboveOne", R"({"format": "holdout.anim/1", "layers": [{"name": "B", "weight": 2,
                  "states": [{"name": "a", "length": 1}]}]})",
                "$.layers[0].weight: expected a number from 0 to 1"},
        BadCase{"UnknownDefaultState", R"({"format": "holdout.anim/1", "layers": [{"name": "B", "defaultState": "z",
                  "states": [{"name": "a", "length": 1}]}]})",
                "$.layers[0].defaultState: expected the name of a state of this layer"},
        BadCase{"StateWithoutLength", Doc(kParams, R"({"name": "idle"})"),
                "$.layers[0].states[0].length: expected a clip length in seconds from 0.001 to 3600"},
        BadCase{"NegativeLength", Doc(kParams, R"({"name": "idle", "length": -1})"),
                "$.layers[0].states[0].length: expected a clip length in seconds from 0.001 to 3600"},
        BadCase{"NegativeSpeed", Doc(kParams, State(R"("speed": -1)")),
                "$.layers[0].states[0].speed: expected a speed from 0 to 100"},
        BadCase{"LoopNotBool", Doc(kParams, State(R"("loop": 1)")), "$.layers[0].states[0].loop: expected a boolean"},
        BadCase{"DuplicateState", Doc(kParams, R"({"name": "other", "length": 1})"),
                "$.layers[0].states[1].name: expected a name not used by another state of this layer"},
        BadCase{"EventAfterClipEnd", Doc(kParams, State(R"("events": [{"time": 1.5, "function": "F"}])")),
                "$.layers[0].states[0].events[0].time: expected a time in seconds within the clip (0 to its length)"},
        BadCase{"EventWithoutFunction", Doc(kParams, State(R"("events": [{"time": 0.5}])")),
                "$.layers[0].states[0].events[0].function: expected a name"},
        BadCase{"EventArgumentObject",
                Doc(kParams, State(R"("events": [{"time": 0.5, "function": "F", "argument": {"a": 1}}])")),
                "$.layers[0].states[0].events[0].argument: expected a number, string or boolean"},
        BadCase{"TransitionToUnknownState", Doc(kParams, Transition(R"({"to": "nowhere", "exitTime": 1})")),
                "$.layers[0].states[0].transitions[0].to: expected the name of a state of this layer"},
        BadCase{"TransitionThatAlwaysFires", Doc(kParams, Transition(R"({"to": "other"})")),
                "$.layers[0].states[0].transitions[0]: expected conditions, an exit time or both (it would fire "
                "every frame)"},
        BadCase{"NegativeDuration", Doc(kParams, Transition(R"({"to": "other", "exitTime": 1, "duration": -0.1})")),
                "$.layers[0].states[0].transitions[0].duration: expected a duration in seconds of 0 or more"},
        BadCase{"SelfFlagOutsideAnyState",
                Doc(kParams, Transition(R"({"to": "other", "exitTime": 1, "canTransitionToSelf": true})")),
                "$.layers[0].states[0].transitions[0].canTransitionToSelf: unknown field"},
        BadCase{"UndeclaredParameter", Doc(kParams, Cond(R"({"parameter": "speed", "mode": "greater", "threshold": 1})")),
                "$.layers[0].states[0].transitions[0].conditions[0].parameter: expected the name of a declared "
                "parameter"},
        BadCase{"FloatTestedWithIf", Doc(kParams, Cond(R"({"parameter": "x", "mode": "if"})")),
                "$.layers[0].states[0].transitions[0].conditions[0].mode: expected \"greater\" or \"less\" for the "
                "float parameter \"x\""},
        BadCase{"TriggerTestedWithIfNot", Doc(kParams, Cond(R"({"parameter": "go", "mode": "ifNot"})")),
                "$.layers[0].states[0].transitions[0].conditions[0].mode: expected \"if\" for the trigger parameter "
                "\"go\""},
        BadCase{"UnknownMode", Doc(kParams, Cond(R"({"parameter": "b", "mode": "maybe"})")),
                "$.layers[0].states[0].transitions[0].conditions[0].mode: expected \"if\" or \"ifNot\" for the bool "
                "parameter \"b\""},
        BadCase{"FractionalIntThreshold", Doc(kParams, Cond(R"({"parameter": "n", "mode": "equals", "threshold": 1.5})")),
                "$.layers[0].states[0].transitions[0].conditions[0].threshold: expected a 32-bit integer threshold"},
        BadCase{"FloatWithoutThreshold", Doc(kParams, Cond(R"({"parameter": "x", "mode": "less"})")),
                "$.layers[0].states[0].transitions[0].conditions[0].threshold: expected a finite number threshold"},
        BadCase{"BoolWithThreshold", Doc(kParams, Cond(R"({"parameter": "b", "mode": "if", "threshold": 1})")),
                "$.layers[0].states[0].transitions[0].conditions[0].threshold: expected no threshold for a bool or "
                "trigger"},
        BadCase{"DuplicateParameter", Doc(R"({"name": "x", "type": "float"}, {"name": "x", "type": "bool"})", kState),
                "$.parameters[1].name: expected a name not used by another parameter"},
        BadCase{"UnknownParameterType", Doc(R"({"name": "x", "type": "vector"})", kState),
                "$.parameters[0].type: expected one of \"float\", \"int\", \"bool\", \"trigger\""},
        BadCase{"TriggerWithDefault", Doc(R"({"name": "t", "type": "trigger", "default": true})", kState),
                "$.parameters[0].default: expected no default for a trigger (triggers start unset)"},
        BadCase{"IntDefaultOutOfRange", Doc(R"({"name": "n", "type": "int", "default": 3000000000})", kState),
                "$.parameters[0].default: expected a 32-bit integer"},
        BadCase{"EmptyName", Doc(R"({"name": "", "type": "int"})", kState),
                "$.parameters[0].name: expected a non-empty string"},
        BadCase{"TooManyParameters",
                [] {
                  // 257 entries, one more than the limit. Their names run from p0 to p256 without
                  // repeats, so the duplicate check cannot be what rejects them.
                  std::string p;
                  // A comma precedes each entry but the first. The std::string on the right is
                  // what makes + join text, as the conditional alone yields a plain character
                  // pointer.
                  for (int i = 0; i < 257; ++i) p += (i ? "," : "") + std::string(R"({"name": "p)") +
                                                     std::to_string(i) + R"(", "type": "bool"})";
                  // The state is valid, which leaves the parameter count as the document's one
                  // fault.
                  return Doc(p, kState);
                }(),
                "$.parameters: expected at most 256 entries"},
        BadCase{"TooDeep", std::string(40, '[') + std::string(40, ']'), "nested deeper than 16 levels"},
        BadCase{"TooLarge", std::string(AnimatorControllerLimits::kMaxBytes + 1, ' '), "larger than 1048576 bytes"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.what); });

TEST(AnimatorControllerTest, ValidDocumentResolvesNamesToIndices) {
  std::string error;
  // The document refers forward on purpose: "run" is named as default state and as a transition
  // target before it is declared. Resolving such names needs the layer's full list of states.
  // Walk's events are also out of time order, and the second layer leaves out its default state.
  const auto c = ParseAnimatorController(R"({
    "format": "holdout.anim/1",
    "parameters": [{"name": "speed", "type": "float", "default": 2.5},
                   {"name": "Dead", "type": "trigger"}, {"name": "n", "type": "int", "default": -3}],
    "layers": [
      {"name": "Base", "defaultState": "run",
       "states": [
         {"name": "walk", "length": 2, "loop": true,
          "events": [{"time": 1.5, "function": "Step"}, {"time": 0.5, "function": "Step", "argument": 1},
                     {"time": 1.0, "function": "Breath", "argument": "in"}],
          "transitions": [{"to": "run", "duration": 0.25, "offset": 0.5,
                           "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 3}]}]},
         {"name": "run", "length": 1, "speed": 1.5}],
       "anyStateTransitions": [{"to": "walk", "exitTime": 0.5, "canTransitionToSelf": true,
                                "conditions": [{"parameter": "n", "mode": "notEqual", "threshold": 0}]}]},
      {"name": "Upper", "weight": 0.5, "states": [{"name": "aim", "length": 1}]}]})",
                                         "good.anim.json", error);
  // Everything below dereferences the result, so a failed parse has to end the test here with its
  // message.
  ASSERT_NE(c, nullptr) << error;
  EXPECT_EQ(c->path, "good.anim.json");
  ASSERT_EQ(c->parameters.size(), 3u);
  // A default goes into the field that matches the parameter's type: 2.5 as a float here, and -3
  // as an integer for "n".
  EXPECT_FLOAT_EQ(c->parameters[0].defaultFloat, 2.5f);
  EXPECT_EQ(c->parameters[2].defaultInt, -3);
  EXPECT_EQ(c->FindParameter(AnimatorHash("Dead")), 1);
  // Names are case-sensitive, and -1 stands for not found.
  EXPECT_EQ(c->FindParameter(AnimatorHash("dead")), -1);

  const AnimatorControllerLayer& base = c->layers[0];
  // "run" is the second state listed, hence index 1.
  EXPECT_EQ(base.defaultState, 1);
  EXPECT_EQ(c->layers[1].defaultState, 0) << "the first state when none is named";
  EXPECT_FLOAT_EQ(c->layers[1].defaultWeight, 0.5f);
  EXPECT_EQ(c->FindState(0, AnimatorHash("run")), 1);
  // A state answers to the hash of its bare name and to that of "layer.state".
  EXPECT_EQ(c->FindState(0, AnimatorHash("Base.run")), 1);
  // The search stays in the given layer, and "run" belongs to layer 0.
  EXPECT_EQ(c->FindState(1, AnimatorHash("run")), -1);
  // There are two layers, so index 2 is out of range and gives -1. "aim" does exist, but in layer
  // 1.
  EXPECT_EQ(c->FindState(2, AnimatorHash("aim")), -1);

  const AnimatorState& walk = base.states[0];
  // The file lists times 1.5, 0.5 and 1.0; after sorting they are 0.5, 1.0 and 1.5.
  ASSERT_EQ(walk.events.size(), 3u);
  EXPECT_FLOAT_EQ(walk.events[0].time, 0.5f) << "events sorted by time";
  // 0.5 s in a clip of 2 s.
  EXPECT_FLOAT_EQ(walk.events[0].normalizedTime, 0.25f);
  // The argument belongs to the 0.5 s event, so it moved along with it in the sort.
  EXPECT_EQ(walk.events[0].argument, 1);
  // Each function name is stored once and events hold an index into this list. Both "Step" events
  // share index 0.
  EXPECT_EQ(c->eventNames, (std::vector<std::string>{"Step", "Breath"}));
  EXPECT_EQ(walk.events[2].function, 0);
  // The event at 1.5 s was written without an argument, which is kept as JSON null and not as zero
  // or an empty string.
  EXPECT_TRUE(walk.events[2].argument.is_null());

  const AnimatorTransition& t = walk.transitions[0];
  EXPECT_EQ(t.destination, 1);
  // The document gives no exit time for this transition, so its condition alone decides.
  EXPECT_FALSE(t.hasExitTime);
  EXPECT_FLOAT_EQ(t.duration, 0.25f);
  EXPECT_FLOAT_EQ(t.offset, 0.5f);
  ASSERT_EQ(t.conditions.size(), 1u);
  EXPECT_EQ(t.conditions[0].mode, AnimatorConditionMode::Greater);
  const AnimatorTransition& any = base.anyStateTransitions[0];
  EXPECT_TRUE(any.hasExitTime);
  // The flag is accepted here because this is an any-state transition; on a state's own transition
  // the parser rejects it as an unknown field.
  EXPECT_TRUE(any.canTransitionToSelf);
  EXPECT_EQ(any.conditions[0].mode, AnimatorConditionMode::NotEqual);
}

TEST(AnimatorControllerTest, ShippedExampleLoads) {
  std::string error;
  // Reads a data file from the source tree, so an edit that makes it invalid or changes its number
  // of layers fails this test.
  const auto c = LoadAnimatorControllerFile(std::string(HOLDOUT_SOURCE_DIR) + "/data/anim/example.anim.json", error);
  ASSERT_NE(c, nullptr) << error;
  EXPECT_EQ(c->layers.size(), 2u);
}

TEST(AnimatorControllerTest, MissingFileIsReportedWithItsPath) {
  std::string error;
  EXPECT_EQ(LoadAnimatorControllerFile("/nonexistent/soldier.anim.json", error), nullptr);
  // Only the path and the start of the reason are looked for; the text around them is left free.
  EXPECT_NE(error.find("/nonexistent/soldier.anim.json: cannot read"), std::string::npos) << error;
}

}  // namespace
}  // namespace Holdout
