/*
 * Checks how animators get their controllers from a path and which of them advance with the world.
 * Controllers are written as files into a temporary directory that serves as the data root, or
 * handed to the AnimationSystem under a path of their own. Spawn then wakes an animator naming
 * that path, and the tests compare controller pointers to see whether an asset was shared or
 * loaded again. The data root is process-wide, so the fixture puts the old one back after each
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/app/log.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

class AnimationSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running side by side out of each
    // other's files.
    dir = std::filesystem::temp_directory_path() /
          ("holdout-anim-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    savedRoot = DataRoot();
    SetDataRoot(dir.string());
  }
  void TearDown() override {
    // Restored before the directory is deleted, so the root does not go on naming a removed path.
    SetDataRoot(savedRoot);
    std::filesystem::remove_all(dir);
  }

  std::string Write(const std::string& name, const std::string& text) {
    const auto path = dir / name;
    // The temporary stream closes at the end of this statement, so the text is on disk before an
    // animator reads it.
    std::ofstream(path) << text;
    return path.string();
  }
  // An inactive object whose animator names `path`, activated so that it awakes.
  Animator& Spawn(const std::string& path, const char* name = "model") {
    GameObject& go = world.CreateGameObject(name);
    // The path must be set before the animator wakes. Added to an active object, it would wake
    // with an empty path.
    go.SetActive(false);
    Animator& a = go.AddComponent<Animator>();
    a.controller = path;
    go.SetActive(true);
    return a;
  }

  std::filesystem::path dir;
  std::string savedRoot;
  World world;
};

// One looping state one second long, so its normalized time equals the elapsed seconds.
const char* kDoc = R"({"format": "holdout.anim/1", "layers": [{"name": "Base", "states": [
  {"name": "idle", "length": 1, "loop": true}]}]})";

TEST_F(AnimationSystemTest, ControllerIsLoadedOncePerPathAndShared) {
  const std::string path = Write("soldier.anim.json", kDoc);
  Animator& a = Spawn(path);
  Animator& b = Spawn(path);
  // Needed before the comparison, since two failed loads would both give null and compare equal.
  ASSERT_NE(a.runtimeAnimatorController(), nullptr);
  EXPECT_EQ(a.runtimeAnimatorController(), b.runtimeAnimatorController());

  std::filesystem::remove(path);  // a second load would now fail
  // The copy wakes with the same path while the file is gone, so its controller has to come from
  // what is already loaded.
  GameObject& copy = world.Instantiate(a.gameObject());
  EXPECT_EQ(copy.GetComponent<Animator>()->runtimeAnimatorController(), a.runtimeAnimatorController());
  EXPECT_TRUE(copy.GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("idle"));
}

TEST_F(AnimationSystemTest, BrokenControllerIsReportedOnceAndLeavesAnimatorsEmpty) {
  LogCapture capture;
  // A length of 0 lies below the 0.001 minimum, so the document is valid JSON but is rejected by
  // the parser.
  const std::string path = Write("broken.anim.json", R"({"format": "holdout.anim/1", "layers": [{"name": "Base",
    "states": [{"name": "idle", "length": 0}]}]})");
  Animator& a = Spawn(path, "first");
  Animator& b = Spawn(path, "second");
  EXPECT_EQ(a.runtimeAnimatorController(), nullptr);
  EXPECT_EQ(b.runtimeAnimatorController(), nullptr);
  // Two animators asked for the path but one error is logged, so a failed load is remembered too.
  ASSERT_EQ(capture.CountLevel(LogLevel::Error), 1u);
  EXPECT_EQ(capture.lines()[0].text, "Animator controller not loaded: " + path +
                                         ": $.layers[0].states[0].length: expected a clip length in seconds from "
                                         "0.001 to 3600");
  // Animators left without a controller must also get through a step.
  world.Step(0.1f);
}

TEST_F(AnimationSystemTest, RegisteredControllerServesItsPathWithoutAFile) {
  std::string error;
  // The name given here becomes the controller's path, which SetController copies into the
  // component further down.
  auto c = ParseAnimatorController(kDoc, "built-in/enemy", error);
  ASSERT_NE(c, nullptr) << error;
  world.System<AnimationSystem>().AddController("built-in/enemy", c);
  EXPECT_EQ(Spawn("built-in/enemy").runtimeAnimatorController(), c);

  Animator& coded = world.CreateGameObject("coded").AddComponent<Animator>();
  coded.SetController(c);
  EXPECT_EQ(coded.controller, "built-in/enemy") << "copies of it load the same asset";
  EXPECT_EQ(world.Instantiate(coded.gameObject()).GetComponent<Animator>()->runtimeAnimatorController(), c);
}

TEST_F(AnimationSystemTest, OnlyEnabledAnimatorsOnActiveObjectsAdvance) {
  const std::string path = Write("idle.anim.json", kDoc);
  Animator& on = Spawn(path, "on");
  Animator& off = Spawn(path, "off");
  Animator& hidden = Spawn(path, "hidden");
  // With the state kept, the zero times read below cannot come from a reset on disable.
  hidden.keepAnimatorStateOnDisable = off.keepAnimatorStateOnDisable = true;
  off.SetEnabled(false);
  hidden.gameObject().SetActive(false);
  // Three animators were spawned; the disabled one and the one on an inactive object are not
  // counted.
  EXPECT_EQ(world.System<AnimationSystem>().animatorCount(), 1u);
  world.Step(0.25f);
  // 0.25 s into a one-second clip.
  EXPECT_FLOAT_EQ(on.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  EXPECT_FLOAT_EQ(off.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_FLOAT_EQ(hidden.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  world.Destroy(&on.gameObject());
  world.Step(0.25f);
  // The destroyed animator leaves the count during the step, with the other two still existing but
  // not counted.
  EXPECT_EQ(world.System<AnimationSystem>().animatorCount(), 0u);
}

}  // namespace
}  // namespace Holdout
