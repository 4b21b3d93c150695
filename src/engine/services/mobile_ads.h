#pragma once
// The simulated AdMob SDK: initialisation, the request configuration, banner
// views, interstitial, rewarded, rewarded-interstitial and app-open ads, and
// the main-thread executor. Names follow the SDK so game code reads as it
// would against it:
//
//   BannerView banner = ads.CreateBannerView(unit, AdSize::Banner(), AdPosition::Bottom);
//   banner.OnBannerAdLoaded() += [] { ... };
//   banner.LoadAd(AdRequest().AddKeyword("..."));
//   InterstitialAd::Load(ads, unit, AdRequest(), [](InterstitialAd ad, std::optional<LoadAdError> error) { ... });
//   if (ad.CanShowAd()) ad.Show();
//
// Ads are reached through value handles (the SDK's object references): a
// handle stays set after Destroy, as a reference would, and every call on a
// destroyed ad is ignored (and logged as such). Callbacks never run inside the
// call that caused them; they are delivered by the service pump on a later
// frame. A callback given an owner object is dropped once that owner is
// destroyed.
//
// Ad unit identifiers must look like AdMob's ("ca-app-pub-" + 16 digits + "/"
// + 10 digits, e.g. the published test units of TestUnitId); anything else,
// the empty string included, fails to load with an invalid-request error.
// Loads made before Initialize proceed (the SDK starts itself), loads made
// while it runs wait for it, and after a failed initialisation they fail with
// an internal error.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/ad_errors.h"
#include "engine/services/ad_network_simulator.h"
#include "engine/services/service_event.h"
#include "engine/services/utc_clock.h"

namespace Holdout::Services {

// The platform's screen orientation codes.
enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };
// "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight", "AutoRotation"
const char* ScreenOrientationName(ScreenOrientation o);

struct AdRequest {
  std::vector<std::string> keywords;
  AdRequest& AddKeyword(std::string keyword) {
    keywords.push_back(std::move(keyword));
    return *this;
  }
};

struct AdSize {
  static constexpr int FullWidth = -1;
  int width = 320;   // [dp]; FullWidth: the width of the screen
  int height = 50;   // [dp]
  static AdSize Banner() { return {320, 50}; }
  static AdSize MediumRectangle() { return {300, 250}; }
  // The full-width (smart) banner.
  static AdSize SmartBanner() { return {FullWidth, 50}; }
  bool operator==(const AdSize&) const = default;
};
std::string AdSizeName(AdSize size);  // "320x50", "FullWidthx50"

// The SDK's anchor positions and their codes.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
const char* AdPositionName(AdPosition p);

enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };

struct RequestConfiguration {
  TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
  std::vector<std::string> TestDeviceIds;
};

struct AdapterStatus {
  enum class State { NotReady, Ready };
  State InitializationState = State::Ready;
  std::string Description;
  int Latency = 0;  // [ms]
};

struct InitializationStatus {
  std::map<std::string, AdapterStatus> adapters;
  const std::map<std::string, AdapterStatus>& getAdapterStatusMap() const { return adapters; }
};

struct ResponseInfo {
  std::string responseId;
  std::string adapterClassName;
  std::string adUnitId;
  const std::string& GetResponseId() const { return responseId; }
  const std::string& GetMediationAdapterClassName() const { return adapterClassName; }
  // The response as the SDK describes it in logs.
  std::string ToString() const;
};

// An error of a full-screen ad's show.
struct AdError {
  int code = 0;
  std::string message;
  std::string domain = "com.google.android.gms.ads";
  int GetCode() const { return code; }
  const std::string& GetMessage() const { return message; }
  const std::string& GetDomain() const { return domain; }
  // "Code: 3, Message: No fill., Domain: com.google.android.gms.ads"
  std::string ToString() const;
};

// An error of a load.
struct LoadAdError : AdError {
  ResponseInfo response;
  const ResponseInfo& GetResponseInfo() const { return response; }
};

struct AdValue {
  enum class PrecisionType { Unknown, Estimated, PublisherProvided, Precise };
  std::int64_t Value = 0;  // [micros of the currency]
  std::string CurrencyCode;
  PrecisionType Precision = PrecisionType::Estimated;
};

struct Reward {
  std::string Type;
  double Amount = 0.0;
};

class MobileAds;

