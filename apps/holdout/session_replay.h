#pragma once
// Records a survival session for the replay viewer by watching the world
// after every frame: the soldier, enemies, diamonds, daggers and the
// spinning blades in the level, the soldier's health and the upgrade bar, and
// on the timeline the UI states entered, the upgrades chosen and the ads
// shown per network.
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "engine/scene/object.h"
#include "engine/scene/world.h"
#include "engine/services/ad_profile.h"
#include "replay_recorder.h"

namespace HoldoutApp {

class SessionReplay {
 public:
  explicit SessionReplay(Holdout::World& world, std::string levelScene = "Gameplay", double samplesPerSecond = 10.0);

  // After every frame.
  void Sample();
  ReplayRecorder& recorder() { return recorder_; }

 private:
  void WatchUi();
  void WatchUpgrades();
  void WatchAds();
  void SampleLevel();

  Holdout::World& world_;
  std::string levelScene_;
  ReplayRecorder recorder_;
  bool levelAdded_ = false;
  std::string scene_;
  Holdout::ObjectRef ui_;
  Holdout::ObjectRef bar_;
  std::set<std::uint64_t> dead_;  // enemies already marked dead, until reused
  bool soldierDead_ = false;
  std::uint32_t uiShown_ = 0;  // a bit per screen state whose panel shows
  int daggerLevel_ = -1, bladeLevel_ = -1;  // -1 until the soldier is seen
  std::array<std::uint64_t, Holdout::Services::kAdNetworkCount * Holdout::Services::kAdFormatCount> adsShown_{};
};

}  // namespace HoldoutApp
