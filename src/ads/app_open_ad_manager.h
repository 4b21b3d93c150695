#pragma once
// Shows an AdMob app-open ad when the game starts and whenever it comes back
// to the foreground, one loaded ad per orientation; the remote switch
// AppOpenLandScape picks which. A loaded ad is good for four hours.
#include <string>

#include "engine/scene/component.h"
#include "engine/services/app_state_event_notifier.h"
#include "engine/services/mobile_ads.h"

namespace Kestrivane {

class AppOpenAdManager : public Holdout::Behaviour {
  HOLDOUT_CLASS(AppOpenAdManager, Holdout::Behaviour)
 public:
  using ScreenOrientation = Holdout::Services::ScreenOrientation;
  static constexpr double kAdLifetimeHours = 4.0;

  std::string AD_UNIT_ID_PORTRAIT;
  std::string AD_UNIT_ID_LANDSCAPE;
  Holdout::Services::AppOpenAd adPortrait;
  Holdout::Services::AppOpenAd adLandscape;
  Holdout::Services::UtcTime loadTimePortrait;
  Holdout::Services::UtcTime loadTimeLandscape;
  bool isShowingAd = false;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;

  void LoadAdForOrientation(ScreenOrientation orientation);
  bool IsAdAvailable(ScreenOrientation orientation);
  Holdout::Services::AppOpenAd GetAdForOrientation(ScreenOrientation orientation) const;
  void ShowAd(ScreenOrientation orientation);
  void ShowAdIfAvailable();
  void OnAppStateChanged(Holdout::Services::AppState state);

 private:
  Holdout::Services::MobileAds& sdk();
  void AttachHandlers(Holdout::Services::AppOpenAd& ad, ScreenOrientation orientation);
  void ClearAndReload(ScreenOrientation orientation);
  int appStateSubscription_ = 0;
};

}  // namespace Kestrivane
