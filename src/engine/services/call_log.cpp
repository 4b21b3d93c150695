/*
 * Keeps two bounded histories, calls made and callbacks delivered, beside counters that callers
 * raise themselves through references. Recording a call or an event raises no counter but the
 * tally of dropped records. The counting queries scan the histories while the summary reads the
 * counters, so the two can differ once old records have gone.
 */
#include "engine/services/call_log.h"

#include <algorithm>

namespace Holdout::Services {

const char* CallOutcomeName(CallOutcome outcome) {
  switch (outcome) {
    case CallOutcome::Accepted: return "Accepted";
    case CallOutcome::WillFill: return "WillFill";
    case CallOutcome::WillFail: return "WillFail";
    case CallOutcome::WillShow: return "WillShow";
    case CallOutcome::ShowFails: return "ShowFails";
    case CallOutcome::NotReady: return "NotReady";
    case CallOutcome::Ignored: return "Ignored";
  }
  return "";
}

void CallLog::RecordCall(CallRecord record) {
  calls_.push_back(std::move(record));
  // The push comes first: with 100000 records held, the next makes 100001 and the oldest goes. The
  // tally of dropped records is shared with events.
  if (calls_.size() > kMaxRecords) {
    calls_.pop_front();
    ++dropped_;
  }
}

void CallLog::RecordEvent(EventRecord record) {
  events_.push_back(std::move(record));
  if (events_.size() > kMaxRecords) {
    events_.pop_front();
    ++dropped_;
  }
}

std::size_t CallLog::CountCalls(std::string_view operation, std::optional<AdNetwork> network,
                                std::optional<AdFormat> format) const {
  return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const CallRecord& r) {
    // An unset filter matches everything; a set format does not match a record without one, such
    // as an initialisation call.
    return r.operation == operation && (!network || r.network == *network) && (!format || r.format == format);
  }));
}

std::size_t CallLog::CountEvents(std::string_view event, std::optional<AdNetwork> network,
                                 std::optional<AdFormat> format) const {
  return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [&](const EventRecord& r) {
    return r.event == event && (!network || r.network == *network) && (!format || r.format == format);
  }));
}

std::string CallLog::Summary() const {
  std::string out;
  for (int n = 0; n < kAdNetworkCount; ++n) {
    const InitCounters& i = init_[n];
    if (i.requests > 0)
      out += std::string(AdNetworkName(static_cast<AdNetwork>(n))) + " init: requested " +
             std::to_string(i.requests) + ", completed " + std::to_string(i.completed) + ", failed " +
             std::to_string(i.failed) + "\n";
    for (int f = 0; f < kAdFormatCount; ++f) {
      // Must use the same layout as Index(), with the formats of one network side by side. With 6
      // formats, network 1 and format 2 would be slot 8.
      const AdCounters& c = counters_[n * kAdFormatCount + f];
      if (c.loadRequests == 0 && c.showRequests == 0) continue;
      out += std::string(AdNetworkName(static_cast<AdNetwork>(n))) + " " + AdFormatName(static_cast<AdFormat>(f)) +
             ": loads " + std::to_string(c.loaded) + "/" + std::to_string(c.loadRequests) + ", shown " +
             std::to_string(c.opened) + ", failed shows " + std::to_string(c.showFailures) + ", completed " +
             std::to_string(c.completed) + ", skipped " + std::to_string(c.skipped) + ", impressions " +
             std::to_string(c.impressions) + ", clicks " + std::to_string(c.clicks) + ", rewards " +
             std::to_string(c.rewards) + ", revenue " + std::to_string(c.revenueMicros) + " micros\n";
    }
  }
  return out;
}

// References from counters() and init() stay valid, since the arrays are overwritten in place;
// references to single records do not.
void CallLog::Clear() {
  calls_.clear();
  events_.clear();
  dropped_ = 0;
  counters_ = {};
  init_ = {};
}

}  // namespace Holdout::Services
