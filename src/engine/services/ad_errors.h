#pragma once
// The error vocabularies of the three simulated networks, with the names their
// SDKs print (game code logs these names).
#include <optional>
#include <string_view>

namespace Holdout::Services {

// AdMob load and show error codes (the SDK's integer codes).
namespace AdMobErrorCode {
inline constexpr int InternalError = 0;
inline constexpr int InvalidRequest = 1;
inline constexpr int NetworkError = 2;
inline constexpr int NoFill = 3;
// Full-screen show errors.
inline constexpr int AdReused = 1;
inline constexpr int AdNotReady = 2;
inline constexpr int AppNotInForeground = 3;
inline constexpr int AdAlreadyShowing = 4;
}  // namespace AdMobErrorCode

// AppLovin MAX error codes.
enum class MaxErrorCode {
  Unspecified = -1,
  NoFill = 204,
  AdLoadFailed = -5001,
  AdDisplayFailed = -4205,
  NetworkError = -1000,
  NetworkTimeout = -1001,
  NoNetwork = -1009,
  FullscreenAdAlreadyShowing = -23,
  FullscreenAdNotReady = -24,
  FullscreenAdInvalidViewController = -25,
  DontKeepActivitiesEnabled = -5602,
  InvalidAdUnitId = -5603,
  SdkNotInitialized = -5604,
};
const char* ToString(MaxErrorCode code);  // the enum name: "NoFill"
std::optional<MaxErrorCode> ParseMaxErrorCode(std::string_view name);

// Unity Ads: the error kinds of initialisation, load and show, and the state a
// finished show ends in.
enum class UnityAdsInitializationError { UNKNOWN, INTERNAL_ERROR, INVALID_ARGUMENT, AD_BLOCKER_DETECTED };
enum class UnityAdsLoadError { INITIALIZE_FAILED, INTERNAL_ERROR, INVALID_ARGUMENT, NO_FILL, TIMEOUT };
enum class UnityAdsShowError {
  NOT_INITIALIZED,
  NOT_READY,
  VIDEO_PLAYER_ERROR,
  INVALID_ARGUMENT,
  NO_CONNECTION,
  ALREADY_SHOWING,
  INTERNAL_ERROR,
  TIMEOUT,
};
enum class UnityAdsShowCompletionState { SKIPPED = 0, COMPLETED = 1, UNKNOWN = 2 };

const char* ToString(UnityAdsInitializationError e);
const char* ToString(UnityAdsLoadError e);
const char* ToString(UnityAdsShowError e);
const char* ToString(UnityAdsShowCompletionState s);
std::optional<UnityAdsInitializationError> ParseUnityAdsInitializationError(std::string_view name);
std::optional<UnityAdsLoadError> ParseUnityAdsLoadError(std::string_view name);
std::optional<UnityAdsShowError> ParseUnityAdsShowError(std::string_view name);

}  // namespace Holdout::Services
