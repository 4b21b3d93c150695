#pragma once
// The simulated Unity Ads SDK: initialisation with a game id, load and show of
// full-screen placements with listener objects, and the banner
// (Advertisement.Banner: anchor, load, show, hide). Names follow the SDK:
//
//   ads.Initialize(gameId, testMode, this);          // IUnityAdsInitializationListener
//   ads.Load(placementId, this);                     // IUnityAdsLoadListener
//   ads.Show(placementId, this);                     // IUnityAdsShowListener
//   ads.Banner().SetPosition(BannerPosition::BOTTOM_CENTER);
//   ads.Banner().Load(placementId, BannerLoadOptions{onLoaded, onError});
//
// A listener that is also an engine object (a component) is held by handle:
// once destroyed it is no longer called. Any other listener must outlive its
// callbacks. Callbacks come from the service pump on a later frame.
//
// A show ends with OnUnityAdsShowComplete in the completed, skipped or
// undetermined state (drawn from the profile's skip and undetermined rates);
// each show needs a fresh load of its placement. Loads wait for
// initialisation (also before Initialize is called) and fail with
// INITIALIZE_FAILED once it has failed. Placement ids are letters, digits,
// '_', '-' and '.', up to 64 of them; the game id is digits.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/services/ad_errors.h"
#include "engine/scene/object.h"
#include "engine/services/ad_network_simulator.h"

namespace Holdout::Services {

class IUnityAdsInitializationListener {
 public:
  virtual ~IUnityAdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(UnityAdsInitializationError error, const std::string& message) = 0;
};

class IUnityAdsLoadListener {
 public:
  virtual ~IUnityAdsLoadListener() = default;
  virtual void OnUnityAdsAdLoaded(const std::string& placementId) = 0;
  virtual void OnUnityAdsFailedToLoad(const std::string& placementId, UnityAdsLoadError error,
                                      const std::string& message) = 0;
};

class IUnityAdsShowListener {
 public:
  virtual ~IUnityAdsShowListener() = default;
  virtual void OnUnityAdsShowFailure(const std::string& placementId, UnityAdsShowError error,
                                     const std::string& message) = 0;
  virtual void OnUnityAdsShowStart(const std::string& placementId) = 0;
  virtual void OnUnityAdsShowClick(const std::string& placementId) = 0;
  virtual void OnUnityAdsShowComplete(const std::string& placementId, UnityAdsShowCompletionState state) = 0;
};

enum class BannerPosition { TOP_LEFT, TOP_CENTER, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_CENTER, BOTTOM_RIGHT, CENTER };
const char* ToString(BannerPosition p);

struct BannerLoadOptions {
  std::function<void()> loadCallback;
  std::function<void(const std::string& message)> errorCallback;
  ObjectRef owner = {};  // when set, the callbacks are dropped once it is destroyed
};

struct BannerOptions {
  std::function<void()> clickCallback;
  std::function<void()> hideCallback;
  std::function<void()> showCallback;
  ObjectRef owner = {};
};

class Advertisement;

// Advertisement.Banner: one banner on screen at a time.
class UnityBanner {
 public:
  void SetPosition(BannerPosition position);
  void Load(const std::string& placementId, BannerLoadOptions options = {});
  // Shows the loaded banner of `placementId`; without one nothing shows.
  void Show(const std::string& placementId, BannerOptions options = {});
  // Hides the banner; `destroy` also drops the loaded ad.
  void Hide(bool destroy = false);

  BannerPosition position() const { return position_; }
  bool isLoaded() const { return loaded_; }
  bool IsShowing() const { return visible_ && loaded_; }
  const std::string& placementId() const { return placement_; }

 private:
  friend class Advertisement;
  explicit UnityBanner(Advertisement& ads) : ads_(ads) {}
  void MaybeRecordImpression(std::uint64_t generation);

  Advertisement& ads_;
  BannerPosition position_ = BannerPosition::BOTTOM_CENTER;
  std::string placement_;
  bool loaded_ = false;
  bool visible_ = false;
  bool impressionRecorded_ = false;
  bool click_ = false;
  std::int64_t revenueMicros_ = 0;
  std::uint64_t generation_ = 0;  // a newer load or a destroy retires the older banner's callbacks
  BannerOptions shown_;
};

class Advertisement : public AdNetworkSimulator {
 public:
  explicit Advertisement(ServiceContext& ctx,
                         NetworkProfile profile = DefaultAdNetworkProfiles().network(AdNetwork::UnityAds));
  ~Advertisement() override;

  static bool IsValidPlacementId(const std::string& placementId);
  static bool IsValidGameId(const std::string& gameId);

  // A malformed game id fails with INVALID_ARGUMENT.
  void Initialize(const std::string& gameId, bool testMode, IUnityAdsInitializationListener* listener);
  bool isInitialized() const { return initState() == InitState::Succeeded; }
  bool testMode() const { return testMode_; }
  const std::string& gameId() const { return gameId_; }

  void Load(const std::string& placementId, IUnityAdsLoadListener* listener);
  void Show(const std::string& placementId, IUnityAdsShowListener* listener);

  bool IsLoaded(const std::string& placementId) const;
  // The format a placement serves, for its profile and counters. Unset
  // placements are rewarded when their id contains "reward" (any case),
  // interstitial otherwise.
  void SetPlacementFormat(const std::string& placementId, AdFormat format);
  AdFormat PlacementFormat(const std::string& placementId) const;
  bool IsShowingFullScreenAd() const { return showing_; }

  UnityBanner& Banner() { return banner_; }
  const UnityBanner& Banner() const { return banner_; }

 private:
  friend class UnityBanner;

  // A listener and, when it is an engine object, the handle that says whether
  // it still lives.
  template <class L>
  struct Held {
    L* listener = nullptr;
    ObjectRef owner;
    explicit Held(L* l) : listener(l), owner(dynamic_cast<const Object*>(l)) {}
    L* Get() const { return owner.IsSet() && !owner.Get() ? nullptr : listener; }
  };


  std::string gameId_;
  bool testMode_ = false;
  std::map<std::string, bool> loaded_;
  std::map<std::string, AdFormat> placementFormats_;
  bool showing_ = false;
  UnityBanner banner_{*this};
};

}  // namespace Holdout::Services
