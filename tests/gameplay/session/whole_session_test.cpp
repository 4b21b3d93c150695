// A whole session on the shipped files: the splash, the main menu, the Play
// button and the loading bar, then the level, played by the autopilot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "core/generic_pool_manager.h"
#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "gameplay/autopilot.h"
#include "gameplay/enemy_controller.h"
#include "gameplay/enemy_health_custom.h"
#include "gameplay/object_spawner.h"
#include "gameplay/overlap_sphere_finder.h"
#include "gameplay/progress_bar.h"
#include "gameplay/spinning_go_handle.h"
#include "toolkit/character_health.h"

namespace Kestrivane {
namespace {

// Fixed step of game time; the runs do not depend on the real clock.
constexpr float kFrame = 1.0f / 60.0f;

// Loads the real scene files into a world and lets one autopilot play them. Each test supplies its
// own world and seed, so that runs do not affect each other.
class WholeSession : public testing::Test {
 protected:
  void SetUp() override {
    // The data root is global, so the old value is kept for TearDown to put back; otherwise later
    // tests in the same program would inherit this one.
    previousRoot = Holdout::DataRoot();
    Holdout::SetDataRoot(std::string(HOLDOUT_SOURCE_DIR) + "/data");
  }
  void TearDown() override { Holdout::SetDataRoot(previousRoot); }

  // The autopilot on its own persistent object, then the splash.
  Autopilot& Start(Holdout::World& world, std::uint64_t seed) {
    // Seeded before any scene is loaded, so that draws made while loading also follow the seed.
    world.random().InitState(seed);
    std::string error;
    Holdout::RegisterSceneFolder(world, Holdout::DataRoot() + "/scenes", error);
    EXPECT_TRUE(error.empty()) << error;
    Holdout::GameObject& seat = world.CreateGameObject("Autopilot");
    // This must come before the first load: the pilot has to outlive every scene change from the
    // splash to the level.
    world.DontDestroyOnLoad(seat);
    Autopilot& pilot = seat.AddComponent<Autopilot>();
    EXPECT_TRUE(world.LoadSceneNow("Splash", error)) << error;
    return pilot;
  }
  // Steps until `done` or `seconds` of game time have passed; true when done.
  template <class Done>
  static bool StepUntil(Holdout::World& world, float seconds, Done done) {
    // The time limit becomes a whole number of frames, about 24,000 for 400 seconds. The condition
    // is asked after each step, so at least one frame runs even if it already holds.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      world.Step(kFrame);
      if (done()) return true;
    }
    return false;
  }

  std::string previousRoot;
};

TEST_F(WholeSession, TheAutopilotReachesTheLevelKillsEnemiesCollectsDiamondsAndUpgrades) {
  Holdout::LogCapture log;
  Holdout::World world;
  Autopilot& pilot = Start(world, 11);

  ASSERT_TRUE(StepUntil(world, 400.0f, [&] { return world.activeSceneName() == "Gameplay"; }))
      << "splash, menu and loading bar lead into the level; now in " << world.activeSceneName();
  EXPECT_EQ(pilot.playPresses(), 1);
  const std::vector<std::string> expected = {"Splash", "MainMenu", "Gameplay"};
  // The whole history is compared, so a repeated or additional scene load fails as well as a
  // missing one.
  EXPECT_EQ(world.loadedScenes(), expected);

  // Deaths seen as they happen: a pooled enemy whose health says dead.
  std::map<const EnemyHealthCustom*, bool> wasDead;
  int kills = 0;
  // The result is ignored: the condition is used to look at every pooled enemy after each frame,
  // and it stops the loop early only if the autopilot's run ends.
  StepUntil(world, 90.0f, [&] {
    for (const auto& entry : GenericPoolManager<EnemyController>::Pools())
      for (const auto& e : entry.instances) {
        const auto* h = e ? e->GetComponent<EnemyHealthCustom>() : nullptr;
        if (!h) continue;
        // An inactive enemy counts as not dead, so going back to the pool clears its entry and its
        // next death is counted again.
        const bool dead = e->gameObject().activeSelf() && h->isDead;
        // Counts only the change from alive to dead, so a body that lies there for thirty frames
        // is one kill. An enemy seen for the first time gets a false entry from the map.
        if (dead && !wasDead[h]) ++kills;
        wasDead[h] = dead;
      }
    return pilot.finished();
  });
  EXPECT_FALSE(pilot.finished()) << "a minute and a half against ten enemies is survivable";
  EXPECT_GE(kills, 20);
  EXPECT_GT(log.CountOf("Attackinggggggggggggggggg"), 0u) << "the soldier's bullets hit";
  // The bar logs this line once per pickup, so the count stands for diamonds collected.
  const std::size_t collected = log.CountOf("Filling UPP");
  EXPECT_GE(collected, 20u) << "the autopilot walked over diamonds";
  // Every ten pickups open the upgrade panel, and each visit strengthens a power-up.
  Holdout::GameObject* player = world.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  const int daggers = player->GetComponent<OverlapSphereFinder>()->currentUpgradeLevel;
  const int blades = player->GetComponent<SpinningGOHandle>()->currentUpgradeLevel;
  // Each click must raise exactly one of the two levels, so their sum equals the clicks.
  EXPECT_EQ(daggers + blades, pilot.upgradeClicks());
  // One visit may still be open when time runs out. With 47 pickups the bar has filled four times,
  // and three clicks are enough.
  EXPECT_GE(pilot.upgradeClicks(), static_cast<int>(collected / 10) - 1);
  EXPECT_GE(daggers, 1);
  EXPECT_GE(blades, 1) << "the power-up further behind gets the upgrade";
  // Upgrading the weaker one keeps the levels within one of each other: five clicks give 3 and 2.
  EXPECT_LE(std::abs(daggers - blades), 1);
  EXPECT_EQ(log.CountLevel(Holdout::LogLevel::Error), 0u);
}

TEST_F(WholeSession, WhenTheSoldierFallsTheLevelFailedScreenEndsTheAutopilotsRun) {
  Holdout::World world;
  Autopilot& pilot = Start(world, 3);
  ASSERT_TRUE(StepUntil(world, 400.0f, [&] { return world.activeSceneName() == "Gameplay"; }));
  // The condition is never true, so this just plays five seconds of the level.
  StepUntil(world, 5.0f, [] { return false; });
  EXPECT_EQ(pilot.phase(), Autopilot::Phase::Level);

  auto* health = world.FindWithTag("Player")->GetComponent<Flintmarch::CharacterHealth>();
  health->IsTakingDamage = true;
  // Dividing by the multiplier cancels it, so the hit comes to 1000 whatever the scene sets.
  health->Deal(1000.0f / health->DamageMultiplier);
  ASSERT_LE(health->Health, 0.0f);
  // Together with the next check this brackets the end of the run between 2.9 and about 3.4
  // seconds after the death.
  EXPECT_FALSE(StepUntil(world, 2.9f, [&] { return pilot.finished(); })) << "the screen waits for ResetOnDeath's delay";
  EXPECT_TRUE(StepUntil(world, 0.5f, [&] { return pilot.finished(); }));
  EXPECT_EQ(pilot.phase(), Autopilot::Phase::Failed);
  // From then on it lets go of every control.
  auto& input = world.System<Holdout::Input>();
  StepUntil(world, 1.0f, [] { return false; });
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 0.0f);
  EXPECT_EQ(world.activeSceneName(), "Gameplay") << "nobody presses Retry";
}

}  // namespace
}  // namespace Kestrivane
