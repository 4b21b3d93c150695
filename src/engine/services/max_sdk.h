#pragma once
// The simulated AppLovin MAX SDK: SDK key and initialisation, interstitial,
// rewarded and rewarded-interstitial ads by unit identifier (load, readiness,
// show), banners and MRECs (create, show, hide, destroy), and the callback
// lists of MaxSdkCallbacks. Names follow the SDK:
//
//   max.callbacks.OnSdkInitializedEvent += [](const MaxSdkBase::SdkConfiguration&) { ... };
//   max.SetSdkKey(key);
//   max.InitializeSdk();
//   max.callbacks.Interstitial.OnAdLoadedEvent += [](const std::string& unit, const MaxSdkBase::AdInfo&) { ... };
//   max.LoadInterstitial(unit);
//   if (max.IsInterstitialReady(unit)) max.ShowInterstitial(unit);
//
// Callbacks are delivered by the service pump on a later frame, never inside
// the call. Unit identifiers must look like MAX's (16 hexadecimal digits);
// anything else fails to load with InvalidAdUnitId. Loads before
// InitializeSdk fail with SdkNotInitialized; loads during it wait for it.
// Showing an ad that is not ready reports OnAdDisplayFailedEvent with
// FullscreenAdNotReady. Banners and MRECs start loading when created and stay
// hidden until shown.
#include <cstdint>
#include <map>
#include <string>

#include "engine/services/ad_errors.h"
#include "engine/services/ad_network_simulator.h"
#include "engine/services/service_event.h"

namespace Holdout::Services {

struct MaxSdkBase {
  enum class BannerPosition { TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight };
  using AdViewPosition = BannerPosition;

  struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    static Color clear() { return {}; }
    bool operator==(const Color&) const = default;
  };

  struct SdkConfiguration {
    bool IsSuccessfullyInitialized = false;
    std::string CountryCode;
  };

  struct AdInfo {
    std::string AdUnitIdentifier;
    std::string AdFormat;  // "INTER", "REWARDED", "REWARDED_INTER", "BANNER", "MREC"
    std::string NetworkName = "AppLovin";
    std::string Placement;
    std::string CreativeIdentifier;
    double Revenue = 0.0;  // [currency units] (micros / 1e6)
    std::string RevenuePrecision = "estimated";
  };

  struct ErrorInfo {
    MaxErrorCode Code = MaxErrorCode::Unspecified;
    std::string Message;
  };

  struct Reward {
    std::string Label;
    int Amount = 0;
  };
};
const char* BannerPositionName(MaxSdkBase::BannerPosition p);

struct MaxSdkCallbacks {
  using Unit = const std::string&;
  using Info = const MaxSdkBase::AdInfo&;
  using Error = const MaxSdkBase::ErrorInfo&;

  struct FullScreen {
    Event<Unit, Info> OnAdLoadedEvent;
    Event<Unit, Error> OnAdLoadFailedEvent;
    Event<Unit, Info> OnAdDisplayedEvent;
    Event<Unit, Error, Info> OnAdDisplayFailedEvent;
    Event<Unit, Info> OnAdClickedEvent;
    Event<Unit, Info> OnAdHiddenEvent;
    Event<Unit, Info> OnAdRevenuePaidEvent;
    Event<Unit, const MaxSdkBase::Reward&, Info> OnAdReceivedRewardEvent;  // rewarded formats only
  };
  struct AdView {
    Event<Unit, Info> OnAdLoadedEvent;
    Event<Unit, Error> OnAdLoadFailedEvent;
    Event<Unit, Info> OnAdClickedEvent;
    Event<Unit, Info> OnAdRevenuePaidEvent;
  };

  Event<const MaxSdkBase::SdkConfiguration&> OnSdkInitializedEvent;
  FullScreen Interstitial;
  FullScreen Rewarded;
  FullScreen RewardedInterstitial;
  AdView Banner;
  AdView MRec;
};

class MaxSdk : public MaxSdkBase, public AdNetworkSimulator {
 public:
  explicit MaxSdk(ServiceContext& ctx, NetworkProfile profile = DefaultAdNetworkProfiles().network(AdNetwork::AppLovin));
  ~MaxSdk() override;

