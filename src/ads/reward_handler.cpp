/*
 * Carries the news of an earned reward from the ad code to the game through one event per world.
 * GiveReward raises the event that OnRewardComplete hands out, and neither needs a RewardHandler
 * in the scene. The component itself adds a flag and the claim to be the instance. RewadTest shows
 * the listening side, subscribing when enabled and unsubscribing when disabled.
 */
#include "ads/reward_handler.h"

#include "ads/ad_instances.h"
#include "engine/app/log.h"
#include "engine/scene/game_object.h"

namespace Kestrivane {
namespace {

// Holds the event apart from the RewardHandler component, so subscriptions survive when a handler
// is destroyed with its scene.
class RewardHub final : public Holdout::WorldSystem {
 public:
  explicit RewardHub(Holdout::World&) {}
  Holdout::Services::Event<> onRewardComplete;
};

}  // namespace

HOLDOUT_REGISTER_CLASS(RewardHandler, "RewardHandler",
                       [](auto& c) { c.Field("isRewardAvailableCheck", &RewardHandler::isRewardAvailableCheck); })

RewardHandler* RewardHandler::instance(const Holdout::World& world) { return AdInstances::Get<RewardHandler>(world); }

// Returned by reference so that Add and Remove act on the world's own list.
Holdout::Services::Event<>& RewardHandler::OnRewardComplete(Holdout::World& world) {
  return world.System<RewardHub>().onRewardComplete;
}

void RewardHandler::GiveReward(Holdout::World& world) {
  Holdout::Services::Event<>& event = OnRewardComplete(world);
  if (!event.Empty()) event.Invoke();
}

// Not kept across scene loads: each scene that needs one carries it.
void RewardHandler::Awake() {
  if (!AdInstances::Claim(*this)) world().Destroy(&gameObject());
}

HOLDOUT_REGISTER_CLASS(RewadTest, "RewadTest", [](auto& c) { c.Method("GiveRewardHandler", &RewadTest::GiveRewardHandler); })

void RewadTest::OnEnable() {
  subscription_ = RewardHandler::OnRewardComplete(world()).Add([this] { GiveRewardHandler(); }, this);
}

void RewadTest::OnDisable() {
  // Uses the handle kept by OnEnable, so just this subscription goes. Without it, every enable
  // would add another call per reward.
  RewardHandler::OnRewardComplete(world()).Remove(subscription_);
  subscription_ = 0;
}

void RewadTest::Start() {
  if (const RewardHandler* hub = RewardHandler::instance(world()))
    Holdout::Log::Info(hub->isRewardAvailableCheck ? "True" : "False");
}

void RewadTest::GiveRewardHandler() { Holdout::Log::Info("Ginving rewardsa ########################"); }

}  // namespace Kestrivane
