/*
 * Checks when a world calls its components and when creation, destruction and scene loads take
 * effect. A recording component appends each callback to a log owned by the fixture, and the tests
 * drive the world with Step and compare the log after each stage. Waking happens at once on an
 * active object, whereas Start waits for a step and destruction for the end of one. Taking the log
 * also empties it, so a comparison covers just the calls since the previous one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace Holdout {
namespace {

// Components are created by the world and get no link to the fixture, so they reach the log
// through this pointer. While it is null, calls go unrecorded.
std::vector<std::string>* gCalls = nullptr;

// Records every life-cycle call as "<object>.<call>".
class Recorder : public Behaviour {
  HOLDOUT_CLASS(Recorder, Behaviour)
 public:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    if (gCalls) gCalls->push_back(gameObject().name() + "." + what);
  }
};
HOLDOUT_REGISTER_CLASS(Recorder, "LifecycleRecorder", nullptr)

class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override { gCalls = &calls; }
  // Members are destroyed in reverse order, so calls goes before world. Clearing the pointer first
  // keeps callbacks made while the world is torn down from writing to a dead vector.
  void TearDown() override { gCalls = nullptr; }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  World world;
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, RunsInEngineOrderAcrossFrames) {
  GameObject& go = world.CreateGameObject("a");
  go.AddComponent<Recorder>();
  // Both calls happen inside AddComponent, before the world has stepped.
  EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));

  world.Step(0.02f);  // exactly one fixed step
  EXPECT_EQ(Take(), (Calls{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));

  world.Step(0.01f);  // not enough scaled time owed for a fixed step
  EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate"}));

  world.Destroy(&go);
  EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
  // With 0.01 left over from the previous step, 0.015 is owed, still short of the fixed step of
  // 0.02, so no FixedUpdate is expected. The doomed object still gets its last Update and
  // LateUpdate before it is torn down.
  world.Step(0.005f);
  EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ObjectsUnderInactiveParentsWakeOnlyWhenTheParentActivates) {
  GameObject& parent = world.CreateGameObject("parent");
  parent.SetActive(false);
  GameObject& child = world.CreateGameObject("child");
  child.transform().SetParent(&parent.transform());
  child.AddComponent<Recorder>();
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  world.Step(0.02f);
  EXPECT_TRUE(Take().empty());

  parent.SetActive(true);
  EXPECT_EQ(Take(), (Calls{"child.Awake", "child.OnEnable"}));
  parent.SetActive(false);
  EXPECT_EQ(Take(), (Calls{"child.OnDisable"}));
  parent.SetActive(true);
  EXPECT_EQ(Take(), (Calls{"child.OnEnable"})) << "Awake runs once per lifetime";
  // Start was still owed because no step had run while the child was active; switching the parent
  // off and on does not lose it.
  world.Step(0.02f);
  EXPECT_EQ(Take(), (Calls{"child.Start", "child.FixedUpdate", "child.Update", "child.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButStartsOnlyOnceEnabled) {
  GameObject& go = world.CreateGameObject("a");
  // The object is switched off before the component is added, which leaves time to disable the
  // component before it wakes. On an active object AddComponent would call OnEnable straight away.
  go.SetActive(false);
  auto& r = go.AddComponent<Recorder>();
  r.SetEnabled(false);
  go.SetActive(true);
  EXPECT_EQ(Take(), (Calls{"a.Awake"}));
  world.Step(0.02f);
  EXPECT_TRUE(Take().empty());
  r.SetEnabled(true);
  EXPECT_EQ(Take(), (Calls{"a.OnEnable"}));
  world.Step(0.02f);
  EXPECT_EQ(Take(), (Calls{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
  GameObject& go = world.CreateGameObject("a");
  go.AddComponent<Recorder>();
  // Gets Start out of the way without adding any time towards a fixed step.
  world.Step(0.0f);
  Take();
  world.Step(0.05f);  // 2.5 fixed steps owed: two now, the half carried over
  auto c = Take();
  EXPECT_EQ(std::count(c.begin(), c.end(), "a.FixedUpdate"), 2);
  // The 0.01 carried over plus this 0.01 makes exactly one more fixed step.
  world.Step(0.01f);
  c = Take();
  EXPECT_EQ(std::count(c.begin(), c.end(), "a.FixedUpdate"), 1);
  world.time().timeScale = 0.0f;
  // With a time scale of zero the frame still runs, but no scaled time builds up; the unscaled
  // delta keeps the real 0.1.
  world.Step(0.1f);
  c = Take();
  EXPECT_EQ(std::count(c.begin(), c.end(), "a.FixedUpdate"), 0);
  EXPECT_EQ(world.time().deltaTime, 0.0f);
  EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.1f);
}

TEST_F(LifecycleTest, HandlesReadNullOnceTheObjectIsDestroyedAndStayNullAfterSlotReuse) {
  GameObject& go = world.CreateGameObject("a");
  auto& r = go.AddComponent<Recorder>();
  Ref<GameObject> goRef(&go);
  Ref<Recorder> compRef(&r);
  ObjectRef untyped(&go);
  world.Destroy(&go);
  // The object counts as dead as soon as Destroy is called, though its memory must stay readable
  // until the step ends. After that step the test uses the handles and no longer touches go or r.
  EXPECT_FALSE(go.IsAlive());
  world.Step(0.01f);
  EXPECT_FALSE(goRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(untyped.Get(), nullptr);
  // IsSet tells a handle whose target has gone from one that was never assigned; Get returns null
  // here all the same.
  EXPECT_TRUE(untyped.IsSet());

  // New objects reuse the freed slots; the stale handles must not see them.
  GameObject& b = world.CreateGameObject("b");
  b.AddComponent<Recorder>();
  EXPECT_FALSE(goRef);
  EXPECT_FALSE(compRef);
  EXPECT_NE(Ref<GameObject>(&b), goRef);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
  GameObject& go = world.CreateGameObject("a");
  auto& r = go.AddComponent<Recorder>();
  Take();
  world.Destroy(&r);
  // Lookup stops finding the component at once, although its teardown calls come with the next
  // step.
  EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
  // A step of zero length still reaches the end of the frame, where destruction is carried out.
  // The Start still owed is delivered before the teardown pair.
  world.Step(0.0f);
  EXPECT_EQ(Take(), (Calls{"a.Start", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_TRUE(go.IsAlive());
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsInGameTime) {
  GameObject& go = world.CreateGameObject("a");
  Ref<GameObject> ref(&go);
  world.Destroy(&go, 1.0f);
  // 59 frames add up to about 0.983 s, short of the delay. The 60th lands on 1.0 give or take
  // float rounding, so one more frame follows before the handle is checked.
  for (int i = 0; i < 59; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(ref);
  world.Step(1.0f / 60);
  world.Step(1.0f / 60);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPlacement) {
  GameObject& parent = world.CreateGameObject("p");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  GameObject& child = world.CreateGameObject("c");
  child.transform().SetPosition({10, 0, 5});
  child.transform().SetParent(&parent.transform());
  const Vector3 p = child.transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  const Vector3 local = child.transform().localPosition();
  // The yaw of 90 points the parent's forward along world +x and its right along world -z. The
  // child's offset of (0, 0, 5) therefore reads as x = -5 in the parent's space.
  EXPECT_NEAR(local.x, -5, 1e-4) << "5 m ahead in world is 5 m to the parent's left after its yaw";
  EXPECT_FALSE(parent.transform().SetParent(&child.transform())) << "a cycle is refused";
}

TEST_F(LifecycleTest, SceneLoadKeepsOnlyPersistentObjectsAndNotifies) {
  GameObject& keep = world.CreateGameObject("keep");
  world.DontDestroyOnLoad(keep);
  Ref<GameObject> dropped(&world.CreateGameObject("drop"));
  std::vector<std::string> loaded;
  world.AddSceneLoadedListener([&](const std::string& n) { loaded.push_back(n); });
  // The builder fills the world it is given and returns true to report success; its second
  // parameter carries an error text on failure.
  world.RegisterScene("Next", [](World& w, std::string&) {
    w.CreateGameObject("fresh").AddComponent<Recorder>();
    return true;
  });
  world.LoadScene("Next");
  EXPECT_TRUE(loaded.empty()) << "loading waits for the end of the frame";
  Take();
  world.Step(0.5f);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Next"}));
  EXPECT_FALSE(dropped);
  EXPECT_TRUE(keep.IsAlive());
  ASSERT_NE(world.Find("fresh"), nullptr);
  // The load comes after the frame's updates, so the new object wakes but gets no Start or Update
  // in this step. The level clock likewise reads 0 and not the 0.5 just stepped.
  EXPECT_EQ(Take(), (Calls{"fresh.Awake", "fresh.OnEnable"}));
  EXPECT_EQ(world.time().timeSinceLevelLoad, 0.0);
  EXPECT_EQ(world.activeSceneName(), "Next");
}

TEST_F(LifecycleTest, FailedSceneLeavesNothingHalfBuilt) {
  world.RegisterScene("Broken", [](World& w, std::string& error) {
    // Adding a component to an active object normally wakes it immediately, so waking has to be
    // held back until the builder has reported success.
    w.CreateGameObject("partial").AddComponent<Recorder>();
    error = "broken on purpose";
    return false;
  });
  std::string error;
  // Runs the builder during the call, unlike LoadScene, so the result and the error text are
  // available on return.
  EXPECT_FALSE(world.LoadSceneNow("Broken", error));
  EXPECT_EQ(error, "broken on purpose");
  world.Step(0.0f);
  EXPECT_EQ(world.Find("partial"), nullptr);
  EXPECT_TRUE(Take().empty()) << "objects of a failed scene never woke";
  // A name with no registered scene fails through the same return value.
  EXPECT_FALSE(world.LoadSceneNow("Missing", error));
}

}  // namespace
}  // namespace Holdout

namespace Holdout {
namespace {

// A component with a member of its own named like the engine's liveness
// check, as an AI actor has (whether its character lives).
class Mortal : public Behaviour {
  HOLDOUT_CLASS(Mortal, Behaviour)
 public:
  // Hides the inherited check of the same name for calls made through the Mortal type. A typed
  // lookup that called IsAlive() on a Mortal would get this answer and skip a component that still
  // exists.
  bool IsAlive() const { return living; }
  bool living = true;
};
HOLDOUT_REGISTER_CLASS(Mortal, "LifecycleMortal", nullptr)

TEST(ComponentLookup, FindsAComponentWhoseOwnIsAliveSaysNoButNotADestroyedOne) {
  World world;
  GameObject& go = world.CreateGameObject("Body");
  Mortal& mortal = go.AddComponent<Mortal>();
  mortal.living = false;
  EXPECT_EQ(go.GetComponent<Mortal>(), &mortal);
  EXPECT_EQ(go.GetComponents<Mortal>().size(), 1u);
  // No step follows, so both lookups must leave out the component from the moment it is marked for
  // destruction.
  world.Destroy(&mortal);
  EXPECT_EQ(go.GetComponent<Mortal>(), nullptr);
  EXPECT_TRUE(go.GetComponents<Mortal>().empty());
}

}  // namespace
}  // namespace Holdout
