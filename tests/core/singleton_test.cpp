/*
 * Exercises singletons that live as components in a world: an instance is either registered by
 * being constructed somewhere or built on demand on a shared holder object. Service is the
 * singleton under test, and LateCaller asks for it from OnDestroy while its world is being torn
 * down. SingletonManager keeps the current world as process-wide state, so tests affect each other
 * unless each world dies with its test. The fixture makes a fresh world current before each of its
 * tests; the SingletonWorlds tests do without it because they decide for themselves when a world
 * begins and ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "core/singleton_controller.h"
#include "engine/app/log.h"
#include "engine/scene/scene_file.h"

namespace Kestrivane {
namespace {

class Service : public Singleton<Service> {
  HOLDOUT_CLASS(Service, Singleton<Service>)
};
// The scene file test names this string as a component type, so the two must stay equal.
HOLDOUT_REGISTER_CLASS(Service, "CoreTestService", nullptr)

// Asks for the service while its own object is being destroyed.
class LateCaller : public Holdout::Behaviour {
  HOLDOUT_CLASS(LateCaller, Holdout::Behaviour)
 public:
  void OnDestroy() override {
    // The targets are assigned after AddComponent returns, so a caller destroyed before that has
    // nowhere to write.
    if (!seen) return;
    *seen = Service::Instance();
    *holder = SingletonManager::gameobject();
  }
  // Both targets are locals of the test, declared outside the world's scope so that they can still
  // be read after it is gone.
  Service** seen = nullptr;
  Holdout::GameObject** holder = nullptr;
};
HOLDOUT_REGISTER_CLASS(LateCaller, "CoreTestLateCaller", nullptr)

std::vector<Holdout::GameObject*> Named(const Holdout::World& world, const std::string& name) {
  // Searches root objects alone, so a holder parented under another object would not be counted.
  std::vector<Holdout::GameObject*> out;
  for (Holdout::GameObject* go : world.RootObjects())
    if (go->name() == name) out.push_back(go);
  return out;
}

class SingletonTest : public testing::Test {
 protected:
  // Without a current world Instance() returns null, so this has to come before any request.
  void SetUp() override { SingletonManager::SetWorld(world); }
  Holdout::World world;
};

TEST_F(SingletonTest, InstanceCreatesTheHolderOnceAndKeepsTheComponent) {
  Service* first = Service::Instance();
  ASSERT_NE(first, nullptr);
  Service* second = Service::Instance();
  EXPECT_EQ(first, second);

  const auto holders = Named(world, "-SingletonManager");
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(&first->gameObject(), holders[0]);
  EXPECT_EQ(SingletonManager::gameobject(), holders[0]);
  EXPECT_EQ(holders[0]->components().size(), 2u) << "the transform and the service, nothing else";

  // Another class made on demand shares the holder.
  Singleton_Controller* controller = Singleton_Controller::Instance();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(&controller->gameObject(), holders[0]);
  EXPECT_EQ(Named(world, "-SingletonManager").size(), 1u);
}

TEST_F(SingletonTest, HolderAndItsSingletonsSurviveASceneLoad) {
  // The scene builder creates nothing, so a holder found after the load must have been carried
  // over from before it.
  world.RegisterScene("Next", [](Holdout::World&, std::string&) { return true; });
  Service* service = Service::Instance();
  std::string error;
  ASSERT_TRUE(world.LoadSceneNow("Next", error)) << error;
  EXPECT_EQ(Service::Instance(), service);
  EXPECT_EQ(Named(world, "-SingletonManager").size(), 1u);
}

TEST_F(SingletonTest, TheLastInstanceConstructedWins) {
  // No holder exists at this point, so constructing the component is what registers it.
  Service& a = world.CreateGameObject("a").AddComponent<Service>();
  EXPECT_EQ(Service::Instance(), &a);
  Service& b = world.CreateGameObject("b").AddComponent<Service>();
  EXPECT_EQ(Service::Instance(), &b);
  EXPECT_TRUE(Named(world, "-SingletonManager").empty()) << "a registered instance needs no holder";

  // A scene copy registers too.
  Holdout::GameObject& copy = world.Instantiate(a.gameObject());
  EXPECT_EQ(Service::Instance(), copy.GetComponent<Service>());
}

TEST_F(SingletonTest, AnInactiveCopyRegistersAtOnce) {
  world.CreateGameObject("active").AddComponent<Service>();
  Holdout::GameObject& dormant = world.CreateGameObject("dormant");
  // Deactivated before the component is added, so registration cannot be relying on the component
  // waking up.
  dormant.SetActive(false);
  Service& late = dormant.AddComponent<Service>();
  EXPECT_EQ(Service::Instance(), &late);
  EXPECT_TRUE(Named(world, "-SingletonManager").empty());
}

TEST_F(SingletonTest, ASceneFileCopyRegistersBeforeItWakes) {
  world.CreateGameObject("old").AddComponent<Service>();
  std::string error;
  // The component type in this JSON is the name Service was registered under above. One object
  // with one component is described.
  auto scene = Holdout::SceneFile::FromJson(
      {{"format", "holdout.scene/1"},
       {"name", "WithService"},
       {"objects", {{{"id", "s"}, {"name", "fromScene"}, {"components", {{{"type", "CoreTestService"}}}}}}}},
      "service.scene.json", error);
  ASSERT_TRUE(scene) << error;
  std::vector<Holdout::GameObject*> roots;
  {
    // Objects built in this block stay dormant until it closes, so the registration has to be
    // checked inside it.
    Holdout::World::Dormant dormant(world);
    ASSERT_TRUE(scene->Build(world, error, &roots)) << error;
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(Service::Instance(), roots[0]->GetComponent<Service>()) << "registered while still dormant";
  }
}

TEST_F(SingletonTest, ADestroyedRegistrationIsReplacedByAFreshInstance) {
  Holdout::GameObject& scene = world.CreateGameObject("scene");
  // A Ref turns false once its target is destroyed, where a raw pointer would be left dangling and
  // could not be tested.
  const Holdout::Ref<Service> original = &scene.AddComponent<Service>();
  world.Destroy(&scene);
  // Destroy alone is not enough for the check below; the step lets the destruction take place.
  world.Step(0.02f);
  ASSERT_FALSE(original);

  Service* fresh = Service::Instance();
  ASSERT_NE(fresh, nullptr);
  // The first instance sat on "scene", so this name proves that a new one was built on the holder.
  EXPECT_EQ(fresh->gameObject().name(), "-SingletonManager");
  EXPECT_EQ(Service::Instance(), fresh);
}

TEST_F(SingletonTest, InstantiateForcesTheInstanceIntoExistence) {
  // Instance() is not called in this test, so the holder can come from this call alone.
  Service::Instantiate();
  EXPECT_EQ(Named(world, "-SingletonManager").size(), 1u);
  EXPECT_NE(Named(world, "-SingletonManager")[0]->GetComponent<Service>(), nullptr);
}

// Runs up to its first co_await as soon as it is started. The coroutine keeps the raw log pointer
// across frames, so the vector must outlive the stepping.
Holdout::Routine Steps(std::vector<std::string>* log) {
  log->push_back("routine begins");
  co_await Holdout::WaitForSeconds{0.1f};
  log->push_back("routine waited");
  co_await Holdout::NextFrame{};
  log->push_back("routine ends");
}

TEST_F(SingletonTest, ExecuteAfterCoroutineRunsTheActionOnceAfterTheRoutineEnds) {
  Service* service = Service::Instance();
  std::vector<std::string> log;
  service->ExecuteAfterCoroutine(Steps(&log), [&log] { log.push_back("action"); });
  EXPECT_EQ(log, (std::vector<std::string>{"routine begins"}));
  // Twenty frames are about 0.33 s. The 0.1 s wait and the extra frame end well before that, and
  // the remaining frames would expose an action that ran twice.
  for (int frame = 0; frame < 20; ++frame) world.Step(1.0f / 60.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"routine begins", "routine waited", "routine ends", "action"}));
}

TEST_F(SingletonTest, ExecuteAfterCoroutineStopsWithItsComponent) {
  Service* service = Service::Instance();
  std::vector<std::string> log;
  service->ExecuteAfterCoroutine(Steps(&log), [&log] { log.push_back("action"); });
  // Disabled before any step, when just the first entry is logged. The same twenty frames would
  // otherwise be enough to reach the action.
  service->SetEnabled(false);
  for (int frame = 0; frame < 20; ++frame) world.Step(1.0f / 60.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"routine begins"}));
}

TEST(SingletonWorlds, NoWorldMeansNoInstance) {
  // Every world of earlier tests is gone, so nothing is current.
  EXPECT_EQ(SingletonManager::world(), nullptr);
  // Asking without a world gives null; it does not create a world or a holder.
  EXPECT_EQ(Service::Instance(), nullptr);
  EXPECT_EQ(SingletonManager::gameobject(), nullptr);
}

TEST(SingletonWorlds, TeardownLeavesNothingPointingIntoTheDeadWorld) {
  {
    auto first = std::make_unique<Holdout::World>();
    first->CreateGameObject("a").AddComponent<Service>();
    ASSERT_EQ(SingletonManager::world(), first.get()) << "registration makes its world current";
    // The service sits on "a", so no holder exists until this call makes one. That leaves both a
    // registration and a holder that could go stale when the world dies.
    ASSERT_NE(SingletonManager::gameobject(), nullptr);
  }
  EXPECT_EQ(SingletonManager::world(), nullptr);

  Holdout::World second;
  SingletonManager::SetWorld(second);
  Service* service = Service::Instance();
  ASSERT_NE(service, nullptr);
  // A pointer left over from the first world would also be non-null, so the owning world is
  // compared as well.
  EXPECT_EQ(&service->world(), &second);
  EXPECT_EQ(Named(second, "-SingletonManager").size(), 1u);
}

TEST(SingletonWorlds, DuringTeardownALiveInstanceIsReachedAndNothingIsBuilt) {
  Service* seen = nullptr;
  Holdout::GameObject* holder = nullptr;
  {
    Holdout::World world;
    LateCaller& caller = world.CreateGameObject("caller").AddComponent<LateCaller>();
    caller.seen = &seen;
    caller.holder = &holder;
    // The caller goes first (creation order); the service still lives then.
    world.CreateGameObject("service").AddComponent<Service>();
  }
  EXPECT_NE(seen, nullptr) << "the still-living service is handed out";
  EXPECT_EQ(holder, nullptr) << "no holder is made in a dying world";

  // A marker that is not null and is not dereferenced. Finding null afterwards proves that
  // OnDestroy ran and wrote its answer.
  seen = reinterpret_cast<Service*>(1);
  holder = reinterpret_cast<Holdout::GameObject*>(1);
  {
    Holdout::World world;
    // No service is added here to make the world current by registering, so it has to be set by
    // hand.
    SingletonManager::SetWorld(world);
    LateCaller& caller = world.CreateGameObject("caller").AddComponent<LateCaller>();
    caller.seen = &seen;
    caller.holder = &holder;
  }
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(SingletonManager::world(), nullptr);
}

}  // namespace
}  // namespace Kestrivane
