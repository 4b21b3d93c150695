// The splash scene carries the same start-up ad objects that BuildAdObjects
// makes in code, in the same states, and keeps the process-wide ones across
// the load of the next scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ads/ad_objects.h"
#include "ads/ad_settings.h"
#include "ads/ads_manager.h"
#include "ads/home_screen.h"
#include "ads/remote_config_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Kestrivane {
namespace {

struct Shape {
  std::string parent;
  bool active = false;
  std::vector<std::string> components;
  bool operator==(const Shape&) const = default;
};

// Describe records only these names, so an ad object added to the scene and to BuildAdObjects is
// compared only once it is listed here too. The array's length, 11, is also the number of objects
// the first test expects to find in the scene.
const char* const kAdObjects[] = {"AppLovinAndAdmobManager", "NoInternet",      "Internet_Panel", "Panel",
                                  "RewardHandler",           "AdsManager",      "GoogleAds",      "UnityAds",
                                  "ApplovinManager",         "AppOpenAdManager", "RemoteConfigManager"};

bool IsAdObject(const std::string& name) {
  return std::find(std::begin(kAdObjects), std::end(kAdObjects), name) != std::end(kAdObjects);
}

// Walks depth first and goes below unlisted objects too, so an ad object is found at whatever
// depth it hangs. Entries are keyed by name: a second object of the same name would overwrite the
// parent and active flag and append its components to the first one's list, which then no longer
// matches a single object.
void Describe(Holdout::GameObject& o, std::map<std::string, Shape>& out) {
  if (IsAdObject(o.name())) {
    Shape& s = out[o.name()];
    const Holdout::Transform* parent = o.transform().parent();
    // A root object has no parent transform to take a name from.
    s.parent = parent ? parent->gameObject().name() : "";
    s.active = o.activeSelf();
    // Class names are kept in component order, and the vectors are later compared element by
    // element, so a different order counts as a difference. Transform is left out because the walk
    // itself relies on each object having one.
    for (const auto& c : o.components())
      if (c->GetClassInfo().name != "Transform") s.components.push_back(c->GetClassInfo().name);
  }
  for (Holdout::Transform* child : o.transform().children()) Describe(child->gameObject(), out);
}

std::map<std::string, Shape> AdObjectsOf(Holdout::World& world) {
  std::map<std::string, Shape> out;
  for (Holdout::GameObject* root : world.RootObjects()) Describe(*root, out);
  return out;
}

class SplashAdObjectsTest : public testing::Test {
 protected:
  // The data root lives outside the fixture, so the old value is saved before it is changed and
  // TearDown puts it back for later tests. It must be set before RegisterSceneFolder, which is
  // given a path built from it, and the test bodies resolve ads/settings.json through it as well.
  // A failed ASSERT here keeps the test body from running, but TearDown still runs.
  void SetUp() override {
    previousRoot_ = Holdout::DataRoot();
    Holdout::SetDataRoot(std::string(HOLDOUT_SOURCE_DIR) + "/data");
    std::string error;
    Holdout::RegisterSceneFolder(world_, Holdout::DataRoot() + "/scenes", error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(world_.LoadSceneNow("Splash", error)) << error;
  }
  void TearDown() override { Holdout::SetDataRoot(previousRoot_); }

  Holdout::World world_;
  std::string previousRoot_;
};

TEST_F(SplashAdObjectsTest, TheSceneHoldsTheSameObjectsInTheSameStatesAsTheCodeBuilt) {
  auto settings = std::make_shared<AdSettings>();
  std::string error;
  ASSERT_TRUE(LoadAdSettings(Holdout::ResolveDataPath("ads/settings.json"), *settings, error)) << error;
  // The objects built in code go into a world of their own, so the two sets cannot mix under the
  // same names. Neither world is stepped, so the states compared are those right after loading and
  // building.
  Holdout::World built;
  BuildAdObjects(built, settings);

  const std::map<std::string, Shape> fromScene = AdObjectsOf(world_);
  const std::map<std::string, Shape> fromCode = AdObjectsOf(built);
  EXPECT_EQ(fromScene.size(), std::size(kAdObjects));
  for (const char* name : kAdObjects) {
    // These must be fatal, since at() below throws for a missing name.
    ASSERT_TRUE(fromScene.count(name)) << name;
    ASSERT_TRUE(fromCode.count(name)) << name;
    EXPECT_EQ(fromScene.at(name).parent, fromCode.at(name).parent) << name;
    EXPECT_EQ(fromScene.at(name).active, fromCode.at(name).active) << name;
    EXPECT_EQ(fromScene.at(name).components, fromCode.at(name).components) << name;
  }
}

TEST_F(SplashAdObjectsTest, TheFacadeAndTheAdapterShareTheShippedSettingsAndTheManagerIsWired) {
  AdSettings shipped;
  std::string error;
  ASSERT_TRUE(LoadAdSettings(Holdout::ResolveDataPath("ads/settings.json"), shipped, error)) << error;
  // The object holding AdsManager waits inactive for the configuration, so the search must not be
  // limited to active objects.
  const auto facades = world_.FindObjectsOfType<AdsManager>(true);
  const auto adapters = world_.FindObjectsOfType<HomeScreen>(true);
  const auto managers = world_.FindObjectsOfType<RemoteConfigManager>(true);
  ASSERT_EQ(facades.size(), 1u);
  ASSERT_EQ(adapters.size(), 1u);
  ASSERT_EQ(managers.size(), 1u);
  ASSERT_TRUE(facades[0]->settings);
  ASSERT_TRUE(adapters[0]->settings);
  // The keys are compared by value with a copy loaded separately from the settings file, which
  // shows that the scene's components received the file's content.
  EXPECT_EQ(adapters[0]->settings->appLovinSdkKey, shipped.appLovinSdkKey);
  EXPECT_EQ(facades[0]->settings->appLovinSdkKey, shipped.appLovinSdkKey);
  EXPECT_EQ(facades[0]->settings->unityGameId, shipped.unityGameId);
  EXPECT_TRUE(ValidateAdSettings(*facades[0]->settings, "splash", error)) << error;
  EXPECT_EQ(facades[0]->UnityBannerID, "Banner_Android");
  EXPECT_EQ(facades[0]->UnityInterstitialID, "Interstitial_Android");
  EXPECT_EQ(facades[0]->UnityRewardedID, "Rewarded_Android");

  const RemoteConfigManager& rc = *managers[0];
  // These compare addresses: the references stored in the scene must resolve to the very instances
  // found above. ads_manager and ads_managerApplovin refer to components, while adsManager and
  // ApplovinManager refer to the game objects that carry them.
  EXPECT_EQ(rc.ads_manager.Get(), facades[0]);
  EXPECT_EQ(rc.ads_managerApplovin.Get(), adapters[0]);
  EXPECT_EQ(rc.adsManager.Get(), &facades[0]->gameObject());
  EXPECT_EQ(rc.ApplovinManager.Get(), &adapters[0]->gameObject());
  ASSERT_TRUE(rc.appOpen.Get());
  EXPECT_EQ(rc.appOpen->name(), "AppOpenAdManager");
}

TEST_F(SplashAdObjectsTest, TheProcessWideObjectsOutliveTheSplashEvenBeforeTheConfigurationArrives) {
  // A stand-in for the next scene, loaded before any configuration came.
  world_.RegisterScene("Elsewhere", [](Holdout::World& w, std::string&) {
    w.CreateGameObject("Somewhere");
    return true;
  });
  std::string error;
  // No frame is stepped between the splash load and this one, so whatever keeps the objects alive
  // must already be in force when the splash has finished loading.
  ASSERT_TRUE(world_.LoadSceneNow("Elsewhere", error)) << error;
  const std::map<std::string, Shape> left = AdObjectsOf(world_);
  // These ten are the names in kAdObjects without RewardHandler, which is expected to go with the
  // splash.
  for (const char* name : {"AppLovinAndAdmobManager", "NoInternet", "Internet_Panel", "Panel", "AdsManager", "GoogleAds",
                           "UnityAds", "ApplovinManager", "AppOpenAdManager", "RemoteConfigManager"})
    EXPECT_TRUE(left.count(name)) << name << " was lost with the splash";
  EXPECT_FALSE(left.count("RewardHandler")) << "the reward hub object belongs to its scene";
  EXPECT_FALSE(left.at("AdsManager").active) << "still waiting for the configuration";
}

}  // namespace
}  // namespace Kestrivane