// A banner view. Created visible, as the SDK's are: it shows its ad once
// loaded unless hidden.
class BannerView {
 public:
  BannerView() = default;
  // Set once created, also after Destroy (like a reference).
  explicit operator bool() const { return sdk_ != nullptr; }

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  ResponseInfo GetResponseInfo() const;

  EventRef<> OnBannerAdLoaded() const;
  EventRef<const LoadAdError&> OnBannerAdLoadFailed() const;
  EventRef<const AdValue&> OnAdPaid() const;
  EventRef<> OnAdImpressionRecorded() const;
  EventRef<> OnAdClicked() const;
  EventRef<> OnAdFullScreenContentOpened() const;
  EventRef<> OnAdFullScreenContentClosed() const;

  bool IsDestroyed() const;
  bool IsVisible() const;  // not hidden (an ad may not be loaded yet)
  bool IsLoaded() const;   // holds a loaded ad
  // On screen: visible with a loaded ad, not destroyed.
  bool IsShowingAd() const { return IsVisible() && IsLoaded() && !IsDestroyed(); }
  std::string adUnitId() const;
  AdSize size() const;
  AdPosition position() const;

  bool operator==(const BannerView&) const = default;

 private:
  friend class MobileAds;
  BannerView(MobileAds* sdk, std::uint32_t index) : sdk_(sdk), index_(index) {}
  MobileAds* sdk_ = nullptr;
  std::uint32_t index_ = 0;
};

// What the full-screen formats share: readiness, show, destroy and the
// full-screen callbacks.
class FullScreenAd {
 public:
  explicit operator bool() const { return sdk_ != nullptr; }

  // Loaded, not yet shown, not destroyed.
  bool CanShowAd() const;
  void Destroy();
  ResponseInfo GetResponseInfo() const;

  EventRef<const AdValue&> OnAdPaid() const;
  EventRef<> OnAdImpressionRecorded() const;
  EventRef<> OnAdClicked() const;
  EventRef<> OnAdFullScreenContentOpened() const;
  EventRef<> OnAdFullScreenContentClosed() const;
  EventRef<const AdError&> OnAdFullScreenContentFailed() const;

  bool IsDestroyed() const;
  bool IsShowing() const;
  std::string adUnitId() const;

  bool operator==(const FullScreenAd&) const = default;

 protected:
  friend class MobileAds;
  FullScreenAd() = default;
  FullScreenAd(MobileAds* sdk, std::uint32_t index) : sdk_(sdk), index_(index) {}
  void ShowWithReward(std::function<void(Reward)> onReward, ObjectRef owner);
  MobileAds* sdk_ = nullptr;
  std::uint32_t index_ = 0;
};

class InterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(InterstitialAd ad, std::optional<LoadAdError> error)>;
  InterstitialAd() = default;
  static void Load(MobileAds& sdk, const std::string& adUnitId, const AdRequest& request, LoadCallback callback,
                   ObjectRef owner = {});
  void Show();

 private:
  friend class MobileAds;
  using FullScreenAd::FullScreenAd;
};

class RewardedAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(RewardedAd ad, std::optional<LoadAdError> error)>;
  RewardedAd() = default;
  static void Load(MobileAds& sdk, const std::string& adUnitId, const AdRequest& request, LoadCallback callback,
                   ObjectRef owner = {});
  // `userRewardEarnedCallback` runs when the player watched to the end,
  // before the ad closes; never for a skipped ad (nor once `owner` is gone).
  void Show(std::function<void(Reward)> userRewardEarnedCallback, ObjectRef owner = {});

 private:
  friend class MobileAds;
  using FullScreenAd::FullScreenAd;
};

class RewardedInterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(RewardedInterstitialAd ad, std::optional<LoadAdError> error)>;
  RewardedInterstitialAd() = default;
  static void Load(MobileAds& sdk, const std::string& adUnitId, const AdRequest& request, LoadCallback callback,
                   ObjectRef owner = {});
  void Show(std::function<void(Reward)> userRewardEarnedCallback, ObjectRef owner = {});

 private:
  friend class MobileAds;
  using FullScreenAd::FullScreenAd;
};

class AppOpenAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(AppOpenAd ad, std::optional<LoadAdError> error)>;
  AppOpenAd() = default;
  static void Load(MobileAds& sdk, const std::string& adUnitId, ScreenOrientation orientation,
                   const AdRequest& request, LoadCallback callback, ObjectRef owner = {});
  void Show();
  ScreenOrientation orientation() const;
  // The device's UTC time when the ad loaded.
  UtcTime loadedAt() const;

 private:
  friend class MobileAds;
  using FullScreenAd::FullScreenAd;
};

