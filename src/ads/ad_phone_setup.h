#pragma once
// The simulated phone a run plays against: network profiles, one seed for
// every network's generator, reachability handed to the game's application,
// an optional offline spell and the remote configuration's source (a file or
// an http(s) URL). The game's play session and the headless ad session set
// it up the same way, before the start-up's ad objects wake.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/scene/world.h"

namespace Kestrivane {

struct AdPhoneSetup {
  std::string config;    // a remote-configuration file, or an http(s) URL
  std::string networks;  // network profiles (holdout.ad_networks/1); empty: the defaults
  std::optional<std::uint64_t> seed;
  std::optional<double> offlineFrom;  // [s] unscaled
  std::optional<double> offlineTo;    // [s] unscaled
};

// False with `error` when the profiles or the configuration file cannot be
// read (a URL is only fetched later); then nothing of the phone was changed.
bool SetUpAdPhone(Holdout::World& world, const AdPhoneSetup& setup, std::string& error);

}  // namespace Kestrivane
