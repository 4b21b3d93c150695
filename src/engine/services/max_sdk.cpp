/*
 * Simulates the AppLovin MAX calls for full-screen ads, banners and MRECs. The public calls are
 * mostly thin wrappers that pass their format on: full-screen ones to LoadFullScreen, IsReady and
 * ShowFullScreen, view ones to CreateView, SetViewVisible and DestroyView. Outcomes are drawn and
 * logged at call time, while the ad events are raised from posted callbacks. Full-screen formats
 * share one showing_ flag, so a second such ad is refused while one runs. Views are kept per
 * format and unit, each with a generation number by which a late callback recognises that its view
 * has been destroyed or replaced.
 */
#include "engine/services/max_sdk.h"

#include <cctype>
#include <cmath>

namespace Holdout::Services {

namespace {

// The braces fill StockErrors by position, so the entries must stay in the order of its fields;
// swapping two would still compile and report the wrong error. Codes are held as plain ints here
// and turned back into MaxErrorCode by CodeName.
AdNetworkSimulator::StockErrors MaxStockErrors() {
  auto e = [](MaxErrorCode c, const char* m) { return ProfileError{static_cast<int>(c), m}; };
  return {
      e(MaxErrorCode::NoFill, "No Fill"),
      e(MaxErrorCode::AdDisplayFailed, "Ad display failed"),
      e(MaxErrorCode::NoNetwork, "No network connection"),
      e(MaxErrorCode::InvalidAdUnitId, "Invalid ad unit identifier"),
      e(MaxErrorCode::SdkNotInitialized, "The AppLovin MAX SDK is not initialized"),
      e(MaxErrorCode::Unspecified, "The AppLovin MAX SDK failed to initialize"),
  };
}

// Seconds between a banner's click and the callback.
constexpr double kViewClickSeconds = 1.0;

}  // namespace

const char* BannerPositionName(MaxSdkBase::BannerPosition p) {
  using P = MaxSdkBase::BannerPosition;
  switch (p) {
    case P::TopLeft: return "TopLeft";
    case P::TopCenter: return "TopCenter";
    case P::TopRight: return "TopRight";
    case P::Centered: return "Centered";
    case P::CenterLeft: return "CenterLeft";
    case P::CenterRight: return "CenterRight";
    case P::BottomLeft: return "BottomLeft";
    case P::BottomCenter: return "BottomCenter";
    case P::BottomRight: return "BottomRight";
  }
  return "";
}

MaxSdk::MaxSdk(ServiceContext& ctx, NetworkProfile profile)
    : AdNetworkSimulator(AdNetwork::AppLovin, ctx, std::move(profile), MaxStockErrors()) {}

MaxSdk::~MaxSdk() = default;

// A valid id is exactly 16 hex digits in either case: "0123456789abcDEF" passes, and the same id
// with a hyphen in it fails. The cast matters because isxdigit is undefined for negative char
// values.
bool MaxSdk::IsValidAdUnitId(const std::string& id) {
  if (id.size() != 16) return false;
  for (const char c : id)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string MaxSdk::CodeName(int code) const { return ToString(static_cast<MaxErrorCode>(code)); }

const char* MaxSdk::FormatTag(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::RewardedInterstitial: return "REWARDED_INTER";
    case AdFormat::Banner: return "BANNER";
    case AdFormat::MRec: return "MREC";
    case AdFormat::AppOpen: return "APPOPEN";
  }
  return "";
}

// Formats without a case of their own end up at the interstitial events, so a new full-screen
// format needs its case here.
MaxSdkCallbacks::FullScreen& MaxSdk::FullScreenEvents(AdFormat format) {
  switch (format) {
    case AdFormat::Rewarded: return callbacks.Rewarded;
    case AdFormat::RewardedInterstitial: return callbacks.RewardedInterstitial;
    default: return callbacks.Interstitial;
  }
}

MaxSdkCallbacks::AdView& MaxSdk::ViewEvents(AdFormat format) {
  return format == AdFormat::MRec ? callbacks.MRec : callbacks.Banner;
}

// Revenue goes from whole micros to currency units: 2500 micros becomes 0.0025. Load and
// display-failure events pass 0, so listeners see an amount only once the ad is on screen.
MaxSdkBase::AdInfo MaxSdk::MakeInfo(AdFormat format, const std::string& unit, std::int64_t revenueMicros) const {
  AdInfo info;
  info.AdUnitIdentifier = unit;
  info.AdFormat = FormatTag(format);
  info.CreativeIdentifier = "sim-" + unit;
  info.Revenue = static_cast<double>(revenueMicros) / 1e6;
  return info;
}

void MaxSdk::SetSdkKey(std::string sdkKey) {
  sdkKey_ = std::move(sdkKey);
  // Only whether the key is empty is logged, which keeps the key itself out of the call log.
  RecordCall(std::nullopt, "SetSdkKey", {}, CallOutcome::Accepted, sdkKey_.empty() ? "empty" : "");
}

void MaxSdk::InitializeSdk() {
  // One event reports both results: ok tells success from failure, and the country code is filled
  // in on success alone. A start without a key is still logged as accepted, with the missing key
  // noted in the detail.
  const bool started = BeginInit(
      [this](bool ok) {
        RecordEvent(std::nullopt, "OnSdkInitializedEvent", {}, ok ? "initialized" : initError().message);
        callbacks.OnSdkInitializedEvent.Invoke(SdkConfiguration{ok, ok ? "US" : ""});
      },
      sdkKey_.empty());
  RecordCall(std::nullopt, "InitializeSdk", {}, started ? CallOutcome::Accepted : CallOutcome::Ignored,
             started ? (sdkKey_.empty() ? "no SDK key" : "") : "already initialising");
}

// --- full-screen formats -------------------------------------------------

void MaxSdk::LoadInterstitial(const std::string& unit) { LoadFullScreen(AdFormat::Interstitial, unit, "LoadInterstitial"); }
bool MaxSdk::IsInterstitialReady(const std::string& unit) const {
  return IsReady(AdFormat::Interstitial, unit, "IsInterstitialReady");
}
void MaxSdk::ShowInterstitial(const std::string& unit) { ShowFullScreen(AdFormat::Interstitial, unit, "ShowInterstitial"); }

void MaxSdk::LoadRewardedAd(const std::string& unit) { LoadFullScreen(AdFormat::Rewarded, unit, "LoadRewardedAd"); }
bool MaxSdk::IsRewardedAdReady(const std::string& unit) const {
  return IsReady(AdFormat::Rewarded, unit, "IsRewardedAdReady");
}
void MaxSdk::ShowRewardedAd(const std::string& unit) { ShowFullScreen(AdFormat::Rewarded, unit, "ShowRewardedAd"); }

void MaxSdk::LoadRewardedInterstitialAd(const std::string& unit) {
  LoadFullScreen(AdFormat::RewardedInterstitial, unit, "LoadRewardedInterstitialAd");
}
bool MaxSdk::IsRewardedInterstitialAdReady(const std::string& unit) const {
  return IsReady(AdFormat::RewardedInterstitial, unit, "IsRewardedInterstitialAdReady");
}
void MaxSdk::ShowRewardedInterstitialAd(const std::string& unit) {
  ShowFullScreen(AdFormat::RewardedInterstitial, unit, "ShowRewardedInterstitialAd");
}

void MaxSdk::LoadFullScreen(AdFormat format, const std::string& unit, const char* operation) {
  ++counters(format).loadRequests;
  // The draw happens now, so it follows the order of the game's calls and not the order of the
  // callbacks. WillFill is therefore a forecast: the load still ends in a failure event if
  // initialisation fails.
  const LoadDecision d = DecideLoad(format, IsValidAdUnitId(unit));
  RecordCall(format, operation, unit, d.fill ? CallOutcome::WillFill : CallOutcome::WillFail,
             d.fill ? std::string() : Describe(d.error));
  AfterInit(
      [this, format, unit, d](bool initOk) {
        // The latency is posted from inside the AfterInit callback, so it counts from the moment
        // that runs and not from the load call.
        Post(d.latency, [this, format, unit, d, initOk] {
          auto& events = FullScreenEvents(format);
          if (d.fill && initOk) {
            // The entry is created on the first fill. Loading again while an ad is ready
            // overwrites it, so two loads in a row still allow one show.
            FullScreenUnit& u = fullScreen_[static_cast<int>(format)][unit];
            u.ready = true;
            u.revenueMicros = d.revenueMicros;
            ++counters(format).loaded;
            RecordEvent(format, "OnAdLoadedEvent", unit);
            events.OnAdLoadedEvent.Invoke(unit, MakeInfo(format, unit, 0));
          } else {
            // A failed initialisation outranks the draw: even a load that drew a fill ends here,
            // with the not-initialised error in place of its own.
            const ErrorInfo error = MakeError(initOk ? d.error : stock().notInitialized);
            ++counters(format).loadFailures;
            RecordEvent(format, "OnAdLoadFailedEvent", unit, std::string(ToString(error.Code)) + " " + error.Message);
            events.OnAdLoadFailedEvent.Invoke(unit, error);
          }
        });
      },
      BeforeInit::Fail);
}

bool MaxSdk::IsReady(AdFormat format, const std::string& unit, const char* operation) const {
  const auto& units = fullScreen_[static_cast<int>(format)];
  const auto it = units.find(unit);
  const bool ready = it != units.end() && it->second.ready;
  // ShowFullScreen passes a null operation to test readiness without logging a query the game
  // never made.
  if (operation) RecordCall(format, operation, unit, CallOutcome::Accepted, ready ? "ready" : "not ready");
  return ready;
}

void MaxSdk::ShowFullScreen(AdFormat format, const std::string& unit, const char* operation) {
  ++counters(format).showRequests;
  // Shared by the three ways a show can be refused or fail. The counter rises at once, but the
  // event is posted, so the game's handler does not run inside its own show call.
  auto fail = [this, format, unit](ErrorInfo error) {
    ++counters(format).showFailures;
    Post(0.0, [this, format, unit, error] {
      RecordEvent(format, "OnAdDisplayFailedEvent", unit, std::string(ToString(error.Code)) + " " + error.Message);
      FullScreenEvents(format).OnAdDisplayFailedEvent.Invoke(unit, error, MakeInfo(format, unit, 0));
    });
  };
  if (!IsReady(format, unit, nullptr)) {
    RecordCall(format, operation, unit, CallOutcome::NotReady, "not loaded");
    fail(ErrorInfo{MaxErrorCode::FullscreenAdNotReady, "Ad not ready"});
    return;
  }
  // Tested before the ready flag is cleared, so an ad refused because another is showing stays
  // loaded and can be shown later.
  if (showing_) {
    RecordCall(format, operation, unit, CallOutcome::NotReady, "another full-screen ad is showing");
    fail(ErrorInfo{MaxErrorCode::FullscreenAdAlreadyShowing, "Another full-screen ad is already showing"});
    return;
  }
  FullScreenUnit& u = fullScreen_[static_cast<int>(format)][unit];
  // The ad is used up before the outcome is drawn, so a show that fails from here on also needs a
  // new load.
  u.ready = false;
  const ShowDecision d = DecideShow(format);
  if (d.ending == ShowEnding::Failed) {
    RecordCall(format, operation, unit, CallOutcome::ShowFails, Describe(d.error));
    fail(MakeError(d.error));
    return;
  }
  const bool rewarded = format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
  // Only the rewarded formats can end as skipped; an interstitial that draws Skipped is logged and
  // counted as completed.
  const bool skipped = rewarded && d.ending == ShowEnding::Skipped;
  RecordCall(format, operation, unit, CallOutcome::WillShow, skipped ? "Skipped" : "Completed");
  // Set at call time and not when the displayed event arrives, so a show of another loaded unit in
  // the same frame is already refused.
  showing_ = true;
  const AdInfo info = MakeInfo(format, unit, d.revenueMicros);
  const FormatProfile& p = profile().format(format);
  // The amount is rounded to a whole number with halves away from zero, so 2.5 gives 3.
  const Reward reward{p.rewardType, static_cast<int>(std::lround(p.rewardAmount))};

  // Posted ahead of the click and the close, because the callback queue runs entries with equal
  // due times in posting order; a zero duration still opens before it hides.
  Post(0.0, [this, format, unit, info] {
    AdCounters& c = counters(format);
    ++c.opened;
    ++c.impressions;
    // Turns the currency amount back into micros. Rounding absorbs the floating-point error of the
    // division by 1e6, where plain truncation could lose a micro.
    c.revenueMicros += static_cast<std::int64_t>(std::llround(info.Revenue * 1e6));
    auto& events = FullScreenEvents(format);
    RecordEvent(format, "OnAdDisplayedEvent", unit);
    events.OnAdDisplayedEvent.Invoke(unit, info);
    RecordEvent(format, "OnAdRevenuePaidEvent", unit, std::to_string(info.Revenue));
    events.OnAdRevenuePaidEvent.Invoke(unit, info);
  });
  if (d.click) {
    // The click falls halfway through the ad: with a duration of 30 seconds it comes at 15, before
    // the hidden event.
    Post(d.duration / 2.0, [this, format, unit, info] {
      ++counters(format).clicks;
      RecordEvent(format, "OnAdClickedEvent", unit);
      FullScreenEvents(format).OnAdClickedEvent.Invoke(unit, info);
    });
  }
  Post(d.duration, [this, format, unit, info, rewarded, skipped, reward] {
    // Cleared before the events go out, so a handler for the reward or hidden event can show
    // another loaded ad straight away.
    showing_ = false;
    AdCounters& c = counters(format);
    if (skipped) ++c.skipped;
    else ++c.completed;
    auto& events = FullScreenEvents(format);
    // The reward event precedes the hidden one, so a listener that settles up on hidden has
    // already heard of any reward.
    if (rewarded && !skipped) {
      ++c.rewards;
      RecordEvent(format, "OnAdReceivedRewardEvent", unit, reward.Label + " " + std::to_string(reward.Amount));
      events.OnAdReceivedRewardEvent.Invoke(unit, reward, info);
    }
    RecordEvent(format, "OnAdHiddenEvent", unit, skipped ? "Skipped" : "Completed");
    events.OnAdHiddenEvent.Invoke(unit, info);
  });
}

// --- banners and MRECs ---------------------------------------------------

void MaxSdk::CreateBanner(const std::string& unit, BannerPosition position) {
  CreateView(AdFormat::Banner, unit, position, "CreateBanner");
}
void MaxSdk::ShowBanner(const std::string& unit) { SetViewVisible(AdFormat::Banner, unit, true, "ShowBanner"); }
void MaxSdk::HideBanner(const std::string& unit) { SetViewVisible(AdFormat::Banner, unit, false, "HideBanner"); }
void MaxSdk::DestroyBanner(const std::string& unit) { DestroyView(AdFormat::Banner, unit, "DestroyBanner"); }

void MaxSdk::SetBannerBackgroundColor(const std::string& unit, Color color) {
  auto& views = views_[static_cast<int>(AdFormat::Banner)];
  const auto it = views.find(unit);
  if (it == views.end()) {
    RecordCall(AdFormat::Banner, "SetBannerBackgroundColor", unit, CallOutcome::Ignored, "no such banner");
    return;
  }
  // The colour lives in the view's entry, so it can be set only after CreateBanner and is lost
  // with DestroyBanner.
  it->second.background = color;
  RecordCall(AdFormat::Banner, "SetBannerBackgroundColor", unit, CallOutcome::Accepted);
}

void MaxSdk::CreateMRec(const std::string& unit, AdViewPosition position) {
  CreateView(AdFormat::MRec, unit, position, "CreateMRec");
}
void MaxSdk::ShowMRec(const std::string& unit) { SetViewVisible(AdFormat::MRec, unit, true, "ShowMRec"); }
void MaxSdk::HideMRec(const std::string& unit) { SetViewVisible(AdFormat::MRec, unit, false, "HideMRec"); }
void MaxSdk::DestroyMRec(const std::string& unit) { DestroyView(AdFormat::MRec, unit, "DestroyMRec"); }

void MaxSdk::ShowMediationDebugger() {
  RecordCall(std::nullopt, "ShowMediationDebugger", {}, CallOutcome::Accepted);
}

// The pointer leads into the map and is good only until that view is erased, so use it at once and
// do not keep it.
const MaxSdk::ViewUnit* MaxSdk::FindView(AdFormat format, const std::string& unit) const {
  const auto& views = views_[static_cast<int>(format)];
  const auto it = views.find(unit);
  return it == views.end() ? nullptr : &it->second;
}

bool MaxSdk::IsBannerShowing(const std::string& unit) const {
  const ViewUnit* v = FindView(AdFormat::Banner, unit);
  return v && v->visible && v->loaded;
}

bool MaxSdk::IsMRecShowing(const std::string& unit) const {
  const ViewUnit* v = FindView(AdFormat::MRec, unit);
  return v && v->visible && v->loaded;
}

MaxSdkBase::BannerPosition MaxSdk::BannerPositionOf(const std::string& unit) const {
  const ViewUnit* v = FindView(AdFormat::Banner, unit);
  // An unknown unit also gives BottomCenter, so the result does not tell whether the banner
  // exists.
  return v ? v->position : BannerPosition::BottomCenter;
}

MaxSdkBase::Color MaxSdk::BannerBackgroundColor(const std::string& unit) const {
  const ViewUnit* v = FindView(AdFormat::Banner, unit);
  return v ? v->background : Color{};
}

void MaxSdk::CreateView(AdFormat format, const std::string& unit, BannerPosition position, const char* operation) {
  auto& views = views_[static_cast<int>(format)];
  // A second create leaves the existing view alone: its position stays and no load starts. This
  // also holds after a failed load, since the entry remains until it is destroyed.
  if (views.count(unit)) {
    RecordCall(format, operation, unit, CallOutcome::Ignored, "already created");
    return;
  }
  ViewUnit& v = views[unit];
  v.position = position;
  // Tells this view from a later one with the same unit id. If a view with generation 4 is
  // destroyed and created again as 5, the first load's callback finds 5 in the map and returns
  // without an event or a counter change.
  v.generation = nextGeneration_++;
  const std::uint64_t generation = v.generation;
  ++counters(format).loadRequests;
  const LoadDecision d = DecideLoad(format, IsValidAdUnitId(unit));
  RecordCall(format, operation, unit, d.fill ? CallOutcome::WillFill : CallOutcome::WillFail,
             std::string(BannerPositionName(position)) + (d.fill ? "" : " " + Describe(d.error)));
  AfterInit(
      [this, format, unit, d, generation](bool initOk) {
        Post(d.latency, [this, format, unit, d, generation, initOk] {
          auto& all = views_[static_cast<int>(format)];
          const auto it = all.find(unit);
          if (it == all.end() || it->second.generation != generation) return;
          auto& events = ViewEvents(format);
          if (d.fill && initOk) {
            it->second.loaded = true;
            it->second.click = d.click;
            it->second.revenueMicros = d.revenueMicros;
            ++counters(format).loaded;
            RecordEvent(format, "OnAdLoadedEvent", unit);
            events.OnAdLoadedEvent.Invoke(unit, MakeInfo(format, unit, 0));
            // Covers a view that was made visible before its load ended. The view is looked up
            // again there because the handler just invoked may have destroyed it, leaving the
            // iterator invalid.
            MaybeRecordViewImpression(format, unit, generation);
          } else {
            const ErrorInfo error = MakeError(initOk ? d.error : stock().notInitialized);
            ++counters(format).loadFailures;
            RecordEvent(format, "OnAdLoadFailedEvent", unit, std::string(ToString(error.Code)) + " " + error.Message);
            events.OnAdLoadFailedEvent.Invoke(unit, error);
          }
        });
      },
      BeforeInit::Fail);
}

void MaxSdk::SetViewVisible(AdFormat format, const std::string& unit, bool visible, const char* operation) {
  auto& views = views_[static_cast<int>(format)];
  const auto it = views.find(unit);
  if (it == views.end()) {
    RecordCall(format, operation, unit, CallOutcome::Ignored, "no such view");
    return;
  }
  if (visible) ++counters(format).showRequests;
  // Visibility is remembered even with no ad loaded, so the load callback can record the
  // impression when the ad arrives. Hiding does not count as a show request.
  it->second.visible = visible;
  RecordCall(format, operation, unit, CallOutcome::Accepted, it->second.loaded ? "" : "no ad loaded yet");
  if (visible) {
    const std::uint64_t generation = it->second.generation;
    // Posted so that the revenue event does not fire inside the show call. The view may be hidden
    // or destroyed by then, which the callee checks.
    Post(0.0, [this, format, unit, generation] { MaybeRecordViewImpression(format, unit, generation); });
  }
}

void MaxSdk::MaybeRecordViewImpression(AdFormat format, const std::string& unit, std::uint64_t generation) {
  auto& views = views_[static_cast<int>(format)];
  const auto it = views.find(unit);
  if (it == views.end() || it->second.generation != generation) return;
  ViewUnit& v = it->second;
  // Both the load and the show callbacks lead here, and whichever comes second finds the view
  // visible and loaded. The recorded flag lasts as long as the view, so hiding and showing it
  // again earns nothing more.
  if (!v.visible || !v.loaded || v.impressionRecorded) return;
  v.impressionRecorded = true;
  AdCounters& c = counters(format);
  ++c.opened;
  ++c.impressions;
  c.revenueMicros += v.revenueMicros;
  const AdInfo info = MakeInfo(format, unit, v.revenueMicros);
  // Copied before the event goes out, because the handler may destroy the view and leave v
  // dangling.
  const bool click = v.click;
  RecordEvent(format, "OnAdRevenuePaidEvent", unit, std::to_string(info.Revenue));
  ViewEvents(format).OnAdRevenuePaidEvent.Invoke(unit, info);
  if (!click) return;
  Post(kViewClickSeconds, [this, format, unit, generation, info] {
    const auto& all = views_[static_cast<int>(format)];
    const auto found = all.find(unit);
    if (found == all.end() || found->second.generation != generation) return;
    ++counters(format).clicks;
    RecordEvent(format, "OnAdClickedEvent", unit);
    ViewEvents(format).OnAdClickedEvent.Invoke(unit, info);
  });
}

void MaxSdk::DestroyView(AdFormat format, const std::string& unit, const char* operation) {
  auto& views = views_[static_cast<int>(format)];
  // Erasing the entry is enough to retire pending work: the load, impression and click callbacks
  // find no matching view and return.
  if (!views.erase(unit)) {
    RecordCall(format, operation, unit, CallOutcome::Ignored, "no such view");
    return;
  }
  RecordCall(format, operation, unit, CallOutcome::Accepted);
}

}  // namespace Holdout::Services
