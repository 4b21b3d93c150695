/*
 * Checks what follows the player's death: the effect starts at once, and after a delay the
 * level-failed screen replaces the play screen. The fixture builds a UI manager with both panels,
 * a player that carries the health and reset components, and an ad router that counts requests.
 * Tests deal damage, step the world and look at the panels, the effect and the count.
 */
#include <gtest/gtest.h>

#include "core/ad_hooks.h"
#include "core/singleton_manager.h"
#include "engine/app/log.h"
#include "engine/effects/particle_system.h"
#include "engine/scene/world.h"
#include "gameplay/reset_on_death.h"
#include "toolkit/character_health.h"
#include "ui/generic_ui_manager.h"

namespace Kestrivane {

// An ad router that shows nothing and counts interstitial requests. It is a Behaviour so that it
// can be added to an object in the test world.
class CountingAdRouter : public Holdout::Behaviour, public IUiAdRouter {
  HOLDOUT_CLASS(CountingAdRouter, Holdout::Behaviour)
 public:
  void ShowBanner() override {}
  void ShowPlayInterstitial() override { ++interstitials; }
  int interstitials = 0;
};
HOLDOUT_REGISTER_CLASS(CountingAdRouter, "Test.CountingAdRouter", nullptr)

namespace {

// An eighth of a second is exact in binary, so the sums of frame times in these tests carry no
// rounding error.
constexpr float kFrame = 0.125f;

class ResetOnDeathTest : public testing::Test {
 protected:
  ResetOnDeathTest() {
    SingletonManager::SetWorld(world);
    auto& routerObject = world.CreateGameObject("router");
    router = &routerObject.AddComponent<CountingAdRouter>();
    world.System<UiAdHooks>().SetRouter(router);

    ui = &world.CreateGameObject("ui").AddComponent<GenericUiManager>();
    playPanel = &world.CreateGameObject("play");
    failedPanel = &world.CreateGameObject("failed");
    ui->AddPanelOnRuntime(AllScreenSpaceUiState::PlayScreen, *playPanel);
    ui->AddPanelOnRuntime(AllScreenSpaceUiState::LevelFailed, *failedPanel);
    ui->SetActiveScreenSpace(AllScreenSpaceUiState::PlayScreen, true, false, false, false);

    Holdout::GameObject& player = world.CreateGameObject("player");
    health = &player.AddComponent<Flintmarch::CharacterHealth>();
    reset = &player.AddComponent<ResetOnDeath>();
    Holdout::GameObject& fx = world.CreateGameObject("deathFx");
    fx.transform().SetParent(&player.transform());
    particle = &fx.AddComponent<Holdout::ParticleSystem>();
    particle->playOnAwake = false;
    // The effect was added to an active object and may have started before playOnAwake was
    // cleared. Stopping it makes a later isPlaying speak for the death alone.
    particle->Stop();
    reset->deathParticle = particle;
  }
  void Seconds(float s) {
    // Rounds up to whole frames: 2.875 s is 23 steps, and a time of zero takes none.
    for (float t = 0; t < s; t += kFrame) world.Step(kFrame);
  }

  Holdout::World world;
  CountingAdRouter* router = nullptr;
  GenericUiManager* ui = nullptr;
  Holdout::GameObject* playPanel = nullptr;
  Holdout::GameObject* failedPanel = nullptr;
  Flintmarch::CharacterHealth* health = nullptr;
  ResetOnDeath* reset = nullptr;
  Holdout::ParticleSystem* particle = nullptr;
};

TEST_F(ResetOnDeathTest, DeathPlaysTheEffectAndShowsLevelFailedAloneAfterTheDelay) {
  world.Step(kFrame);
  health->Deal(100.0f);
  EXPECT_TRUE(particle->isPlaying());
  // After 23 frames the screen must still be hidden; the two further frames below reach 3.125 s,
  // by which time it must be up.
  Seconds(2.875f);
  EXPECT_FALSE(failedPanel->activeSelf()) << "not before Delay seconds";
  EXPECT_TRUE(playPanel->activeSelf());
  Seconds(0.25f);
  EXPECT_TRUE(failedPanel->activeSelf());
  EXPECT_FALSE(playPanel->activeSelf()) << "the level-failed screen is shown alone";
  // Counted since the fixture was built, so the two screen changes together made a single request.
  EXPECT_EQ(router->interstitials, 1);
  EXPECT_TRUE(world.activeSceneName().empty()) << "no scene change";
}

TEST_F(ResetOnDeathTest, NegativeDelayShowsTheScreenOnTheNextFrame) {
  // A negative delay behaves like none: one frame is enough, with no error or endless wait.
  reset->Delay = -5.0f;
  health->Deal(100.0f);
  world.Step(kFrame);
  EXPECT_TRUE(failedPanel->activeSelf());
}

TEST_F(ResetOnDeathTest, WithoutAUiManagerItWarnsAndNothingElseHappens) {
  // Destroyed at once, so the manager is already gone when the player dies. The ui pointer must
  // not be used after this.
  world.DestroyImmediate(&ui->gameObject());
  Holdout::LogCapture log;
  reset->Delay = 0.0f;
  health->Deal(100.0f);
  world.Step(kFrame);
  EXPECT_TRUE(log.Contains(Holdout::LogLevel::Warning, "ResetOnDeath: no UI manager to show the level-failed screen"));
  // The router is still installed, so a count of zero shows that the ad request was dropped along
  // with the screen.
  EXPECT_EQ(router->interstitials, 0);
}

}  // namespace
}  // namespace Kestrivane
