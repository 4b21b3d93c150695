/*
 * Simulates the Google Mobile Ads (AdMob) SDK: banner views and the interstitial, rewarded,
 * rewarded interstitial and app open ads. The ad classes are thin handles holding an SDK pointer
 * and an index, while the real state lives in slots owned by MobileAds. A load or show draws its
 * outcome at the call, records it, and posts the resulting events for later delivery. Posted steps
 * look their slot up again by index and test its destroyed flag, since game code may destroy an ad
 * at any point between two events. Slots are only appended and flagged, so an index keeps naming
 * the same ad.
 */
#include "engine/services/mobile_ads.h"

#include <cctype>

namespace Holdout::Services {

namespace {

// Reported as the adapter class name in the response of each filled load, and used as the key of
// the single adapter entry in the initialisation status.
constexpr const char* kAdapter = "com.google.ads.mediation.admob.AdMobAdapter";

// Seconds a banner's click overlay stays open.
constexpr double kBannerOverlaySeconds = 1.0;

// Entries are matched by position, so their order matters. Three of them share the InternalError
// code and differ only in their text, so the code alone does not tell a failed initialisation from
// another internal error.
AdNetworkSimulator::StockErrors AdMobStockErrors() {
  return {
      {AdMobErrorCode::NoFill, "No fill."},
      {AdMobErrorCode::InternalError, "Internal error."},
      {AdMobErrorCode::NetworkError, "Network error."},
      {AdMobErrorCode::InvalidRequest, "Invalid request: the ad unit ID is not valid."},
      {AdMobErrorCode::InternalError, "Internal error: the Mobile Ads SDK failed to initialize."},
      {AdMobErrorCode::InternalError, "The Mobile Ads SDK failed to initialize."},
  };
}

// True if the count characters starting at from are all decimal digits. A range running past the
// end gives false instead of reading out of bounds: for "12a", (0, 2) is true, (0, 3) is false and
// (2, 2) is false.
bool AllDigits(const std::string& s, std::size_t from, std::size_t count) {
  if (from + count > s.size()) return false;
  // The cast matters because std::isdigit is undefined for negative values, which a plain char can
  // hold for non-ASCII bytes.
  for (std::size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

const char* ScreenOrientationName(ScreenOrientation o) {
  switch (o) {
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    case ScreenOrientation::AutoRotation: return "AutoRotation";
  }
  // Reached only for a value outside the enumerators. The switch has no default label, so
  // compilers can warn when a new enumerator lacks a case.
  return "";
}

// Gives text such as "320x50". The FullWidth marker is spelled out instead of printed as a number,
// so a full-width banner of height 50 becomes "FullWidthx50".
std::string AdSizeName(AdSize size) {
  return (size.width == AdSize::FullWidth ? std::string("FullWidth") : std::to_string(size.width)) + "x" +
         std::to_string(size.height);
}

const char* AdPositionName(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
  }
  return "";
}

std::string ResponseInfo::ToString() const {
  return "{ \"Response ID\": \"" + responseId + "\", \"Mediation Adapter Class Name\": \"" + adapterClassName +
         "\", \"Ad Unit ID\": \"" + adUnitId + "\" }";
}

std::string AdError::ToString() const {
  return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

// --- BannerView ------------------------------------------------------------

void BannerView::LoadAd(const AdRequest&) {
  // The request is ignored. A handle without an SDK pointer does nothing, and the same guard
  // stands in the other handle methods, so empty handles can be called freely.
  if (sdk_) sdk_->LoadBanner(index_);
}
void BannerView::Show() {
  if (sdk_) sdk_->SetBannerVisible(index_, true);
}
void BannerView::Hide() {
  if (sdk_) sdk_->SetBannerVisible(index_, false);
}
void BannerView::Destroy() {
  if (sdk_) sdk_->DestroyBanner(index_);
}
ResponseInfo BannerView::GetResponseInfo() const {
  // The destroyed flag is not tested, so the response of the last filled load can still be read
  // after Destroy. The unit identifier, size and position below behave the same way.
  auto* b = sdk_ ? sdk_->Banner(index_) : nullptr;
  return b ? b->response : ResponseInfo{};
}

// Each accessor returns a reference to the event stored in the slot, so every copy of a handle
// subscribes to the same list. A missing or destroyed banner gives a reference made from a null
// pointer, which keeps new handlers off a list that Destroy has already cleared. Events without
// arguments leave the variadic part empty.
#define HOLDOUT_BANNER_EVENT(Name, member, ...)                  \
  EventRef<__VA_ARGS__> BannerView::Name() const {               \
    auto* b = sdk_ ? sdk_->Banner(index_) : nullptr;              \
    return EventRef<__VA_ARGS__>(b && !b->destroyed ? &b->member : nullptr); \
  }
HOLDOUT_BANNER_EVENT(OnBannerAdLoaded, loadedEvent)
HOLDOUT_BANNER_EVENT(OnBannerAdLoadFailed, loadFailedEvent, const LoadAdError&)
HOLDOUT_BANNER_EVENT(OnAdPaid, paidEvent, const AdValue&)
HOLDOUT_BANNER_EVENT(OnAdImpressionRecorded, impressionEvent)
HOLDOUT_BANNER_EVENT(OnAdClicked, clickedEvent)
HOLDOUT_BANNER_EVENT(OnAdFullScreenContentOpened, openedEvent)
HOLDOUT_BANNER_EVENT(OnAdFullScreenContentClosed, closedEvent)
#undef HOLDOUT_BANNER_EVENT

bool BannerView::IsDestroyed() const {
  auto* b = sdk_ ? sdk_->Banner(index_) : nullptr;
  // A handle with no slot counts as destroyed, so callers need a single test for an unusable
  // banner.
  return !b || b->destroyed;
}
bool BannerView::IsVisible() const {
  auto* b = sdk_ ? sdk_->Banner(index_) : nullptr;
  // This is the state asked for by Show and Hide, true even before an ad has loaded. DestroyBanner
  // clears visible and loaded, so neither getter has to test destroyed.
  return b && b->visible;
}
bool BannerView::IsLoaded() const {
  auto* b = sdk_ ? sdk_->Banner(index_) : nullptr;
  return b && b->loaded;
}
std::string BannerView::adUnitId() const {
  auto* b = sdk_ ? sdk_->Banner(index_) : nullptr;
  return b ? b->unitId : std::string();
}
AdSize BannerView::size() const {
  auto* b = sdk_ ? sdk_->Banner(index_) : nullptr;
  return b ? b->size : AdSize{};
}
AdPosition BannerView::position() const {
  auto* b = sdk_ ? sdk_->Banner(index_) : nullptr;
  return b ? b->position : AdPosition::Top;
}

// --- full-screen handles -------------------------------------------------

bool FullScreenAd::CanShowAd() const {
  auto* s = sdk_ ? sdk_->FullScreen(index_) : nullptr;
  if (!s) return false;
  // A slot exists only once its load has filled, so no loaded flag is needed. The answer covers
  // this ad alone: it stays true while another ad is on screen, a case that ShowFullScreen turns
  // away.
  const bool ready = !s->destroyed && !s->used;
  sdk_->RecordCall(s->format, "CanShowAd", s->unitId, CallOutcome::Accepted, ready ? "ready" : "not ready");
  return ready;
}
void FullScreenAd::Destroy() {
  if (sdk_) sdk_->DestroyFullScreen(index_);
}
ResponseInfo FullScreenAd::GetResponseInfo() const {
  auto* s = sdk_ ? sdk_->FullScreen(index_) : nullptr;
  return s ? s->response : ResponseInfo{};
}
void FullScreenAd::ShowWithReward(std::function<void(Reward)> onReward, ObjectRef owner) {
  // Common path for the Show of all four full-screen formats. The formats without a reward pass an
  // empty callback and an unset owner.
  if (sdk_) sdk_->ShowFullScreen(index_, std::move(onReward), owner);
}

// Same scheme as the banner events: the reference points into the slot, or is made from null once
// the ad is destroyed.
#define HOLDOUT_FULLSCREEN_EVENT(Name, member, ...)                              \
  EventRef<__VA_ARGS__> FullScreenAd::Name() const {                             \
    auto* s = sdk_ ? sdk_->FullScreen(index_) : nullptr;                          \
    return EventRef<__VA_ARGS__>(s && !s->destroyed ? &s->member : nullptr);      \
  }
HOLDOUT_FULLSCREEN_EVENT(OnAdPaid, paidEvent, const AdValue&)
HOLDOUT_FULLSCREEN_EVENT(OnAdImpressionRecorded, impressionEvent)
HOLDOUT_FULLSCREEN_EVENT(OnAdClicked, clickedEvent)
HOLDOUT_FULLSCREEN_EVENT(OnAdFullScreenContentOpened, openedEvent)
HOLDOUT_FULLSCREEN_EVENT(OnAdFullScreenContentClosed, closedEvent)
HOLDOUT_FULLSCREEN_EVENT(OnAdFullScreenContentFailed, failedEvent, const AdError&)
#undef HOLDOUT_FULLSCREEN_EVENT

bool FullScreenAd::IsDestroyed() const {
  auto* s = sdk_ ? sdk_->FullScreen(index_) : nullptr;
  return !s || s->destroyed;
}
bool FullScreenAd::IsShowing() const {
  auto* s = sdk_ ? sdk_->FullScreen(index_) : nullptr;
  return s && s->showing;
}
std::string FullScreenAd::adUnitId() const {
  auto* s = sdk_ ? sdk_->FullScreen(index_) : nullptr;
  return s ? s->unitId : std::string();
}

void InterstitialAd::Load(MobileAds& sdk, const std::string& adUnitId, const AdRequest&, LoadCallback callback,
                          ObjectRef owner) {
  // The completion callback keeps this raw pointer and builds the handle from it, so the MobileAds
  // object must outlive the pending load.
  MobileAds* p = &sdk;
  // Portrait only fills the parameter here; LoadFullScreen puts the orientation in the call record
  // for app open ads alone.
  sdk.LoadFullScreen(
      AdFormat::Interstitial, adUnitId, ScreenOrientation::Portrait,
      [p, callback = std::move(callback)](std::uint32_t index, std::optional<LoadAdError> error) {
        // The callback gets one of three results: a usable handle with no error, an empty handle
        // with an error, or an empty handle with no error. Callers therefore have to test the
        // handle as well as the error.
        if (callback) callback(index == MobileAds::kNone ? InterstitialAd() : InterstitialAd(p, index), error);
      },
      owner);
}
void InterstitialAd::Show() { ShowWithReward(nullptr, {}); }

void RewardedAd::Load(MobileAds& sdk, const std::string& adUnitId, const AdRequest&, LoadCallback callback,
                      ObjectRef owner) {
  MobileAds* p = &sdk;
  sdk.LoadFullScreen(
      AdFormat::Rewarded, adUnitId, ScreenOrientation::Portrait,
      [p, callback = std::move(callback)](std::uint32_t index, std::optional<LoadAdError> error) {
        if (callback) callback(index == MobileAds::kNone ? RewardedAd() : RewardedAd(p, index), error);
      },
      owner);
}
void RewardedAd::Show(std::function<void(Reward)> userRewardEarnedCallback, ObjectRef owner) {
  ShowWithReward(std::move(userRewardEarnedCallback), owner);
}

void RewardedInterstitialAd::Load(MobileAds& sdk, const std::string& adUnitId, const AdRequest&,
                                  LoadCallback callback, ObjectRef owner) {
  MobileAds* p = &sdk;
  sdk.LoadFullScreen(
      AdFormat::RewardedInterstitial, adUnitId, ScreenOrientation::Portrait,
      [p, callback = std::move(callback)](std::uint32_t index, std::optional<LoadAdError> error) {
        if (callback)
          callback(index == MobileAds::kNone ? RewardedInterstitialAd() : RewardedInterstitialAd(p, index), error);
      },
      owner);
}
void RewardedInterstitialAd::Show(std::function<void(Reward)> userRewardEarnedCallback, ObjectRef owner) {
  ShowWithReward(std::move(userRewardEarnedCallback), owner);
}

void AppOpenAd::Load(MobileAds& sdk, const std::string& adUnitId, ScreenOrientation orientation, const AdRequest&,
                     LoadCallback callback, ObjectRef owner) {
  MobileAds* p = &sdk;
  // Unlike the other formats, the caller's orientation is passed on. It is kept in the slot and
  // read back through orientation().
  sdk.LoadFullScreen(
      AdFormat::AppOpen, adUnitId, orientation,
      [p, callback = std::move(callback)](std::uint32_t index, std::optional<LoadAdError> error) {
        if (callback) callback(index == MobileAds::kNone ? AppOpenAd() : AppOpenAd(p, index), error);
      },
      owner);
}
void AppOpenAd::Show() { ShowWithReward(nullptr, {}); }
ScreenOrientation AppOpenAd::orientation() const {
  auto* s = sdk_ ? sdk_->FullScreen(index_) : nullptr;
  return s ? s->orientation : ScreenOrientation::Portrait;
}
UtcTime AppOpenAd::loadedAt() const {
  auto* s = sdk_ ? sdk_->FullScreen(index_) : nullptr;
  // The time at which the load completed, not when it was requested. An empty handle gives a
  // default UtcTime.
  return s ? s->loadedAt : UtcTime{};
}

// --- MobileAds -------------------------------------------------------------

void MobileAds::BannerSlot::ClearEvents() {
  // An event added to the slot needs a line here too, or its handlers, with whatever they capture,
  // would outlive Destroy.
  loadedEvent.Clear();
  loadFailedEvent.Clear();
  paidEvent.Clear();
  impressionEvent.Clear();
  clickedEvent.Clear();
  openedEvent.Clear();
  closedEvent.Clear();
}

void MobileAds::FullScreenSlot::ClearEvents() {
  paidEvent.Clear();
  impressionEvent.Clear();
  clickedEvent.Clear();
  openedEvent.Clear();
  closedEvent.Clear();
  failedEvent.Clear();
}

MobileAds::MobileAds(ServiceContext& ctx, NetworkProfile profile)
    : AdNetworkSimulator(AdNetwork::AdMob, ctx, std::move(profile), AdMobStockErrors()) {}

MobileAds::~MobileAds() = default;

// Google's published test unit identifiers. Banner and MRec share one, and each has the form that
// IsValidAdUnitId accepts.
const char* MobileAds::TestUnitId(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
    case AdFormat::MRec: return "ca-app-pub-3940256099942544/6300978111";
    case AdFormat::Interstitial: return "ca-app-pub-3940256099942544/1033173712";
    case AdFormat::Rewarded: return "ca-app-pub-3940256099942544/5224354917";
    case AdFormat::RewardedInterstitial: return "ca-app-pub-3940256099942544/5354046379";
    case AdFormat::AppOpen: return "ca-app-pub-3940256099942544/9257395921";
  }
  return "";
}

bool MobileAds::IsValidAdUnitId(const std::string& id) {
  static constexpr std::string_view kPrefix = "ca-app-pub-";
  // The length is tested first, which keeps the index of the slash in range. The prefix has 11
  // characters, so a valid identifier has 11 + 16 + 1 + 10 = 38: digits at 11 to 26, the slash at
  // 27 and digits at 28 to 37. Only the form is checked, not whether the unit exists.
  return id.size() == kPrefix.size() + 16 + 1 + 10 && id.compare(0, kPrefix.size(), kPrefix) == 0 &&
         AllDigits(id, kPrefix.size(), 16) && id[kPrefix.size() + 16] == '/' &&
         AllDigits(id, kPrefix.size() + 17, 10);
}

std::string MobileAds::CodeName(int code) const { return "code " + std::to_string(code); }

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
  iOSAppPauseOnBackground_ = pause;
  RecordCall(std::nullopt, "SetiOSAppPauseOnBackground", {}, CallOutcome::Accepted, pause ? "true" : "false");
}

void MobileAds::SetRequestConfiguration(RequestConfiguration configuration) {
  // The list for the call record, such as "A,B", has to be built before the configuration is moved
  // into the member.
  std::string devices;
  for (const auto& d : configuration.TestDeviceIds) devices += (devices.empty() ? "" : ",") + d;
  requestConfiguration_ = std::move(configuration);
  RecordCall(std::nullopt, "SetRequestConfiguration", {}, CallOutcome::Accepted, "test devices: " + devices);
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete, ObjectRef owner) {
  // Shared by both branches below, so a repeated Initialize call also gets its own status and its
  // own recorded event. A failed initialisation is reported as NotReady with the error text as
  // description.
  auto report = [this, onComplete = std::move(onComplete), owner](bool ok) {
    InitializationStatus status;
    AdapterStatus adapter;
    adapter.InitializationState = ok ? AdapterStatus::State::Ready : AdapterStatus::State::NotReady;
    adapter.Description = ok ? "Ready" : initError().message;
    status.adapters[kAdapter] = adapter;
    RecordEvent(std::nullopt, "OnInitializationComplete", {}, ok ? "Ready" : "NotReady");
    // An unset owner means the callback has no lifetime condition. If an owner was given and is
    // gone by now, the callback is skipped, though the event has already been recorded.
    if (onComplete && (!owner.IsSet() || owner.Get())) onComplete(status);
  };
  if (BeginInit(report)) {
    RecordCall(std::nullopt, "Initialize", {}, CallOutcome::Accepted);
  } else {
    RecordCall(std::nullopt, "Initialize", {}, CallOutcome::Ignored, "already initialising");
    // A later call does not start a second initialisation; it waits for the result of the first.
    // The extra post keeps onComplete from running inside this call if the result is already
    // known.
    AfterInit([this, report](bool ok) { Post(0.0, [report, ok] { report(ok); }); }, BeforeInit::Proceed);
  }
}

void MobileAds::ExecuteInUpdate(std::function<void()> action) {
  RecordCall(std::nullopt, "ExecuteInUpdate", {}, CallOutcome::Accepted);
  Post(0.0, std::move(action));
}

BannerView MobileAds::CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) {
  // The slot is allocated separately, so its address stays the same when banners_ grows. An event
  // handler may therefore create another banner while this one's event is being raised.
  auto slot = std::make_unique<BannerSlot>();
  slot->unitId = adUnitId;
  slot->size = size;
  slot->position = position;
  banners_.push_back(std::move(slot));
  // The position in banners_ is the handle's identity for good, which is why slots must never be
  // erased or reordered. The unit identifier is not checked here but at each load.
  const auto index = static_cast<std::uint32_t>(banners_.size() - 1);
  RecordCall(AdFormat::Banner, "CreateBannerView", adUnitId, CallOutcome::Accepted,
             AdSizeName(size) + " " + AdPositionName(position));
  return BannerView(this, index);
}

// Builds fresh handles in creation order, leaving out destroyed banners.
std::vector<BannerView> MobileAds::LiveBannerViews() {
  std::vector<BannerView> out;
  for (std::uint32_t i = 0; i < banners_.size(); ++i)
    if (!banners_[i]->destroyed) out.push_back(BannerView(this, i));
  return out;
}

// An index out of range gives null. A destroyed banner still gives its slot, so callers that care
// must test the flag themselves.
MobileAds::BannerSlot* MobileAds::Banner(std::uint32_t index) const {
  return index < banners_.size() ? banners_[index].get() : nullptr;
}

MobileAds::FullScreenSlot* MobileAds::FullScreen(std::uint32_t index) const {
  return index < fullScreen_.size() ? fullScreen_[index].get() : nullptr;
}

ResponseInfo MobileAds::NextResponse(const std::string& unitId) {
  // The counter is shared by banners and full-screen ads, so response identifiers do not repeat
  // across formats within one MobileAds object.
  return ResponseInfo{"sim-admob-" + std::to_string(nextResponse_++), kAdapter, unitId};
}

LoadAdError MobileAds::MakeLoadError(const ProfileError& entry, const std::string& unitId) {
  LoadAdError e;
  e.code = entry.code;
  e.message = entry.message;
  // A failed load has no response identifier and no adapter; only the unit is filled in.
  e.response = ResponseInfo{{}, {}, unitId};
  return e;
}

void MobileAds::LoadBanner(std::uint32_t index) {
  BannerSlot* b = Banner(index);
  if (!b || b->destroyed) {
    RecordCall(AdFormat::Banner, "LoadAd", b ? b->unitId : std::string(), CallOutcome::Ignored, "destroyed");
    return;
  }
  ++counters(AdFormat::Banner).loadRequests;
  // The outcome is drawn now, so the call record can already say whether the load will fill. The
  // record does not foresee initialisation: a load marked WillFill still fails with the
  // notInitialized error if initialisation does.
  const LoadDecision d = DecideLoad(AdFormat::Banner, IsValidAdUnitId(b->unitId));
  RecordCall(AdFormat::Banner, "LoadAd", b->unitId, d.fill ? CallOutcome::WillFill : CallOutcome::WillFail,
             d.fill ? std::string() : Describe(d.error));
  AfterInit(
      [this, index, d](bool initOk) {
        const double latency = d.latency;
        Post(latency, [this, index, d, initOk] {
          BannerSlot* slot = Banner(index);
          // The banner may have been destroyed while the load was pending. Such a load counts as a
          // request but neither as loaded nor as failed.
          if (!slot || slot->destroyed) return;
          if (d.fill && initOk) {
            slot->loaded = true;
            // A banner can be loaded repeatedly. Clearing the flag lets each new ad earn its own
            // impression and revenue. A failed reload leaves these fields alone, so the previous
            // ad stays loaded.
            slot->impressionRecorded = false;
            slot->click = d.click;
            slot->revenueMicros = d.revenueMicros;
            slot->response = NextResponse(slot->unitId);
            ++counters(AdFormat::Banner).loaded;
            RecordEvent(AdFormat::Banner, "OnBannerAdLoaded", slot->unitId);
            slot->loadedEvent.Invoke();
            // Covers a banner that was made visible before its ad arrived. The opposite order is
            // handled by the post in SetBannerVisible.
            MaybeRecordBannerImpression(index);
          } else {
            const LoadAdError error = MakeLoadError(initOk ? d.error : stock().notInitialized, slot->unitId);
            ++counters(AdFormat::Banner).loadFailures;
            RecordEvent(AdFormat::Banner, "OnBannerAdLoadFailed", slot->unitId, error.ToString());
            slot->loadFailedEvent.Invoke(error);
          }
        });
      },
      BeforeInit::Proceed);
}

void MobileAds::SetBannerVisible(std::uint32_t index, bool visible) {
  BannerSlot* b = Banner(index);
  const char* op = visible ? "Show" : "Hide";
  if (!b || b->destroyed) {
    RecordCall(AdFormat::Banner, op, b ? b->unitId : std::string(), CallOutcome::Ignored, "destroyed");
    return;
  }
  if (visible) ++counters(AdFormat::Banner).showRequests;
  b->visible = visible;
  RecordCall(AdFormat::Banner, op, b->unitId, CallOutcome::Accepted, b->loaded ? "" : "no ad loaded yet");
  // Posted so that the impression handlers do not run inside Show. If nothing has loaded yet the
  // check does nothing, and the load repeats it on completion.
  if (visible) Post(0.0, [this, index] { MaybeRecordBannerImpression(index); });
}

void MobileAds::MaybeRecordBannerImpression(std::uint32_t index) {
  BannerSlot* b = Banner(index);
  // An impression needs a live banner that is both visible and loaded, and counts once per loaded
  // ad. Hiding and showing the same ad again adds no revenue.
  if (!b || b->destroyed || !b->visible || !b->loaded || b->impressionRecorded) return;
  b->impressionRecorded = true;
  AdCounters& c = counters(AdFormat::Banner);
  ++c.opened;
  ++c.impressions;
  c.revenueMicros += b->revenueMicros;
  // Copied before any handler runs, so the paid event reports the amount just added to the
  // counters.
  const AdValue value{b->revenueMicros, profile().format(AdFormat::Banner).currency,
                      AdValue::PrecisionType::Estimated};
  RecordEvent(AdFormat::Banner, "OnAdImpressionRecorded", b->unitId);
  b->impressionEvent.Invoke();
  b = Banner(index);
  // The impression handler may have destroyed the banner, in which case the paid event and the
  // click are dropped, although the counters already include the impression.
  if (b->destroyed) return;
  RecordEvent(AdFormat::Banner, "OnAdPaid", b->unitId, std::to_string(value.Value) + " " + value.CurrencyCode);
  b->paidEvent.Invoke(value);
  if (!b->click) return;
  // The constant serves twice: as the wait before the click and as the time the overlay stays
  // open. With 1.0, an impression at second 0 gives the click and opened events at about 1 and the
  // closed event at about 2.
  Post(kBannerOverlaySeconds, [this, index] {
    BannerSlot* s = Banner(index);
    if (!s || s->destroyed) return;
    ++counters(AdFormat::Banner).clicks;
    RecordEvent(AdFormat::Banner, "OnAdClicked", s->unitId);
    s->clickedEvent.Invoke();
    if (s->destroyed) return;
    RecordEvent(AdFormat::Banner, "OnAdFullScreenContentOpened", s->unitId);
    s->openedEvent.Invoke();
    Post(kBannerOverlaySeconds, [this, index] {
      BannerSlot* t = Banner(index);
      if (!t || t->destroyed) return;
      RecordEvent(AdFormat::Banner, "OnAdFullScreenContentClosed", t->unitId);
      t->closedEvent.Invoke();
    });
  });
}

void MobileAds::DestroyBanner(std::uint32_t index) {
  BannerSlot* b = Banner(index);
  if (!b || b->destroyed) {
    RecordCall(AdFormat::Banner, "Destroy", b ? b->unitId : std::string(), CallOutcome::Ignored, "destroyed");
    return;
  }
  // The slot stays in banners_ so that other handles keep a valid index. Posted steps that are
  // still pending see this flag and stop.
  b->destroyed = true;
  b->visible = false;
  b->loaded = false;
  b->ClearEvents();
  RecordCall(AdFormat::Banner, "Destroy", b->unitId, CallOutcome::Accepted);
}

void MobileAds::LoadFullScreen(AdFormat format, const std::string& unitId, ScreenOrientation orientation,
                               FullScreenDone done, ObjectRef owner) {
  ++counters(format).loadRequests;
  const LoadDecision d = DecideLoad(format, IsValidAdUnitId(unitId));
  std::string detail = d.fill ? std::string() : Describe(d.error);
  // For app open ads the orientation leads the detail: "Portrait" alone for a load that will fill,
  // or "Portrait" followed by the error description.
  if (format == AdFormat::AppOpen) detail = ScreenOrientationName(orientation) + (detail.empty() ? "" : " " + detail);
  RecordCall(format, "Load", unitId, d.fill ? CallOutcome::WillFill : CallOutcome::WillFail, detail);
  AfterInit(
      [this, format, unitId, orientation, d, done = std::move(done), owner](bool initOk) {
        Post(d.latency, [this, format, unitId, orientation, d, done, owner, initOk] {
          // Tested on completion, not at the call, because the owner may vanish during the wait.
          // The load is still counted and recorded, and a filled slot is still created, but the
          // caller never gets a handle to it.
          const bool ownerGone = owner.IsSet() && !owner.Get();
          if (d.fill && initOk && !d.nullResult) {
            auto slot = std::make_unique<FullScreenSlot>();
            slot->format = format;
            slot->unitId = unitId;
            slot->orientation = orientation;
            slot->loadedAt = context().clock.UtcNow();
            slot->response = NextResponse(unitId);
            fullScreen_.push_back(std::move(slot));
            ++counters(format).loaded;
            RecordEvent(format, "OnAdLoaded", unitId);
            if (!ownerGone) done(static_cast<std::uint32_t>(fullScreen_.size() - 1), std::nullopt);
          } else if (d.fill && initOk) {
            // The load filled but yields neither an ad nor an error. It is recorded as loaded, yet
            // raises neither the loaded nor the loadFailures counter.
            RecordEvent(format, "OnAdLoaded", unitId, "no ad and no error");
            if (!ownerGone) done(kNone, std::nullopt);
          } else {
            const LoadAdError error = MakeLoadError(initOk ? d.error : stock().notInitialized, unitId);
            ++counters(format).loadFailures;
            RecordEvent(format, "OnAdFailedToLoad", unitId, error.ToString());
            if (!ownerGone) done(kNone, error);
          }
        });
      },
      BeforeInit::Proceed);
}

void MobileAds::ShowFullScreen(std::uint32_t index, std::function<void(Reward)> onReward, ObjectRef owner) {
  FullScreenSlot* s = FullScreen(index);
  if (!s) return;
  const AdFormat format = s->format;
  if (s->destroyed) {
    RecordCall(format, "Show", s->unitId, CallOutcome::Ignored, "destroyed");
    return;
  }
  ++counters(format).showRequests;
  // Counts the failure at once but posts the event, so OnAdFullScreenContentFailed is not raised
  // inside Show. It is dropped if the ad is destroyed before then.
  auto fail = [this, index, format](AdError error) {
    ++counters(format).showFailures;
    Post(0.0, [this, index, format, error] {
      FullScreenSlot* slot = FullScreen(index);
      if (!slot || slot->destroyed) return;
      RecordEvent(format, "OnAdFullScreenContentFailed", slot->unitId, error.ToString());
      slot->failedEvent.Invoke(error);
    });
  };
  // Tested before the check for another ad, so a second Show on the ad now on screen reports
  // AdReused, not AdAlreadyShowing.
  if (s->used) {
    RecordCall(format, "Show", s->unitId, CallOutcome::NotReady, "already shown");
    fail(AdError{AdMobErrorCode::AdReused, "The ad has already been shown."});
    return;
  }
  // This refusal leaves used unset, so the same ad can be shown once the other has finished.
  if (showing_ != kNone) {
    RecordCall(format, "Show", s->unitId, CallOutcome::NotReady, "another full-screen ad is showing");
    fail(AdError{AdMobErrorCode::AdAlreadyShowing, "Another full-screen ad is already showing."});
    return;
  }
  const ShowDecision d = DecideShow(format);
  // Set before the outcome is examined, so a show that fails also uses up the ad: a retry gets
  // AdReused and a new load is needed.
  s->used = true;
  if (d.ending == ShowEnding::Failed) {
    RecordCall(format, "Show", s->unitId, CallOutcome::ShowFails, Describe(d.error));
    fail(AdError{d.error.code, d.error.message});
    return;
  }
  const bool rewarded = format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
  // Only the rewarded formats can be closed early; the others run to the end.
  const bool skipped = rewarded && d.ending == ShowEnding::Skipped;
  RecordCall(format, "Show", s->unitId, CallOutcome::WillShow, skipped ? "Skipped" : "Completed");
  s->showing = true;
  // Blocks other full-screen ads until the closing step below has run.
  showing_ = index;
  const FormatProfile& p = profile().format(format);
  const AdValue value{d.revenueMicros, p.currency, AdValue::PrecisionType::Estimated};
  const Reward reward{p.rewardType, p.rewardAmount};

  Post(0.0, [this, index, format, value] {
    FullScreenSlot* slot = FullScreen(index);
    // Counters are updated before the destroyed test, so an ad destroyed right after Show still
    // counts as opened, with its impression and revenue. The test is repeated after each event
    // because its handler may destroy the ad.
    AdCounters& c = counters(format);
    ++c.opened;
    ++c.impressions;
    c.revenueMicros += value.Value;
    if (slot->destroyed) return;
    RecordEvent(format, "OnAdFullScreenContentOpened", slot->unitId);
    slot->openedEvent.Invoke();
    if (slot->destroyed) return;
    RecordEvent(format, "OnAdImpressionRecorded", slot->unitId);
    slot->impressionEvent.Invoke();
    if (slot->destroyed) return;
    RecordEvent(format, "OnAdPaid", slot->unitId, std::to_string(value.Value) + " " + value.CurrencyCode);
    slot->paidEvent.Invoke(value);
  });
  if (d.click) {
    // The click falls halfway through the show: with a duration of 10 seconds it comes at about 5
    // and the closing step at about 10.
    Post(d.duration / 2.0, [this, index, format] {
      FullScreenSlot* slot = FullScreen(index);
      ++counters(format).clicks;
      if (slot->destroyed) return;
      RecordEvent(format, "OnAdClicked", slot->unitId);
      slot->clickedEvent.Invoke();
    });
  }
  Post(d.duration, [this, index, format, skipped, rewarded, reward, onReward = std::move(onReward), owner] {
    FullScreenSlot* slot = FullScreen(index);
    AdCounters& c = counters(format);
    // Runs even for a destroyed ad, because this is the only place that releases showing_.
    // Returning before it would block every later full-screen show.
    slot->showing = false;
    if (showing_ == index) showing_ = kNone;
    if (skipped) ++c.skipped;
    else ++c.completed;
    // The reward comes before the closed event and only for a show that ran to the end. The
    // rewards counter goes up even if the ad was destroyed, but then the callback is not called.
    if (rewarded && !skipped) {
      ++c.rewards;
      if (!slot->destroyed) {
        RecordEvent(format, "OnUserEarnedReward", slot->unitId,
                    reward.Type + " " + std::to_string(reward.Amount));
        if (onReward && (!owner.IsSet() || owner.Get())) onReward(reward);
      }
    }
    // Tested again because the reward callback may itself destroy the ad.
    if (slot->destroyed) return;
    RecordEvent(format, "OnAdFullScreenContentClosed", slot->unitId, skipped ? "Skipped" : "Completed");
    slot->closedEvent.Invoke();
  });
}

void MobileAds::DestroyFullScreen(std::uint32_t index) {
  FullScreenSlot* s = FullScreen(index);
  if (!s) return;
  if (s->destroyed) {
    RecordCall(s->format, "Destroy", s->unitId, CallOutcome::Ignored, "destroyed");
    return;
  }
  // Neither the slot's showing flag nor showing_ is touched. An ad destroyed on screen falls
  // silent at once but still holds the screen until its duration has passed, so another Show
  // before then reports AdAlreadyShowing.
  s->destroyed = true;
  s->ClearEvents();
  RecordCall(s->format, "Destroy", s->unitId, CallOutcome::Accepted);
}

}  // namespace Holdout::Services