  static bool IsValidAdUnitId(const std::string& adUnitId);

  MaxSdkCallbacks callbacks;

  void SetSdkKey(std::string sdkKey);
  const std::string& sdkKey() const { return sdkKey_; }
  // Initialisation without an SDK key fails. OnSdkInitializedEvent is raised
  // either way, with IsSuccessfullyInitialized telling which.
  void InitializeSdk();
  bool IsInitialized() const { return initState() == InitState::Succeeded; }

  void LoadInterstitial(const std::string& adUnitId);
  bool IsInterstitialReady(const std::string& adUnitId) const;
  void ShowInterstitial(const std::string& adUnitId);

  void LoadRewardedAd(const std::string& adUnitId);
  bool IsRewardedAdReady(const std::string& adUnitId) const;
  void ShowRewardedAd(const std::string& adUnitId);

  void LoadRewardedInterstitialAd(const std::string& adUnitId);
  bool IsRewardedInterstitialAdReady(const std::string& adUnitId) const;
  void ShowRewardedInterstitialAd(const std::string& adUnitId);

  void CreateBanner(const std::string& adUnitId, BannerPosition position);
  void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
  void ShowBanner(const std::string& adUnitId);
  void HideBanner(const std::string& adUnitId);
  void DestroyBanner(const std::string& adUnitId);

  void CreateMRec(const std::string& adUnitId, AdViewPosition position);
  void ShowMRec(const std::string& adUnitId);
  void HideMRec(const std::string& adUnitId);
  void DestroyMRec(const std::string& adUnitId);

  void ShowMediationDebugger();

  // State, for tests and reports.
  bool IsBannerCreated(const std::string& adUnitId) const { return FindView(AdFormat::Banner, adUnitId) != nullptr; }
  bool IsBannerShowing(const std::string& adUnitId) const;  // shown and loaded
  bool IsMRecShowing(const std::string& adUnitId) const;
  BannerPosition BannerPositionOf(const std::string& adUnitId) const;
  Color BannerBackgroundColor(const std::string& adUnitId) const;
  bool IsShowingFullScreenAd() const { return showing_; }

 private:
  struct FullScreenUnit {
    bool ready = false;
    std::int64_t revenueMicros = 0;
  };
  struct ViewUnit {
    BannerPosition position = BannerPosition::BottomCenter;
    Color background;
    bool visible = false;
    bool loaded = false;
    bool impressionRecorded = false;
    bool click = false;
    std::int64_t revenueMicros = 0;
    std::uint64_t generation = 0;  // a destroyed and recreated view ignores the old one's callbacks
  };

  std::string CodeName(int code) const override;
  static const char* FormatTag(AdFormat format);
  MaxSdkCallbacks::FullScreen& FullScreenEvents(AdFormat format);
  MaxSdkCallbacks::AdView& ViewEvents(AdFormat format);
  AdInfo MakeInfo(AdFormat format, const std::string& unit, std::int64_t revenueMicros) const;
  static ErrorInfo MakeError(const ProfileError& entry) {
    return ErrorInfo{static_cast<MaxErrorCode>(entry.code), entry.message};
  }

  void LoadFullScreen(AdFormat format, const std::string& unit, const char* operation);
  // Records the query as `operation` unless that is null (internal checks).
  bool IsReady(AdFormat format, const std::string& unit, const char* operation) const;
  void ShowFullScreen(AdFormat format, const std::string& unit, const char* operation);

  const ViewUnit* FindView(AdFormat format, const std::string& unit) const;
  void CreateView(AdFormat format, const std::string& unit, BannerPosition position, const char* operation);
  void SetViewVisible(AdFormat format, const std::string& unit, bool visible, const char* operation);
  void DestroyView(AdFormat format, const std::string& unit, const char* operation);
  void MaybeRecordViewImpression(AdFormat format, const std::string& unit, std::uint64_t generation);

  std::string sdkKey_;
  std::map<std::string, FullScreenUnit> fullScreen_[kAdFormatCount];
  std::map<std::string, ViewUnit> views_[kAdFormatCount];
  std::uint64_t nextGeneration_ = 1;
  bool showing_ = false;
};

}  // namespace Holdout::Services