class MobileAds : public AdNetworkSimulator {
 public:
  explicit MobileAds(ServiceContext& ctx, NetworkProfile profile = DefaultAdNetworkProfiles().network(AdNetwork::AdMob));
  ~MobileAds() override;

  // The unit identifiers AdMob publishes for testing, per format.
  static const char* TestUnitId(AdFormat format);
  // The shape AdMob's unit identifiers have.
  static bool IsValidAdUnitId(const std::string& adUnitId);

  void SetiOSAppPauseOnBackground(bool pause);
  bool iOSAppPauseOnBackground() const { return iOSAppPauseOnBackground_; }
  void SetRequestConfiguration(RequestConfiguration configuration);
  const RequestConfiguration& GetRequestConfiguration() const { return requestConfiguration_; }

  // Starts the SDK; `onComplete` runs once it is done. The SDK always
  // completes: a failed start reports its adapter as not ready, and loads fail
  // afterwards. Calling again reports the same status once it is known.
  void Initialize(std::function<void(const InitializationStatus&)> onComplete, ObjectRef owner = {});

  // The SDK's main-thread executor: runs `action` on the next pump.
  void ExecuteInUpdate(std::function<void()> action);

  BannerView CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position);

  // Every banner view created and not destroyed, oldest first.
  std::vector<BannerView> LiveBannerViews();
  // The full-screen ad on screen, if any (one at a time).
  bool IsShowingFullScreenAd() const { return showing_ != kNone; }

 private:
  friend class BannerView;
  friend class FullScreenAd;
  friend class InterstitialAd;
  friend class RewardedAd;
  friend class RewardedInterstitialAd;
  friend class AppOpenAd;

  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  struct BannerSlot {
    std::string unitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool destroyed = false;
    bool visible = true;
    bool loaded = false;
    bool impressionRecorded = false;
    bool click = false;
    std::int64_t revenueMicros = 0;
    ResponseInfo response;
    Event<> loadedEvent;
    Event<const LoadAdError&> loadFailedEvent;
    Event<const AdValue&> paidEvent;
    Event<> impressionEvent;
    Event<> clickedEvent;
    Event<> openedEvent;
    Event<> closedEvent;
    void ClearEvents();
  };
  struct FullScreenSlot {
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    UtcTime loadedAt;
    ResponseInfo response;
    bool destroyed = false;
    bool used = false;
    bool showing = false;
    Event<const AdValue&> paidEvent;
    Event<> impressionEvent;
    Event<> clickedEvent;
    Event<> openedEvent;
    Event<> closedEvent;
    Event<const AdError&> failedEvent;
    void ClearEvents();
  };
  using FullScreenDone = std::function<void(std::uint32_t index, std::optional<LoadAdError> error)>;

  std::string CodeName(int code) const override;

  BannerSlot* Banner(std::uint32_t index) const;
  FullScreenSlot* FullScreen(std::uint32_t index) const;
  ResponseInfo NextResponse(const std::string& unitId);
  LoadAdError MakeLoadError(const ProfileError& entry, const std::string& unitId);

  void LoadBanner(std::uint32_t index);
  void SetBannerVisible(std::uint32_t index, bool visible);
  void DestroyBanner(std::uint32_t index);
  void MaybeRecordBannerImpression(std::uint32_t index);

  // Loads a full-screen ad; `done` gets the new ad's index, or kNone with an
  // error, or kNone without one (a scripted null result).
  void LoadFullScreen(AdFormat format, const std::string& unitId, ScreenOrientation orientation, FullScreenDone done,
                      ObjectRef owner);
  void ShowFullScreen(std::uint32_t index, std::function<void(Reward)> onReward, ObjectRef owner);
  void DestroyFullScreen(std::uint32_t index);

  bool iOSAppPauseOnBackground_ = false;
  RequestConfiguration requestConfiguration_;
  // Stable addresses: a callback may create or destroy ads while another
  // ad's event is being raised.
  std::vector<std::unique_ptr<BannerSlot>> banners_;
  std::vector<std::unique_ptr<FullScreenSlot>> fullScreen_;
  std::uint32_t showing_ = kNone;
  std::uint64_t nextResponse_ = 1;
};

}  // namespace Holdout::Services
