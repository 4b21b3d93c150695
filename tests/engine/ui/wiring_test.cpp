/*
 * Checks event calls that are stored as data in a scene, next to listeners added in code. Build
 * turns a JSON document into live objects with one wired control, and the tests then click or
 * change that control. A Receiver component appends each call it gets to gCalls, which is compared
 * with the expected list. Bad wiring shows up at two stages: a malformed shape makes the build
 * fail, while a call that cannot be carried out is logged when the event fires and the remaining
 * calls still run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace Holdout {
namespace {

// Shared by all the receivers and code listeners here. SetUp empties it so that calls from an
// earlier test cannot leak into the next one.
std::vector<std::string> gCalls;

// Its methods take nothing, an int, a bool or a float, to cover the argument kinds that wiring can
// pass. Each entry starts with the object's name, which tells a copied receiver from its original.
class Receiver : public Behaviour {
  HOLDOUT_CLASS(Receiver, Behaviour)
 public:
  void Ping() { gCalls.push_back(GetName() + ".Ping"); }
  void Add(int n) { gCalls.push_back(GetName() + ".Add " + std::to_string(n)); }
  void SetFlag(bool on) { gCalls.push_back(GetName() + std::string(".SetFlag ") + (on ? "true" : "false")); }
  void SetLevel(float v) { gCalls.push_back(GetName() + ".SetLevel " + std::to_string(v)); }
};
// Scene JSON and error messages use the registered name UiWiringReceiver, not the C++ class name.
// Wiring finds a method by the string given here, so a method left out of this list could not be
// called from a scene.
HOLDOUT_REGISTER_CLASS(Receiver, "UiWiringReceiver", [](auto& c) {
  c.Method("Ping", &Receiver::Ping);
  c.Method("Add", &Receiver::Add);
  c.Method("SetFlag", &Receiver::SetFlag);
  c.Method("SetLevel", &Receiver::SetLevel);
})

class WiringTest : public testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }

  // Builds a scene of a receiver "recv", an empty object "empty" and one
  // control "ctl" of `type` whose `event` field is `calls`.
  GameObject* Build(const std::string& type, const std::string& event, nlohmann::json calls) {
    nlohmann::json doc = {
        {"format", "holdout.scene/1"},
        {"name", "Wiring"},
        {"objects",
         {{{"id", "recv"}, {"name", "recv"}, {"components", {{{"type", "UiWiringReceiver"}}}}},
          {{"id", "empty"}, {"name", "empty"}},
          {{"id", "ctl"},
           {"name", "ctl"},
           {"components", {{{"type", type}, {"fields", {{event, std::move(calls)}}}}}}}}}};
    std::string error;
    auto file = SceneFile::FromJson(std::move(doc), "wiring.scene.json", error);
    // An ASSERT macro returns from a void function only, so this helper records the failure and
    // returns null for the caller to check.
    EXPECT_TRUE(file) << error;
    if (!file) return nullptr;
    std::vector<GameObject*> roots;
    // A failed build is not a test failure in itself. The reason is kept in buildError so that the
    // malformed wiring test can examine it, and other callers stop on the null result.
    if (!file->Build(world, error, &roots)) {
      buildError = error;
      return nullptr;
    }
    for (GameObject* r : roots) world.Activate(*r);
    // The control is the last object in the document and none of the three has a parent, so it is
    // the last root. Adding another object after it would make this return the wrong one.
    return roots.back();
  }

  World world;
  std::string buildError;
};

using Calls = std::vector<std::string>;

TEST_F(WiringTest, ButtonRunsSceneCallsInOrderThenCodeListeners) {
  // The component may be named inside the target or beside it, and the first two calls use one
  // form each. The third names none, so SetActive acts on the object itself.
  GameObject* ctl = Build("Button", "onClick", nlohmann::json::parse(R"([
    {"target": {"ref": "recv", "component": "UiWiringReceiver"}, "method": "Ping"},
    {"target": {"ref": "recv"}, "component": "UiWiringReceiver", "method": "Add", "argument": 5},
    {"target": {"ref": "empty"}, "method": "SetActive", "argument": false}
  ])"));
  ASSERT_NE(ctl, nullptr);
  Button* b = ctl->GetComponent<Button>();
  b->onClick.AddListener([] { gCalls.push_back("code"); });
  LogCapture log;
  ASSERT_TRUE(b->Click());
  EXPECT_EQ(gCalls, (Calls{"recv.Ping", "recv.Add 5", "code"}));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
  GameObject* empty = nullptr;
  // Build hands back only the control, so the other objects have to be looked up by name.
  for (GameObject* r : world.RootObjects())
    if (r->name() == "empty") empty = r;
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->activeSelf());
}

TEST_F(WiringTest, ToggleAndSliderPassTheirNewValueUnlessAnArgumentIsFixed) {
  GameObject* ctl = Build("Toggle", "onValueChanged", nlohmann::json::parse(R"([
    {"target": {"ref": "recv", "component": "UiWiringReceiver"}, "method": "SetFlag"},
    {"target": {"ref": "recv", "component": "UiWiringReceiver"}, "method": "SetFlag", "argument": true}
  ])"));
  ASSERT_NE(ctl, nullptr);
  // The toggle starts on, so this is a real change and fires the event. The first call has no
  // argument and receives the new value false, while the second keeps its fixed true.
  ctl->GetComponent<Toggle>()->SetIsOn(false);
  EXPECT_EQ(gCalls, (Calls{"recv.SetFlag false", "recv.SetFlag true"}));

  gCalls.clear();
  World other;
  GameObject& go = other.CreateGameObject("bar");
  Slider& s = go.AddComponent<Slider>();
  Receiver& r = go.AddComponent<Receiver>();
  // This call is wired in code instead of JSON. Its argument is left unset, so SetLevel receives
  // the slider's new value.
  s.onValueChanged.persistentCalls.push_back({&r, "", "SetLevel", {}});
  s.SetValue(0.25f);
  // Both sides format the float with std::to_string, so the text matches without spelling out its
  // digits.
  EXPECT_EQ(gCalls, (Calls{"bar.SetLevel " + std::to_string(0.25f)}));
}

struct WiringErrorCase {
  // Also read by the test body: the case called destroyedTarget gets its target destroyed before
  // the click, so renaming it there alone would skip that step.
  const char* name;
  const char* call;     // the bad call, run before a good Ping
  const char* expects;  // text of the logged error
};

// WiringTest already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class WiringErrors : public WiringTest, public testing::WithParamInterface<WiringErrorCase> {};

TEST_P(WiringErrors, ReportTheCallAndLetTheOthersRun) {
  const WiringErrorCase& c = GetParam();
  // The bad call sits at index 0, which the expected log text repeats as onClick[0], and the good
  // Ping follows at index 1.
  nlohmann::json calls = nlohmann::json::array(
      {nlohmann::json::parse(c.call),
       {{"target", {{"ref", "recv"}, {"component", "UiWiringReceiver"}}}, {"method", "Ping"}}});
  GameObject* ctl = Build("Button", "onClick", std::move(calls));
  ASSERT_NE(ctl, nullptr);
  // The target must exist while the scene is built so that its ref can resolve, and must be gone
  // before the click.
  if (std::string(c.name) == "destroyedTarget")
    for (GameObject* r : world.RootObjects())
      if (r->name() == "empty") world.DestroyImmediate(r);
  LogCapture log;
  // The click still counts as accepted although one of its calls fails.
  ASSERT_TRUE(ctl->GetComponent<Button>()->Click());
  EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Button on 'ctl' onClick[0]: ") + c.expects))
      << (log.lines().empty() ? "(no log)" : log.lines().front().text);
  // Exactly one entry means that the bad call reached no receiver and did not stop the Ping after
  // it.
  EXPECT_EQ(gCalls, (Calls{"recv.Ping"}));
}

// All of these scenes must build, because the errors belong to the click. In
// noArgumentAndNoEventValue, Add needs an int and a button click carries no value to fill in,
// unlike a toggle or slider change.
INSTANTIATE_TEST_SUITE_P(
    Cases, WiringErrors,
    testing::Values(
        WiringErrorCase{"noTarget", R"({"method": "Ping"})", "no target for Ping"},
        WiringErrorCase{"destroyedTarget", R"({"target": {"ref": "empty"}, "method": "SetActive", "argument": true})",
                        "the target of SetActive was destroyed"},
        WiringErrorCase{"noMethodNamed", R"({"target": {"ref": "recv"}})", "no method named"},
        WiringErrorCase{"unknownComponentType", R"({"target": {"ref": "recv"}, "component": "Nope", "method": "Ping"})",
                        "unknown component type 'Nope'"},
        WiringErrorCase{"componentMissing",
                        R"({"target": {"ref": "empty"}, "component": "UiWiringReceiver", "method": "Ping"})",
                        "no component UiWiringReceiver on 'empty'"},
        WiringErrorCase{"methodMissing",
                        R"({"target": {"ref": "recv", "component": "UiWiringReceiver"}, "method": "Pong"})",
                        "UiWiringReceiver 'recv' has no operation 'Pong'"},
        WiringErrorCase{"argumentToAnArityZeroMethod",
                        R"({"target": {"ref": "recv", "component": "UiWiringReceiver"}, "method": "Ping", "argument": 1})",
                        "UiWiringReceiver 'recv'.Ping takes no argument"},
        WiringErrorCase{"noArgumentAndNoEventValue",
                        R"({"target": {"ref": "recv", "component": "UiWiringReceiver"}, "method": "Add"})",
                        "UiWiringReceiver 'recv'.Add needs an argument"},
        WiringErrorCase{"argumentOfTheWrongType",
                        R"({"target": {"ref": "recv", "component": "UiWiringReceiver"}, "method": "Add", "argument": "x"})",
                        "UiWiringReceiver 'recv'.Add: argument: expected an integer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WiringTest, MalformedWiringRejectsTheSceneWithThePath) {
  // A single call object without the surrounding array is refused, even though its field name is
  // valid.
  EXPECT_EQ(Build("Button", "onClick", {{"method", "Ping"}}), nullptr);
  EXPECT_NE(buildError.find("onClick"), std::string::npos) << buildError;
  EXPECT_NE(buildError.find("expected an array"), std::string::npos) << buildError;

  // A misspelt field fails the build instead of being ignored. The failure replaces the previous
  // text in buildError, so the check below sees only this one.
  EXPECT_EQ(Build("Button", "onClick", nlohmann::json::parse(R"([{"methd": "Ping"}])")), nullptr);
  EXPECT_NE(buildError.find("unknown field \"methd\""), std::string::npos) << buildError;
}

TEST_F(WiringTest, InstantiateCopiesTheWiringIntoTheCopyButNotCodeListeners) {
  GameObject& panel = world.CreateGameObject("panel");
  GameObject& button = world.CreateGameObject("button");
  button.transform().SetParent(&panel.transform());
  Receiver& r = panel.AddComponent<Receiver>();
  Button& b = button.AddComponent<Button>();
  b.onClick.persistentCalls.push_back({&r, "", "Ping", {}});
  b.onClick.AddListener([] { gCalls.push_back("code"); });

  // The button is a child of the panel and its call targets the panel's receiver, so both ends of
  // the wiring lie inside the copied hierarchy.
  GameObject& copy = world.Instantiate(panel);
  // Renaming only the copy makes the target visible in the log: a call still aimed at the original
  // receiver would record panel.Ping.
  copy.SetName("copy");
  Button* cb = copy.transform().GetChild(0)->gameObject().GetComponent<Button>();
  ASSERT_NE(cb, nullptr);
  // The count covers listeners added in code and not the persistent calls, so it is zero here
  // while the click below still reaches Ping.
  EXPECT_EQ(cb->onClick.listenerCount(), 0u);
  cb->Click();
  EXPECT_EQ(gCalls, (Calls{"copy.Ping"}));
}

}  // namespace
}  // namespace Holdout
