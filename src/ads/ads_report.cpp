/*
 * Merges the phone's call-log counters, the fallbacks and rewards kept by AdsStats and the AdMob
 * list positions into one report, and prints it as a fixed-width table. Collection visits the
 * network and format pairs in enum order and keeps a row only for a pair that saw activity;
 * lookups and totals then work on those kept rows. The phone, the statistics and the facade may
 * each be absent from the world, in which case their fields stay at the row's defaults.
 */
#include "ads/ads_report.h"

#include <iomanip>
#include <ostream>
#include <string>

#include "ads/ads_manager.h"
#include "ads/ads_stats.h"
#include "ads/google_ad_mob_manager.h"
#include "engine/services/phone_services.h"

namespace Kestrivane {

using namespace Holdout::Services;

// A linear scan that returns a pointer into `rows`, so the result must not outlive the report or
// be kept while rows are being added.
const AdsReportRow* AdsReport::Find(AdNetwork network, AdFormat format) const {
  for (const AdsReportRow& r : rows)
    if (r.network == network && r.format == format) return &r;
  return nullptr;
}

std::uint64_t AdsReport::TotalShows() const {
  std::uint64_t n = 0;
  for (const AdsReportRow& r : rows) n += r.shows;
  return n;
}

namespace {

// The AdMob formats loaded from the facade's identifier lists.
int WaterfallIndex(const GoogleAdMobManager* admob, AdFormat format) {
  // The index reads -1 when there is no facade or it has not yet resolved its manager; the table
  // prints that as a dash.
  if (!admob) return -1;
  switch (format) {
    case AdFormat::Banner: return admob->bannerAdIndex;
    case AdFormat::Interstitial: return admob->interstitialAdIndex;
    case AdFormat::Rewarded: return admob->rewardedAdIndex;
    default: return -1;
  }
}

}  // namespace

namespace {
// The network whose profile names the currency a format pays in.
const AdNetworkSimulator& Simulator(PhoneServices& phone, AdNetwork network) {
  switch (network) {
    case AdNetwork::AdMob: return phone.admob();
    case AdNetwork::AppLovin: return phone.applovin();
    case AdNetwork::UnityAds: break;
  }
  // UnityAds breaks out of the switch to land here, which gives the function a return on every
  // path.
  return phone.unityAds();
}

std::string RemoteConfigOutcome(const Holdout::Services::RemoteConfigService& rc) {
  using Holdout::Services::ConfigOrigin;
  // This test has to come first: with no fetch made, a Default origin and an empty error would
  // otherwise be reported as an answer that did not arrive in time.
  if (rc.fetchCount() == 0) return "not fetched";
  const std::string keys = std::to_string(rc.appConfig().GetKeys().size()) + " keys";
  switch (rc.appConfig().origin()) {
    case ConfigOrigin::Remote: return "fetched (" + keys + ")";
    case ConfigOrigin::Cached:
      // Cached means an earlier document is in use, so the line gives both the reason for the
      // failure and the number of keys the session ran with.
      return "failed: " + rc.lastError() + "; fell back to the last good document (" + keys + ")";
    case ConfigOrigin::Default: break;
  }
  // A fetch was counted, yet the defaults are in use and no error was recorded, so it is described
  // as still unanswered when the session ended.
  if (rc.lastError().empty()) return "no answer before the session ended; none in use, all ads off";
  return "failed: " + rc.lastError() + "; no document kept, all ads off";
}

}  // namespace

AdsReport CollectAdsReport(Holdout::World& world) {
  AdsReport report;
  const PhoneServices* phone = world.FindSystem<PhoneServices>();
  if (phone) report.remoteConfig = RemoteConfigOutcome(const_cast<PhoneServices*>(phone)->remoteConfig());
  const AdsStats* stats = world.FindSystem<AdsStats>();
  const AdsManager* facade = AdsManager::instance(world);
  const GoogleAdMobManager* admob = facade ? facade->Google_Ads_Manager.Get() : nullptr;
  for (int n = 0; n < kAdNetworkCount; ++n)
    for (int f = 0; f < kAdFormatCount; ++f) {
      const auto network = static_cast<AdNetwork>(n);
      const auto format = static_cast<AdFormat>(f);
      AdsReportRow row;
      row.network = network;
      row.format = format;
      if (phone) {
        const AdCounters& c = const_cast<PhoneServices*>(phone)->callLog().counters(network, format);
        row.requests = c.loadRequests;
        row.loads = c.loaded;
        row.loadFailures = c.loadFailures;
        row.shows = c.opened;
        row.showFailures = c.showFailures;
        row.revenueMicros = c.revenueMicros;
        row.currency = Simulator(*const_cast<PhoneServices*>(phone), network).profile().format(format).currency;
      }
      if (stats) {
        row.fallbacks = stats->fallbacks(network, format);
        row.rewards = stats->rewards(network, format);
      }
      if (network == AdNetwork::AdMob) row.waterfallIndex = WaterfallIndex(admob, format);
      // Revenue and the waterfall index do not count as activity: a pair at index 2 with all seven
      // counters at zero gets no row, and Find returns null for it.
      const bool active = row.requests || row.loads || row.loadFailures || row.shows || row.showFailures ||
                          row.fallbacks || row.rewards;
      if (active) report.rows.push_back(row);
    }
  return report;
}

void PrintAdsReport(const AdsReport& report, std::ostream& out) {
  // The text is empty when the world had no phone services, and the line is then left out.
  if (!report.remoteConfig.empty()) out << "remote configuration: " << report.remoteConfig << "\n";
  // A width applies only to the next item written, so each column sets its own, and the rows below
  // must use the same widths to stay aligned. The columns add up to 106 characters; a longer value
  // is not cut but pushes the rest of its line to the right.
  out << std::left << std::setw(10) << "network" << std::setw(22) << "format" << std::right << std::setw(9)
      << "requests" << std::setw(7) << "loads" << std::setw(10) << "load-fail" << std::setw(7) << "shows"
      << std::setw(10) << "show-fail" << std::setw(11) << "fallbacks" << std::setw(9) << "rewards" << std::setw(11)
      << "waterfall" << "\n";
  for (const AdsReportRow& r : report.rows) {
    out << std::left << std::setw(10) << AdNetworkName(r.network) << std::setw(22) << AdFormatName(r.format)
        << std::right << std::setw(9) << r.requests << std::setw(7) << r.loads << std::setw(10) << r.loadFailures
        << std::setw(7) << r.shows << std::setw(10) << r.showFailures << std::setw(11) << r.fallbacks
        << std::setw(9) << r.rewards << std::setw(11)
        << (r.waterfallIndex < 0 ? std::string("-") : std::to_string(r.waterfallIndex)) << "\n";
  }
}

}  // namespace Kestrivane
