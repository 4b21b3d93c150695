/*
 * Drives GenericPoolManager<Grunt> through creating, spawning, despawning, replacing and clearing
 * pools, checking the results through its static pool list and the captured log. A typical test
 * stores a template in a world, registers it under a class name with CreatePool, then calls Spawn,
 * which activates the first inactive instance in list order. The pool list and dedfaultParent are
 * static, so they are shared between tests; destroying a world drops the pools that belong to it,
 * which is what gives the next test an empty list. Destruction of pooled objects is checked after
 * a world.Step, through Ref handles copied beforehand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/generic_pool_manager.h"
#include "engine/app/log.h"

namespace Kestrivane {
namespace {

using Holdout::GameObject;
using Holdout::LogLevel;
using Holdout::Quaternion;
using Holdout::Ref;
using Holdout::Vector3;

// Counts Awake calls over all Grunts, templates as well as copies. It outlives each test, so the
// fixture resets it.
int gAwakes = 0;

// A pooled component that remembers where it stood when it was activated.
class Grunt : public Holdout::Behaviour {
  HOLDOUT_CLASS(Grunt, Holdout::Behaviour)
 public:
  void Awake() override { ++gAwakes; }
  // Records the position at the moment of activation. A later move leaves enabledAt alone, so
  // comparing it with position() reveals whether an object was placed before or after it was
  // switched on.
  void OnEnable() override { enabledAt = transform().position(); }
  Vector3 enabledAt;
  int kind = 0;  // tells templates apart in the copies
};
HOLDOUT_REGISTER_CLASS(Grunt, "CoreTestGrunt", [](auto& c) { c.Field("kind", &Grunt::kind); })

class Brute : public Holdout::Behaviour {
  HOLDOUT_CLASS(Brute, Holdout::Behaviour)
};
HOLDOUT_REGISTER_CLASS(Brute, "CoreTestBrute", nullptr)

using Grunts = GenericPoolManager<Grunt>;
// Must equal the name registered for Grunt above, because CreatePool looks the class up by this
// string and refuses a name it cannot find.
const std::string kGrunt = "CoreTestGrunt";
// Logged as a warning when Spawn finds its pool but no inactive instance in it. That covers pools
// of size zero and pools whose instances have been destroyed, not just pools that are fully taken.
const std::string kExhausted = "No inactive objects in the pool for CoreTestGrunt. Consider increasing pool size.";

class PoolTest : public testing::Test {
 protected:
  void SetUp() override { gAwakes = 0; }

  // A template stored inactive, as pooled templates are.
  GameObject& Template(const std::string& name, int kind = 1, bool active = false) {
    // The object is switched off before Grunt is added, so Awake does not run while the template
    // is being set up. With active set to true, the final SetActive wakes it once kind and
    // position are already in place, which adds one to gAwakes.
    GameObject& go = world.CreateGameObject(name);
    go.SetActive(false);
    go.AddComponent<Grunt>().kind = kind;
    // A spot away from the origin, so that a copy which kept the template's placement can be told
    // from one left at a default position.
    go.transform().SetPosition({5, 0, 5});
    go.SetActive(active);
    return go;
  }
  // The lookup uses at(), so a test that expects a pool which is not there gets an exception
  // instead of reading past the end of the list.
  const Grunts::PoolEntry& Entry(std::size_t i = 0) const { return Grunts::Pools().at(i); }
  std::vector<GameObject*> Named(const std::string& name) const {
    // Looks at root objects only, so an object that sits under a parent is not found. Returning
    // the whole list lets a test assert that there is exactly one match, or none.
    std::vector<GameObject*> out;
    for (GameObject* root : world.RootObjects())
      if (root->name() == name) out.push_back(root);
    return out;
  }

  // Members are destroyed in reverse order, so the log capture goes first and the world after it.
  // The world's teardown then empties the static pool list for the next test.
  Holdout::World world;
  Holdout::LogCapture log;
};

TEST_F(PoolTest, AnUnseededPoolIsBuiltAtItsFirstSpawn) {
  GameObject& tpl = Template("grunt");
  // With the last argument false, CreatePool records the entry and makes the parent object but
  // builds no copies. The size of 3 is kept for later.
  Grunts::CreatePool(&tpl, kGrunt, 3, false);
  ASSERT_EQ(Grunts::Pools().size(), 1u);
  EXPECT_TRUE(Entry().instances.empty());
  EXPECT_FALSE(Entry().preSeeded);
  ASSERT_EQ(Named("CoreTestGruntParentObject").size(), 1u);
  EXPECT_EQ(Grunts::dedfaultParent.Get(), Named("CoreTestGruntParentObject")[0]);

  // This call finds the pool unseeded, builds all three copies and then hands out the one at index
  // 0. The other two stay inactive under the default parent.
  Grunt* first = Grunts::Spawn(kGrunt, {1, 2, 3}, Quaternion::Euler({0, 90, 0}));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(Entry().instances.size(), 3u);
  EXPECT_TRUE(Entry().preSeeded);
  EXPECT_EQ(Entry().instances[0].Get(), first);
  EXPECT_TRUE(first->gameObject().activeSelf());
  EXPECT_EQ(first->transform().position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(first->enabledAt, (Vector3{1, 2, 3})) << "placed before it was activated";
  EXPECT_NEAR(first->transform().eulerAngles().y, 90.0f, 1e-3f);
  for (std::size_t i = 1; i < 3; ++i) {
    const Grunt* other = Entry().instances[i].Get();
    EXPECT_FALSE(other->gameObject().activeSelf());
    EXPECT_EQ(other->transform().parent(), &Grunts::dedfaultParent->transform());
    EXPECT_EQ(other->transform().position(), (Vector3{5, 0, 5})) << "copies keep the template's placement";
  }
  // The template and two of the copies have not been active at any point, so only the spawned copy
  // has run Awake.
  EXPECT_EQ(gAwakes, 1) << "copies of an inactive template wake when first spawned";
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(PoolTest, APreseededPoolIsBuiltAtCreation) {
  GameObject& tpl = Template("grunt");
  Grunts::CreatePool(&tpl, kGrunt, 2, true);
  ASSERT_EQ(Entry().instances.size(), 2u);
  EXPECT_TRUE(Entry().preSeeded);
  EXPECT_EQ(gAwakes, 0);

  // Spawn decides whether to build by the preSeeded flag. If creation had left it false, this call
  // would append two more copies and the list would hold four.
  Grunts::Spawn(kGrunt, {}, Quaternion());
  EXPECT_EQ(Entry().instances.size(), 2u) << "a seeded pool is not built again";
}

TEST_F(PoolTest, CopiesOfAnActiveTemplateWakeAsTheyAreBuilt) {
  GameObject& tpl = Template("grunt", 1, true);
  // Activating the template has already run its own Awake, so the counter restarts here and the 3
  // expected below comes from the copies alone.
  gAwakes = 0;
  Grunts::CreatePool(&tpl, kGrunt, 3, true);
  // Each copy of an active template starts out active and so runs Awake at once; the pool then
  // switches it off, which makes it available to Spawn.
  EXPECT_EQ(gAwakes, 3);
  for (const auto& r : Entry().instances) EXPECT_FALSE(r->gameObject().activeSelf());
}

TEST_F(PoolTest, AnEmptyPoolNeverCountsAsSeeded) {
  // Seeding is requested, but with size 0 there is nothing to build and the flag stays false.
  // Spawn therefore ends at the exhausted warning and returns null, the same result as for a pool
  // that is fully taken.
  Grunts::CreatePool(&Template("grunt"), kGrunt, 0, true);
  EXPECT_FALSE(Entry().preSeeded);
  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, kExhausted));
}

TEST_F(PoolTest, AnExhaustedPoolWarnsAndHandsOutInListOrderAgain) {
  Grunts::CreatePool(&Template("grunt"), kGrunt, 3, true);
  std::vector<Grunt*> taken;
  // Each call scans from the start of the list and takes the first inactive instance, so three
  // calls yield indices 0, 1 and 2.
  for (int i = 0; i < 3; ++i) taken.push_back(Grunts::Spawn(kGrunt, {}, Quaternion()));
  EXPECT_EQ(taken, (std::vector<Grunt*>{Entry().instances[0].Get(), Entry().instances[1].Get(),
                                        Entry().instances[2].Get()}));

  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, kExhausted));
  EXPECT_EQ(Entry().instances.size(), 3u) << "pools never grow";

  // Only the middle instance is freed. The next scan passes the active index 0 and stops at index
  // 1, so the same object comes back.
  Grunts::Despawn(taken[1], kGrunt);
  EXPECT_FALSE(taken[1]->gameObject().activeSelf());
  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion()), taken[1]);
}

TEST_F(PoolTest, AnyCodeDeactivatingAnInstanceFreesIt) {
  Grunts::CreatePool(&Template("grunt"), kGrunt, 1, true);
  Grunt* g = Grunts::Spawn(kGrunt, {}, Quaternion());
  // An instance counts as free when its object is inactive; there is no separate record of what
  // was handed out. Code that switches off a spawned object for its own reasons thereby gives it
  // back to the pool.
  g->gameObject().SetActive(false);
  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion()), g);
}

TEST_F(PoolTest, CreatingAPoolTwiceKeepsTheFirst) {
  GameObject& first = Template("first", 1);
  GameObject& second = Template("second", 2);
  Grunts::CreatePool(&first, kGrunt, 2, false);
  // The refused call differs from the first in template, size and seeding, so the checks below
  // would show if any part of it leaked into the existing entry: the size stays 2 rather than 5,
  // and the list stays unseeded.
  Grunts::CreatePool(&second, kGrunt, 5, true);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Pool already exists for the specified object type."));
  ASSERT_EQ(Grunts::Pools().size(), 1u);
  EXPECT_EQ(Grunts::GetPoolSize(kGrunt), 2);
  EXPECT_EQ(Grunts::GetPoolPrefab(kGrunt), &first);
  EXPECT_TRUE(Entry().instances.empty());
  EXPECT_EQ(Named("CoreTestGruntParentObject").size(), 1u) << "no second parent for a refused pool";
}

TEST_F(PoolTest, LookupsOfMissingPoolsReadAsNone) {
  EXPECT_EQ(Grunts::GetPoolPrefab(kGrunt), nullptr);
  EXPECT_EQ(Grunts::GetPoolSize(kGrunt), 0);
  Grunts::CreatePool(&Template("grunt"), kGrunt, 4, false);
  // One name belongs to a registered class without a pool and the other to no class at all. Both
  // read as size 0, so a caller cannot tell the two apart from the result.
  EXPECT_EQ(Grunts::GetPoolSize("CoreTestBrute"), 0);
  EXPECT_EQ(Grunts::GetPoolSize("NoSuchClass"), 0);
  // The size is the configured one, not the number of built instances: this pool is unseeded and
  // its list is still empty.
  EXPECT_EQ(Grunts::GetPoolSize(kGrunt), 4);
}

struct FailureCase {
  // Used as the suffix of the generated test name, so it has to be unique within the suite and
  // made of characters that are valid in an identifier.
  const char* name;
  bool withPool;  // a Grunt pool exists beforehand
  std::string spawnName;
  LogLevel level;
  std::string text;
};

// Deriving from PoolTest supplies the world, the log and the template helper; the parameter
// interface adds GetParam.
class SpawnFailureTest : public PoolTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(SpawnFailureTest, ReportsAndSpawnsNothing) {
  const FailureCase& c = GetParam();
  if (c.withPool) Grunts::CreatePool(&Template("grunt"), kGrunt, 2, true);
  // Drops anything logged while the pool was set up, so that the count of two below covers the two
  // Spawn calls only.
  log.Clear();
  EXPECT_EQ(Grunts::Spawn(c.spawnName, {}, Quaternion()), nullptr);
  // Repeats the failure with an explicit null parent. Each call has to log one line, which is why
  // two are expected.
  EXPECT_EQ(Grunts::Spawn(c.spawnName, {}, Quaternion(), nullptr), nullptr);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].level, c.level);
  EXPECT_EQ(log.lines()[0].text, c.text);
}

// The message depends on whether the pool list is empty or merely lacks a matching entry. In the
// last two cases a Grunt pool exists, and an unregistered name is reported just like a registered
// class without a pool.
INSTANTIATE_TEST_SUITE_P(
    Pools, SpawnFailureTest,
    testing::Values(
        FailureCase{"NoPoolAtAll", false, kGrunt, LogLevel::Error, "Pool not created. Call CreatePool first."},
        FailureCase{"ClassWithoutPool", true, "CoreTestBrute", LogLevel::Error,
                    "Pool not found for the specified object type. Call CreatePool first."},
        FailureCase{"UnknownName", true, "NoSuchClass", LogLevel::Error,
                    "Pool not found for the specified object type. Call CreatePool first."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoolTest, CreatePoolRefusesUnknownNamesAndUnusableTemplates) {
  GameObject& tpl = Template("grunt");
  Grunts::CreatePool(&tpl, "NoSuchClass", 3, true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to get Type for script: NoSuchClass"));

  GameObject& bare = world.CreateGameObject("bare");
  // A template without a Grunt and a null template end in the same message, hence the count of 2
  // below. Both are rejected before a parent object is made, so a refused call leaves nothing in
  // the world.
  Grunts::CreatePool(&bare, kGrunt, 3, true);
  Grunts::CreatePool(nullptr, kGrunt, 3, true);
  EXPECT_EQ(log.CountOf("Pool template for CoreTestGrunt is missing or has no CoreTestGrunt component."), 2u);

  EXPECT_TRUE(Grunts::Pools().empty());
  EXPECT_TRUE(Named("NoSuchClassParentObject").empty());
  EXPECT_TRUE(Named("CoreTestGruntParentObject").empty());
}

TEST_F(PoolTest, APoolOfAnotherClassHoldsTComponents) {
  // The name picks the key; the instances are the template's Grunt components.
  GameObject& tpl = Template("brute");
  // The template now carries both components: Grunt is what the pool stores and Spawn returns,
  // while Brute is the class behind the key.
  tpl.AddComponent<Brute>();
  Grunts::CreatePool(&tpl, "CoreTestBrute", 1, true);
  EXPECT_EQ(Entry().objectType, &Brute::StaticClass());
  // A pool full of Grunts exists, yet the Grunt name finds nothing, because lookup compares the
  // key class and ignores the component type of the instances.
  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
  EXPECT_NE(Grunts::Spawn("CoreTestBrute", {}, Quaternion()), nullptr);
}

TEST_F(PoolTest, DespawnWithoutAPoolLeavesTheObjectActive) {
  GameObject& go = world.CreateGameObject("loose");
  Grunt& g = go.AddComponent<Grunt>();
  // Despawn gives up silently in each case tried here: no pools at all, a pool under another key
  // only, and a null component. The empty log at the end covers all three.
  Grunts::Despawn(&g, kGrunt);
  EXPECT_TRUE(go.activeSelf());

  Grunts::CreatePool(&Template("brute"), "CoreTestBrute", 1, false);
  Grunts::Despawn(&g, kGrunt);
  EXPECT_TRUE(go.activeSelf());
  Grunts::Despawn(nullptr, "CoreTestBrute");
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(PoolTest, DespawnTakesAnyComponentOfThePooledObject) {
  GameObject& tpl = Template("grunt");
  tpl.AddComponent<Brute>();
  Grunts::CreatePool(&tpl, kGrunt, 1, true);
  Grunt* g = Grunts::Spawn(kGrunt, {}, Quaternion());
  Holdout::Transform* parent = g->transform().parent();
  // Despawn works on the object that owns the component, so handing it the Brute switches off the
  // Grunt beside it too.
  Grunts::Despawn(g->GetComponent<Brute>(), kGrunt);
  EXPECT_FALSE(g->gameObject().activeSelf());
  EXPECT_EQ(g->transform().parent(), parent) << "not re-parented";
}

TEST_F(PoolTest, SpawnUnderAParentKeepsTheWorldPlacement) {
  GameObject& holder = world.CreateGameObject("holder");
  holder.transform().SetPosition({10, 0, 0});
  Grunts::CreatePool(&Template("grunt"), kGrunt, 2, true);
  // The position given to Spawn is a world position even when a parent is passed. With the holder
  // at x = 10, a world x of 1 becomes a local x of 1 - 10 = -9.
  Grunt* g = Grunts::Spawn(kGrunt, {1, 1, 1}, Quaternion(), &holder.transform());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->transform().parent(), &holder.transform());
  EXPECT_EQ(g->transform().position(), (Vector3{1, 1, 1}));
  EXPECT_EQ(g->transform().localPosition(), (Vector3{-9, 1, 1}));
}

TEST_F(PoolTest, ClearAllPoolsForgetsThePoolsButLeavesTheObjects) {
  Grunts::CreatePool(&Template("grunt"), kGrunt, 3, true);
  Grunt* taken = Grunts::Spawn(kGrunt, {}, Quaternion());
  // Copied out of the entry, because ClearAllPools drops the entry and its list of handles.
  const Ref<Grunt> free = Entry().instances[1];
  const Ref<GameObject> parent = Grunts::dedfaultParent;

  Grunts::ClearAllPools();
  // Gives any queued destruction the chance to happen, so that the checks below prove the objects
  // really were left alone.
  world.Step(0.02f);
  EXPECT_TRUE(Grunts::Pools().empty());
  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool not created. Call CreatePool first."));
  EXPECT_TRUE(taken->gameObject().activeSelf());
  ASSERT_TRUE(free);
  EXPECT_FALSE(free->gameObject().activeSelf());
  EXPECT_EQ(Grunts::dedfaultParent, parent);
}

TEST_F(PoolTest, ClearAllPoolsAndDestroyObjectDestroysEveryInstance) {
  Grunts::CreatePool(&Template("grunt"), kGrunt, 3, true);
  Grunts::Spawn(kGrunt, {}, Quaternion());
  // The handles are copied because the call below empties the pool list. A Ref reads as false once
  // its object is destroyed, which is how the loop at the end sees the result for one taken and
  // two free instances.
  const std::vector<Ref<Grunt>> instances = Entry().instances;
  Grunts::ClearAllPoolsAndDestroyObject();
  EXPECT_TRUE(Grunts::Pools().empty());
  world.Step(0.02f);
  for (const auto& r : instances) EXPECT_FALSE(r);
}

TEST_F(PoolTest, ReplacePrefabRebuildsThePoolFromTheNewTemplate) {
  GameObject& oldTpl = Template("old", 1);
  GameObject& newTpl = Template("new", 2);
  Grunts::CreatePool(&oldTpl, kGrunt, 4, true);
  Grunts::Spawn(kGrunt, {}, Quaternion());
  Grunts::Spawn(kGrunt, {}, Quaternion());
  const std::vector<Ref<Grunt>> old = Entry().instances;

  // Replacement rebuilds to the configured size, so the pool has four free instances again even
  // though two were in use. Pointers from the earlier Spawn calls must not be used after this.
  Grunts::ReplacePrefab(kGrunt, &newTpl);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Prefab replaced for CoreTestGrunt pool."));
  EXPECT_EQ(Grunts::GetPoolPrefab(kGrunt), &newTpl);
  world.Step(0.02f);
  for (const auto& r : old) EXPECT_FALSE(r) << "taken and free ones alike are destroyed";
  ASSERT_EQ(Entry().instances.size(), 4u);
  for (const auto& r : Entry().instances) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, 2);
    EXPECT_FALSE(r->gameObject().activeSelf());
  }
  EXPECT_EQ(Named("old").size() + Named("new").size(), 2u) << "the templates themselves stay";
}

TEST_F(PoolTest, ReplacePrefabOfAnUnseededPoolDoesNotBuildItTwice) {
  Grunts::CreatePool(&Template("old", 1), kGrunt, 4, false);
  // Replacing seeds the pool even though it was created unseeded, and has to mark it as seeded.
  // Otherwise the next Spawn would build four more and leave eight in the list.
  Grunts::ReplacePrefab(kGrunt, &Template("new", 2));
  ASSERT_EQ(Entry().instances.size(), 4u);
  Grunts::Spawn(kGrunt, {}, Quaternion());
  EXPECT_EQ(Entry().instances.size(), 4u);
}

TEST_F(PoolTest, ReplacePrefabWithoutAPoolOrWithAnUnusableTemplateChangesNothing) {
  Grunts::ReplacePrefab(kGrunt, &Template("new", 2));
  EXPECT_EQ(log.lines().size(), 0u);

  GameObject& tpl = Template("old", 1);
  Grunts::CreatePool(&tpl, kGrunt, 2, true);
  const std::vector<Ref<Grunt>> before = Entry().instances;
  // The new template is checked before anything is destroyed, so a failed replacement keeps both
  // the old instances and the old template.
  Grunts::ReplacePrefab(kGrunt, &world.CreateGameObject("bare"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool template for CoreTestGrunt is missing or has no CoreTestGrunt component."));
  world.Step(0.02f);
  EXPECT_EQ(Entry().instances, before);
  for (const auto& r : before) EXPECT_TRUE(r);
  EXPECT_EQ(Grunts::GetPoolPrefab(kGrunt), &tpl);
}

TEST_F(PoolTest, TheReplacementFormSwapsTheInstanceOnEveryCall) {
  GameObject& poolTpl = Template("pooled", 1);
  GameObject& other = Template("other", 2);
  GameObject& holder = world.CreateGameObject("holder");
  holder.transform().SetPosition({0, 10, 0});
  Grunts::CreatePool(&poolTpl, kGrunt, 3, true);
  const std::vector<Ref<Grunt>> original = Entry().instances;

  // The slot is chosen as usual, here index 0. Because the given template is not the pool's own,
  // the instance in that slot is destroyed and a copy of the given one takes its place in the
  // list.
  Grunt* a = Grunts::Spawn(kGrunt, {1, 0, 0}, Quaternion(), &holder.transform(), &other);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, 2);
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_EQ(a->transform().parent(), &holder.transform());
  EXPECT_EQ(a->transform().position(), (Vector3{1, 0, 0}));
  // The holder stands at y = 10, so a local {1, 0, 0} is {1, 10, 0} in the world. OnEnable sees
  // that place; the world position {1, 0, 0} is set afterwards, so code in OnEnable must not rely
  // on the final position in this form.
  EXPECT_EQ(a->enabledAt, (Vector3{1, 10, 0})) << "first placed relative to the parent, then in the world";
  EXPECT_EQ(Entry().instances[0].Get(), a);
  EXPECT_EQ(Grunts::GetPoolPrefab(kGrunt), &poolTpl) << "the pool's template stays";

  Grunt* b = Grunts::Spawn(kGrunt, {2, 0, 0}, Quaternion(), &holder.transform(), &other);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->kind, 2);
  EXPECT_EQ(Entry().instances[1].Get(), b);

  Grunt* c = Grunts::Spawn(kGrunt, {3, 0, 0}, Quaternion(), &holder.transform(), &poolTpl);
  EXPECT_EQ(c, original[2].Get()) << "the pool's own template swaps nothing";

  world.Step(0.02f);
  EXPECT_FALSE(original[0]);
  EXPECT_FALSE(original[1]);
  EXPECT_EQ(Entry().instances.size(), 3u);
  // Each swap replaces one instance with one, so the pool still holds three and all are taken. A
  // replacement template does not get round an exhausted pool.
  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion(), nullptr, &other), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, kExhausted));
}

TEST_F(PoolTest, AReplacementTemplateWithoutTKeepsThePooledInstance) {
  Grunts::CreatePool(&Template("pooled", 1), kGrunt, 1, true);
  const Ref<Grunt> pooled = Entry().instances[0];
  // The unusable replacement is reported as an error, but the call still succeeds with the
  // instance that was already in the slot.
  Grunt* g = Grunts::Spawn(kGrunt, {}, Quaternion(), nullptr, &world.CreateGameObject("bare"));
  EXPECT_EQ(g, pooled.Get());
  EXPECT_TRUE(g->gameObject().activeSelf());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool template for CoreTestGrunt is missing or has no CoreTestGrunt component."));
}

TEST_F(PoolTest, PoolsOutliveASceneLoadWhileTheirObjectsDie) {
  world.RegisterScene("Next", [](Holdout::World&, std::string&) { return true; });
  GameObject& kept = Template("kept");
  // Only the template is carried over the scene load. The pool's copies are not, so afterwards the
  // entry has a valid template and two dead handles.
  world.DontDestroyOnLoad(kept);
  Grunts::CreatePool(&kept, kGrunt, 2, true);
  const std::vector<Ref<Grunt>> before = Entry().instances;
  std::string error;
  ASSERT_TRUE(world.LoadSceneNow("Next", error)) << error;

  for (const auto& r : before) EXPECT_FALSE(r);
  EXPECT_EQ(Grunts::GetPoolSize(kGrunt), 2);
  EXPECT_EQ(Grunts::GetPoolPrefab(kGrunt), &kept);
  // Its instances are gone and the pool does not grow: nothing to hand out.
  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, kExhausted));
  // Passing the same template again is enough to rebuild the pool, since replacement does not skip
  // a template that is already in use.
  Grunts::ReplacePrefab(kGrunt, &kept);
  ASSERT_EQ(Entry().instances.size(), 2u);
  EXPECT_NE(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);

  // What a level start does: forget, then create again.
  Grunts::ClearAllPools();
  // Works only because the pools were forgotten first; with the old entry in place this call would
  // be refused as a duplicate.
  Grunts::CreatePool(&kept, kGrunt, 2, true);
  EXPECT_NE(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
}

TEST_F(PoolTest, LazySeedingFromADeadTemplateReportsIt) {
  world.RegisterScene("Next", [](Holdout::World&, std::string&) { return true; });
  Grunts::CreatePool(&Template("grunt"), kGrunt, 2, false);
  std::string error;
  ASSERT_TRUE(world.LoadSceneNow("Next", error)) << error;
  // The template died with the old scene before any copy was made. Seeding fails with the error,
  // the list stays empty, and the same call goes on to log the exhausted warning, so one Spawn
  // leaves two messages.
  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool template for CoreTestGrunt is missing or has no CoreTestGrunt component."));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, kExhausted));
}

TEST(PoolWorlds, TeardownForgetsEveryPoolOfTheDeadWorld) {
  {
    // The inner scope ends this world's life in the middle of the test, so the static state can be
    // inspected afterwards.
    Holdout::World world;
    GameObject& tpl = world.CreateGameObject("grunt");
    tpl.AddComponent<Grunt>();
    Grunts::CreatePool(&tpl, kGrunt, 3, true);
    Grunts::Spawn(kGrunt, {}, Quaternion());
    ASSERT_EQ(Grunts::Pools().size(), 1u);
  }
  EXPECT_TRUE(Grunts::Pools().empty());
  EXPECT_FALSE(Grunts::dedfaultParent.IsSet());

  Holdout::LogCapture log;
  Holdout::World world;
  EXPECT_EQ(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
  EXPECT_TRUE(log.Contains(Holdout::LogLevel::Error, "Pool not created. Call CreatePool first."));
  GameObject& tpl = world.CreateGameObject("grunt");
  tpl.AddComponent<Grunt>();
  // Reuses the same key in a new world. A leftover entry from the dead world would make this a
  // refused duplicate, and Spawn would have no live instance to return.
  Grunts::CreatePool(&tpl, kGrunt, 1, false);
  EXPECT_NE(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
}

TEST(PoolWorlds, TeardownKeepsThePoolsOfALivingWorld) {
  Holdout::World living;
  GameObject& tpl = living.CreateGameObject("grunt");
  tpl.SetActive(false);
  tpl.AddComponent<Grunt>();
  Grunts::CreatePool(&tpl, kGrunt, 2, true);
  {
    Holdout::World other;
    GameObject& bruteTpl = other.CreateGameObject("brute");
    bruteTpl.AddComponent<Grunt>();
    bruteTpl.AddComponent<Brute>();
    // Both worlds add to the same static list, and this later call moves dedfaultParent to an
    // object in the inner world. Teardown must then remove this entry alone and reset the parent.
    Grunts::CreatePool(&bruteTpl, "CoreTestBrute", 2, true);
    ASSERT_EQ(Grunts::Pools().size(), 2u);
  }
  ASSERT_EQ(Grunts::Pools().size(), 1u);
  EXPECT_EQ(Grunts::GetPoolPrefab(kGrunt), &tpl);
  EXPECT_FALSE(Grunts::dedfaultParent.IsSet()) << "the last parent was made in the dead world";
  // The surviving pool was seeded while its world's parent object was current, so spawning from it
  // does not depend on dedfaultParent being set.
  EXPECT_NE(Grunts::Spawn(kGrunt, {}, Quaternion()), nullptr);
  Grunts::ClearAllPools();
}

}  // namespace
}  // namespace Kestrivane
