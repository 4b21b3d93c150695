#pragma once
// What the game's ad code decided, beside what the networks were asked (the
// networks' own call log): fallbacks taken from one network to another and
// rewards handed to the game, per network and format. Run reports read it.
#include <array>
#include <cstdint>

#include "engine/scene/world.h"
#include "engine/services/ad_profile.h"

namespace Kestrivane {

class AdsStats final : public Holdout::WorldSystem {
 public:
  using AdNetwork = Holdout::Services::AdNetwork;
  using AdFormat = Holdout::Services::AdFormat;

  explicit AdsStats(Holdout::World&) {}

  // A request `from` could not serve went to another network instead.
  static void RecordFallback(Holdout::World& world, AdNetwork from, AdFormat format) {
    ++world.System<AdsStats>().fallbacks_[Index(from, format)];
  }
  // A reward earned on `network` reached the reward hub.
  static void RecordReward(Holdout::World& world, AdNetwork network, AdFormat format) {
    ++world.System<AdsStats>().rewards_[Index(network, format)];
  }

  std::uint64_t fallbacks(AdNetwork n, AdFormat f) const { return fallbacks_[Index(n, f)]; }
  std::uint64_t rewards(AdNetwork n, AdFormat f) const { return rewards_[Index(n, f)]; }

 private:
  static int Index(AdNetwork n, AdFormat f) {
    return static_cast<int>(n) * Holdout::Services::kAdFormatCount + static_cast<int>(f);
  }
  static constexpr int kSize = Holdout::Services::kAdNetworkCount * Holdout::Services::kAdFormatCount;
  std::array<std::uint64_t, kSize> fallbacks_{};
  std::array<std::uint64_t, kSize> rewards_{};
};

}  // namespace Kestrivane
