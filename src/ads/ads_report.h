#pragma once
// What a run did with ads, per network and format: the networks' counters
// (requests, loads, shows and their failures), the fallbacks and rewards the
// game's ad code recorded, and the AdMob waterfall positions reached.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/services/ad_profile.h"

namespace Kestrivane {

struct AdsReportRow {
  Holdout::Services::AdNetwork network = Holdout::Services::AdNetwork::AdMob;
  Holdout::Services::AdFormat format = Holdout::Services::AdFormat::Banner;
  std::uint64_t requests = 0;      // loads asked for
  std::uint64_t loads = 0;         // loads that delivered an ad
  std::uint64_t loadFailures = 0;
  std::uint64_t shows = 0;         // ads put on screen
  std::uint64_t showFailures = 0;
  std::uint64_t fallbacks = 0;     // requests handed on to another network
  std::uint64_t rewards = 0;       // rewards handed to the game
  std::int64_t revenueMicros = 0;  // paid by the network's callbacks, in micros of `currency`
  std::string currency;            // the network profile's currency for the format
  int waterfallIndex = -1;         // AdMob list formats: the index reached; -1 elsewhere
};

struct AdsReport {
  // Rows for every network and format that saw any activity, in network then
  // format order.
  std::vector<AdsReportRow> rows;
  // What became of the remote configuration: fetched, or failed with the
  // reason and what the session fell back to.
  std::string remoteConfig;
  // The row of one network and format (null when it saw nothing).
  const AdsReportRow* Find(Holdout::Services::AdNetwork network, Holdout::Services::AdFormat format) const;
  std::uint64_t TotalShows() const;
};

AdsReport CollectAdsReport(Holdout::World& world);

// The remote configuration's line, then a fixed-width table, one line per
// row after a header.
void PrintAdsReport(const AdsReport& report, std::ostream& out);

}  // namespace Kestrivane
