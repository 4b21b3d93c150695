#pragma once
// Where every rewarded format ends: the reward hub tells the game's
// subscribers that a reward was earned. The subscriber list belongs to the
// world (a handler tied to a destroyed component is dropped), so handlers
// never outlive what they point into.
#include <functional>

#include "engine/scene/component.h"
#include "engine/scene/world.h"
#include "engine/services/service_event.h"

namespace Kestrivane {

// The game's reward kinds; nothing in the ad code branches on them.
enum class RewardType { AutoGun = 0, TwoXCoin = 1, LowHealth = 2, LowAmmo = 3 };

using RewardedCompleteCheck = std::function<void()>;

class RewardHandler : public Holdout::Behaviour {
  HOLDOUT_CLASS(RewardHandler, Holdout::Behaviour)
 public:
  bool isRewardAvailableCheck = false;

  static RewardHandler* instance(const Holdout::World& world);

  // The world's reward subscribers. Subscribe with an owner so a destroyed
  // subscriber is never called.
  static Holdout::Services::Event<>& OnRewardComplete(Holdout::World& world);
  // Runs every subscriber, in subscription order; with none, nothing happens.
  static void GiveReward(Holdout::World& world);

  void Awake() override;
};

// The example subscriber.
class RewadTest : public Holdout::Behaviour {
  HOLDOUT_CLASS(RewadTest, Holdout::Behaviour)
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void GiveRewardHandler();

 private:
  int subscription_ = 0;
};

}  // namespace Kestrivane
