#pragma once
// What the simulated ad networks were asked and what they answered: every call
// the game makes (time, network, format, operation, unit id, outcome), every
// callback delivered, and running counters per network and format, so tests
// and run reports can see the whole conversation.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/ad_profile.h"

namespace Holdout::Services {

// The outcome a call was given when it was made. Loads and shows are decided
// at call time (the seeded draw happens then); their callbacks follow later.
enum class CallOutcome {
  Accepted,  // done; nothing was drawn (initialise, create, show or hide a banner, settings)
  WillFill,  // a load that will deliver an ad
  WillFail,  // a load that will report an error (detail: the error)
  WillShow,  // a show that will open (detail: how it ends)
  ShowFails, // a show that will report a show error (detail: the error)
  NotReady,  // nothing loaded to act on; the failure callback follows where the SDK has one
  Ignored,   // the call had no effect (destroyed ad, unknown banner, repeated initialisation)
};
const char* CallOutcomeName(CallOutcome outcome);  // "Accepted", "WillFill", …

struct CallRecord {
  double time = 0.0;  // unscaled seconds
  AdNetwork network = AdNetwork::AdMob;
  std::optional<AdFormat> format;  // unset for network-wide calls (initialisation)
  std::string operation;           // the SDK call: "LoadAd", "Show", "Initialize" …
  std::string unitId;
  CallOutcome outcome = CallOutcome::Accepted;
  std::string detail;
};

struct EventRecord {
  double time = 0.0;
  AdNetwork network = AdNetwork::AdMob;
  std::optional<AdFormat> format;
  std::string event;  // the callback: "OnBannerAdLoaded", "OnUnityAdsShowComplete" …
  std::string unitId;
  std::string detail;
};

struct AdCounters {
  std::uint64_t loadRequests = 0;
  std::uint64_t loaded = 0;
  std::uint64_t loadFailures = 0;
  std::uint64_t showRequests = 0;
  std::uint64_t opened = 0;        // full-screen ads opened, banners put on screen
  std::uint64_t showFailures = 0;  // show errors reported, not-ready shows included
  std::uint64_t completed = 0;     // full-screen ads watched to the end
  std::uint64_t skipped = 0;
  std::uint64_t impressions = 0;
  std::uint64_t clicks = 0;
  std::uint64_t rewards = 0;
  std::int64_t revenueMicros = 0;
};

struct InitCounters {
  std::uint64_t requests = 0;
  std::uint64_t completed = 0;
  std::uint64_t failed = 0;
};

class CallLog {
 public:
  // Oldest records are dropped past this many (counters are never dropped).
  static constexpr std::size_t kMaxRecords = 100000;

  void RecordCall(CallRecord record);
  void RecordEvent(EventRecord record);

  const std::deque<CallRecord>& calls() const { return calls_; }
  const std::deque<EventRecord>& events() const { return events_; }
  std::size_t droppedRecords() const { return dropped_; }

  AdCounters& counters(AdNetwork n, AdFormat f) { return counters_[Index(n, f)]; }
  const AdCounters& counters(AdNetwork n, AdFormat f) const { return counters_[Index(n, f)]; }
  InitCounters& init(AdNetwork n) { return init_[static_cast<int>(n)]; }
  const InitCounters& init(AdNetwork n) const { return init_[static_cast<int>(n)]; }

  // Calls of one operation (any network and format when those are unset).
  std::size_t CountCalls(std::string_view operation, std::optional<AdNetwork> network = std::nullopt,
                         std::optional<AdFormat> format = std::nullopt) const;
  std::size_t CountEvents(std::string_view event, std::optional<AdNetwork> network = std::nullopt,
                          std::optional<AdFormat> format = std::nullopt) const;

  // For run reports: one line per network whose initialisation was asked
  // for, and one per network and format that saw loads or shows:
  //   "AdMob init: requested 1, completed 1, failed 0"
  //   "AdMob Banner: loads 3/4, shown 1, failed shows 0, completed 0, skipped 0,
  //    impressions 1, clicks 0, rewards 0, revenue 1000 micros"
  std::string Summary() const;

  void Clear();

 private:
  static int Index(AdNetwork n, AdFormat f) { return static_cast<int>(n) * kAdFormatCount + static_cast<int>(f); }

  std::deque<CallRecord> calls_;
  std::deque<EventRecord> events_;
  std::size_t dropped_ = 0;
  std::array<AdCounters, kAdNetworkCount * kAdFormatCount> counters_{};
  std::array<InitCounters, kAdNetworkCount> init_{};
};

}  // namespace Holdout::Services
