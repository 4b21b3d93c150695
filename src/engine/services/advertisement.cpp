/*
 * Simulates Unity Ads: initialisation, loads and shows of full-screen placements, and one banner
 * with its own state. The outcome of a load or show is decided during the call and recorded in the
 * call log, while listeners are told later through the queue, never from inside the call. A
 * full-screen placement has to be loaded before each show, and one ad is on screen at a time. The
 * banner draws, logs and counts through the Advertisement it belongs to, and uses a generation
 * number to drop queued work that a newer load or a destroy has overtaken.
 */
#include "engine/services/advertisement.h"

#include <cctype>

namespace Holdout::Services {

namespace {

// Filled by position in the order of StockErrors: no fill, display, offline, invalid unit, not
// initialised, initialisation failed. Codes are stored as plain ints and cast back where they are
// reported, so each must come from the enum of its step: show for the second, initialisation for
// the last, load for the rest.
AdNetworkSimulator::StockErrors UnityStockErrors() {
  return {
      {static_cast<int>(UnityAdsLoadError::NO_FILL), "No fill for this placement"},
      {static_cast<int>(UnityAdsShowError::VIDEO_PLAYER_ERROR), "The video player failed"},
      {static_cast<int>(UnityAdsLoadError::TIMEOUT), "The load request timed out: no connection"},
      {static_cast<int>(UnityAdsLoadError::INVALID_ARGUMENT), "The placement id is not valid"},
      {static_cast<int>(UnityAdsLoadError::INITIALIZE_FAILED), "Unity Ads is not initialized"},
      {static_cast<int>(UnityAdsInitializationError::INTERNAL_ERROR), "Unity Ads failed to initialize"},
  };
}

// Seconds between a banner's impression and the player's click on it.
constexpr double kBannerClickSeconds = 1.0;

}  // namespace

const char* ToString(BannerPosition p) {
  switch (p) {
    case BannerPosition::TOP_LEFT: return "TOP_LEFT";
    case BannerPosition::TOP_CENTER: return "TOP_CENTER";
    case BannerPosition::TOP_RIGHT: return "TOP_RIGHT";
    case BannerPosition::BOTTOM_LEFT: return "BOTTOM_LEFT";
    case BannerPosition::BOTTOM_CENTER: return "BOTTOM_CENTER";
    case BannerPosition::BOTTOM_RIGHT: return "BOTTOM_RIGHT";
    case BannerPosition::CENTER: return "CENTER";
  }
  return "";
}

Advertisement::Advertisement(ServiceContext& ctx, NetworkProfile profile)
    : AdNetworkSimulator(AdNetwork::UnityAds, ctx, std::move(profile), UnityStockErrors()) {}

Advertisement::~Advertisement() = default;

bool Advertisement::IsValidPlacementId(const std::string& id) {
  // 1 to 64 characters. An id that fails here does not stop a load: the load goes ahead and ends
  // in an error callback.
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

// Accepts 1 to 32 decimal digits. The cast matters because isdigit is undefined for negative
// values, which a plain char can hold.
bool Advertisement::IsValidGameId(const std::string& id) {
  if (id.empty() || id.size() > 32) return false;
  for (const char c : id)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The latest call for a placement wins. It takes effect for later loads and shows; those already
// queued carry the format they were started with.
void Advertisement::SetPlacementFormat(const std::string& placementId, AdFormat format) {
  placementFormats_[placementId] = format;
}

// A format set explicitly comes first. Otherwise the id decides, ignoring case: "Rewarded_Android"
// is Rewarded, "level_end" is Interstitial. Other formats have to be set with SetPlacementFormat.
AdFormat Advertisement::PlacementFormat(const std::string& placementId) const {
  const auto it = placementFormats_.find(placementId);
  if (it != placementFormats_.end()) return it->second;
  std::string lower;
  for (const char c : placementId) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("reward") != std::string::npos ? AdFormat::Rewarded : AdFormat::Interstitial;
}

void Advertisement::Initialize(const std::string& gameId, bool testMode, IUnityAdsInitializationListener* listener) {
  const bool validId = IsValidGameId(gameId);
  Held<IUnityAdsInitializationListener> held(listener);
  // Shared by the first call and by repeated ones, so each caller's listener hears the result. The
  // listener is fetched when the result is delivered and skipped if Get() gives null by then; the
  // event is recorded either way.
  auto report = [this, held, validId](bool ok) {
    if (ok) {
      RecordEvent(std::nullopt, "OnInitializationComplete", gameId_);
      if (auto* l = held.Get()) l->OnInitializationComplete();
      return;
    }
    const ProfileError error =
        validId ? initError()
                : ProfileError{static_cast<int>(UnityAdsInitializationError::INVALID_ARGUMENT), "Game ID is invalid"};
    const auto kind = static_cast<UnityAdsInitializationError>(error.code);
    RecordEvent(std::nullopt, "OnInitializationFailed", gameId_, std::string(ToString(kind)) + " " + error.message);
    if (auto* l = held.Get()) l->OnInitializationFailed(kind, error.message);
  };
  // Tested before anything is stored, so a repeated call leaves the game id and test mode of the
  // first in place.
  if (initState() != InitState::NotStarted) {
    RecordCall(std::nullopt, "Initialize", gameId, CallOutcome::Ignored, "already initialising");
    // AfterInit may run its function at once when the result is already known. The extra Post
    // keeps the listener from being called inside Initialize.
    AfterInit([this, report](bool ok) { Post(0.0, [report, ok] { report(ok); }); }, BeforeInit::Wait);
    return;
  }
  gameId_ = gameId;
  testMode_ = testMode;
  // An invalid game id still starts initialisation but forces it to fail, so the caller learns of
  // it through the listener as with other failures.
  BeginInit(report, !validId);
  RecordCall(std::nullopt, "Initialize", gameId, CallOutcome::Accepted,
             std::string(testMode ? "test mode" : "live") + (validId ? "" : ", invalid game id"));
}

bool Advertisement::IsLoaded(const std::string& placementId) const {
  // Uses find and not operator[], so asking about an unknown placement adds no entry. An entry can
  // also be present and false, after its ad was used by a show.
  const auto it = loaded_.find(placementId);
  return it != loaded_.end() && it->second;
}

void Advertisement::Load(const std::string& placementId, IUnityAdsLoadListener* listener) {
  const AdFormat format = PlacementFormat(placementId);
  ++counters(format).loadRequests;
  // Decided here and not when the callback is due, so the draws follow the order of the calls and
  // do not depend on latencies or on when initialisation ends.
  const LoadDecision d = DecideLoad(format, IsValidPlacementId(placementId));
  RecordCall(format, "Load", placementId, d.fill ? CallOutcome::WillFill : CallOutcome::WillFail,
             d.fill ? std::string()
                    : std::string(ToString(static_cast<UnityAdsLoadError>(d.error.code))) + " " + d.error.message);
  Held<IUnityAdsLoadListener> held(listener);
  // Latency counts from the end of initialisation if the load came first. A load at 0.2 s with a
  // latency of 0.3 s, while initialisation ends at 0.5 s, reports at 0.8 s.
  AfterInit(
      [this, format, placementId, d, held](bool initOk) {
        Post(d.latency, [this, format, placementId, d, held, initOk] {
          if (d.fill && initOk) {
            // Set before the listener runs, so the listener can call Show for this placement
            // straight away.
            loaded_[placementId] = true;
            ++counters(format).loaded;
            RecordEvent(format, "OnUnityAdsAdLoaded", placementId);
            if (auto* l = held.Get()) l->OnUnityAdsAdLoaded(placementId);
            return;
          }
          // A failed initialisation outranks the decision: even a load that was going to fill
          // reports "not initialized".
          const ProfileError& error = initOk ? d.error : stock().notInitialized;
          const auto kind = static_cast<UnityAdsLoadError>(error.code);
          ++counters(format).loadFailures;
          RecordEvent(format, "OnUnityAdsFailedToLoad", placementId, std::string(ToString(kind)) + " " + error.message);
          if (auto* l = held.Get()) l->OnUnityAdsFailedToLoad(placementId, kind, error.message);
        });
      },
      BeforeInit::Wait);
}

void Advertisement::Show(const std::string& placementId, IUnityAdsShowListener* listener) {
  const AdFormat format = PlacementFormat(placementId);
  ++counters(format).showRequests;
  Held<IUnityAdsShowListener> held(listener);
  // Counts the failure at once but posts the callback, so a listener that reacts by calling Show
  // or Load does not run inside this call.
  auto fail = [this, format, placementId, held](UnityAdsShowError kind, std::string message) {
    ++counters(format).showFailures;
    Post(0.0, [this, format, placementId, held, kind, message] {
      RecordEvent(format, "OnUnityAdsShowFailure", placementId, std::string(ToString(kind)) + " " + message);
      if (auto* l = held.Get()) l->OnUnityAdsShowFailure(placementId, kind, message);
    });
  };
  if (!isInitialized()) {
    RecordCall(format, "Show", placementId, CallOutcome::NotReady, "not initialized");
    fail(UnityAdsShowError::NOT_INITIALIZED, "Unity Ads is not initialized");
    return;
  }
  if (!IsLoaded(placementId)) {
    RecordCall(format, "Show", placementId, CallOutcome::NotReady, "not loaded");
    fail(UnityAdsShowError::NOT_READY, "Placement " + placementId + " is not ready");
    return;
  }
  // Comes before the ad is used up, so a show refused because another ad is open leaves this one
  // loaded for a later try.
  if (showing_) {
    RecordCall(format, "Show", placementId, CallOutcome::NotReady, "another ad is showing");
    fail(UnityAdsShowError::ALREADY_SHOWING, "Another ad is already showing");
    return;
  }
  // The ad is spent from here on, even if the show then fails; the placement needs a new Load.
  loaded_[placementId] = false;
  const ShowDecision d = DecideShow(format);
  // Returns before showing_ is set, so a failed show does not block the next one.
  if (d.ending == ShowEnding::Failed) {
    RecordCall(format, "Show", placementId, CallOutcome::ShowFails,
               std::string(ToString(static_cast<UnityAdsShowError>(d.error.code))) + " " + d.error.message);
    fail(static_cast<UnityAdsShowError>(d.error.code), d.error.message);
    return;
  }
  const UnityAdsShowCompletionState state = d.ending == ShowEnding::Skipped        ? UnityAdsShowCompletionState::SKIPPED
                                            : d.ending == ShowEnding::Undetermined ? UnityAdsShowCompletionState::UNKNOWN
                                                                                   : UnityAdsShowCompletionState::COMPLETED;
  RecordCall(format, "Show", placementId, CallOutcome::WillShow, ToString(state));
  // Set now and not in the queued start, so a second Show made before the queue runs is already
  // refused.
  showing_ = true;
  const std::int64_t revenue = d.revenueMicros;
  // The impression and its revenue count when the ad opens, so a skipped ad earns the same as a
  // completed one.
  Post(0.0, [this, format, placementId, held, revenue] {
    AdCounters& c = counters(format);
    ++c.opened;
    ++c.impressions;
    c.revenueMicros += revenue;
    RecordEvent(format, "OnUnityAdsShowStart", placementId);
    if (auto* l = held.Get()) l->OnUnityAdsShowStart(placementId);
  });
  if (d.click) {
    // Halfway through the show: an ad open for 2.0 s is clicked at 1.0 s and closes at 2.0 s.
    Post(d.duration / 2.0, [this, format, placementId, held] {
      ++counters(format).clicks;
      RecordEvent(format, "OnUnityAdsShowClick", placementId);
      if (auto* l = held.Get()) l->OnUnityAdsShowClick(placementId);
    });
  }
  Post(d.duration, [this, format, placementId, held, state] {
    // Cleared before the listener runs, so the listener can show the next loaded placement at
    // once.
    showing_ = false;
    AdCounters& c = counters(format);
    // A reward needs both the Rewarded format and a completed show. The undetermined state counts
    // as neither completed nor skipped, so those two counters can add up to less than the ads
    // opened.
    if (state == UnityAdsShowCompletionState::COMPLETED) {
      ++c.completed;
      if (format == AdFormat::Rewarded) ++c.rewards;
    } else if (state == UnityAdsShowCompletionState::SKIPPED) {
      ++c.skipped;
    }
    RecordEvent(format, "OnUnityAdsShowComplete", placementId, ToString(state));
    if (auto* l = held.Get()) l->OnUnityAdsShowComplete(placementId, state);
  });
}

// --- banner --------------------------------------------------------------------

void UnityBanner::SetPosition(BannerPosition position) {
  position_ = position;
  ads_.RecordCall(AdFormat::Banner, "Banner.SetPosition", placement_, CallOutcome::Accepted, ToString(position));
}

void UnityBanner::Load(const std::string& placementId, BannerLoadOptions options) {
  ++ads_.counters(AdFormat::Banner).loadRequests;
  const auto d =
      ads_.DecideLoad(AdFormat::Banner, Advertisement::IsValidPlacementId(placementId));
  ads_.RecordCall(AdFormat::Banner, "Banner.Load", placementId, d.fill ? CallOutcome::WillFill : CallOutcome::WillFail,
                  d.fill ? std::string() : d.error.message);
  // Overtakes any load still waiting. If A takes generation 1 and B takes 2 before A is due, A's
  // result is dropped. The banner loaded earlier stays in place until a new one fills.
  const std::uint64_t generation = ++generation_;
  ads_.AfterInit(
      [this, placementId, d, generation, options = std::move(options)](bool initOk) {
        ads_.Post(d.latency, [this, placementId, d, generation, options, initOk] {
          // A dropped load counts as neither loaded nor failed and runs no callback, so
          // loadRequests can exceed the sum of the two.
          if (generation != generation_) return;
          // No owner set means the callbacks may run. If an owner was set and Get() no longer
          // gives it, only the callbacks are skipped; state, counters and events are still
          // updated.
          const bool alive = !options.owner.IsSet() || options.owner.Get();
          if (d.fill && initOk) {
            placement_ = placementId;
            loaded_ = true;
            impressionRecorded_ = false;
            // Click and revenue were drawn with the load. They are kept here until the ad is seen,
            // which may be much later or never.
            click_ = d.click;
            revenueMicros_ = d.revenueMicros;
            ++ads_.counters(AdFormat::Banner).loaded;
            ads_.RecordEvent(AdFormat::Banner, "Banner.loadCallback", placementId);
            if (alive && options.loadCallback) options.loadCallback();
            // Covers a banner that is already visible when a new ad arrives: the ad earns its
            // impression without another Show. The current generation is passed, so a loadCallback
            // that starts another load does not cost this ad its impression.
            MaybeRecordImpression(generation_);
            return;
          }
          const ProfileError& error = initOk ? d.error : ads_.stock().notInitialized;
          ++ads_.counters(AdFormat::Banner).loadFailures;
          ads_.RecordEvent(AdFormat::Banner, "Banner.errorCallback", placementId, error.message);
          if (alive && options.errorCallback) options.errorCallback(error.message);
        });
      },
      Advertisement::BeforeInit::Wait);
}

void UnityBanner::Show(const std::string& placementId, BannerOptions options) {
  ++ads_.counters(AdFormat::Banner).showRequests;
  // The id must be that of the loaded banner. A refusal is only logged and counted as a request,
  // as no callback is run for it.
  if (!loaded_ || placement_ != placementId) {
    ads_.RecordCall(AdFormat::Banner, "Banner.Show", placementId, CallOutcome::NotReady, "no banner loaded");
    return;
  }
  ads_.RecordCall(AdFormat::Banner, "Banner.Show", placementId, CallOutcome::Accepted);
  visible_ = true;
  // Kept after the call because later clicks and the next Hide use these callbacks.
  shown_ = std::move(options);
  const std::uint64_t generation = generation_;
  ads_.Post(0.0, [this, generation] {
    // A Hide or a new Load made before the queue runs cancels the show callback.
    if (generation != generation_ || !visible_) return;
    ads_.RecordEvent(AdFormat::Banner, "Banner.showCallback", placement_);
    if (shown_.showCallback && (!shown_.owner.IsSet() || shown_.owner.Get())) shown_.showCallback();
    MaybeRecordImpression(generation);
  });
}

void UnityBanner::Hide(bool destroy) {
  ads_.RecordCall(AdFormat::Banner, "Banner.Hide", placement_, CallOutcome::Accepted, destroy ? "destroy" : "");
  const bool wasVisible = visible_;
  visible_ = false;
  // Copied, as is the placement below, because another Show or a finished load may replace the
  // members before the queued callback runs.
  BannerOptions options = shown_;
  // A plain hide keeps the ad, so Show works again without a load. Destroying drops it, and the
  // new generation cancels a pending load, show callback or click.
  if (destroy) {
    loaded_ = false;
    ++generation_;
  }
  // Hiding a banner that is not visible runs no callback, though a destroy has already taken
  // effect above.
  if (!wasVisible) return;
  const std::string placement = placement_;
  ads_.Post(0.0, [this, options, placement] {
    ads_.RecordEvent(AdFormat::Banner, "Banner.hideCallback", placement);
    if (options.hideCallback && (!options.owner.IsSet() || options.owner.Get())) options.hideCallback();
  });
}

// Called both when a banner is shown and when one finishes loading, since either can come last.
// The flag limits each loaded ad to one impression, so hiding and showing it again adds no
// revenue.
void UnityBanner::MaybeRecordImpression(std::uint64_t generation) {
  if (generation != generation_ || !visible_ || !loaded_ || impressionRecorded_) return;
  impressionRecorded_ = true;
  AdCounters& c = ads_.counters(AdFormat::Banner);
  ++c.opened;
  ++c.impressions;
  c.revenueMicros += revenueMicros_;
  if (!click_) return;
  // The click is dropped if the banner is hidden at that moment or a newer load has begun. A hide
  // followed by another show within the second does not cancel it.
  ads_.Post(kBannerClickSeconds, [this, generation] {
    if (generation != generation_ || !visible_) return;
    ++ads_.counters(AdFormat::Banner).clicks;
    ads_.RecordEvent(AdFormat::Banner, "Banner.clickCallback", placement_);
    if (shown_.clickCallback && (!shown_.owner.IsSet() || shown_.owner.Get())) shown_.clickCallback();
  });
}

}  // namespace Holdout::Services
