/*
 * Translates ad error enums to their printed names and back through one constant table per enum.
 * The ToString overloads scan a table by value and the Parse functions scan the same table by
 * name, so the two directions can't drift apart. The show completion state has just the
 * value-to-name direction and uses a switch. Nothing here keeps state, and the returned names are
 * string literals that stay valid for the whole run.
 */
#include "engine/services/ad_errors.h"

#include <array>
#include <utility>

namespace Holdout::Services {

namespace {

// Linear scan; a value without a row, such as an integer cast to the enum, gives an empty string
// rather than null, so the result can be printed directly.
template <class E, std::size_t N>
const char* NameOf(const std::array<std::pair<E, const char*>, N>& table, E value) {
  for (const auto& [e, name] : table)
    if (e == value) return name;
  return "";
}

// The match is exact and case-sensitive: "NoFill" finds its row in the MAX table, while "nofill"
// or an empty name gives nullopt.
template <class E, std::size_t N>
std::optional<E> Parse(const std::array<std::pair<E, const char*>, N>& table, std::string_view name) {
  for (const auto& [e, n] : table)
    if (name == n) return e;
  return std::nullopt;
}

// A new enumerator needs a row here and a larger count. A count above the number of rows compiles
// but leaves null names at the end, which Parse can't compare with a string_view.
constexpr std::array<std::pair<MaxErrorCode, const char*>, 13> kMaxCodes{{
    {MaxErrorCode::Unspecified, "Unspecified"},
    {MaxErrorCode::NoFill, "NoFill"},
    {MaxErrorCode::AdLoadFailed, "AdLoadFailed"},
    {MaxErrorCode::AdDisplayFailed, "AdDisplayFailed"},
    {MaxErrorCode::NetworkError, "NetworkError"},
    {MaxErrorCode::NetworkTimeout, "NetworkTimeout"},
    {MaxErrorCode::NoNetwork, "NoNetwork"},
    {MaxErrorCode::FullscreenAdAlreadyShowing, "FullscreenAdAlreadyShowing"},
    {MaxErrorCode::FullscreenAdNotReady, "FullscreenAdNotReady"},
    {MaxErrorCode::FullscreenAdInvalidViewController, "FullscreenAdInvalidViewController"},
    {MaxErrorCode::DontKeepActivitiesEnabled, "DontKeepActivitiesEnabled"},
    {MaxErrorCode::InvalidAdUnitId, "InvalidAdUnitId"},
    {MaxErrorCode::SdkNotInitialized, "SdkNotInitialized"},
}};

constexpr std::array<std::pair<UnityAdsInitializationError, const char*>, 4> kUnityInit{{
    {UnityAdsInitializationError::UNKNOWN, "UNKNOWN"},
    {UnityAdsInitializationError::INTERNAL_ERROR, "INTERNAL_ERROR"},
    {UnityAdsInitializationError::INVALID_ARGUMENT, "INVALID_ARGUMENT"},
    {UnityAdsInitializationError::AD_BLOCKER_DETECTED, "AD_BLOCKER_DETECTED"},
}};

// INTERNAL_ERROR and INVALID_ARGUMENT also occur in the other two Unity tables, so a name alone
// doesn't identify the enum; the caller picks the Parse function that fits.
constexpr std::array<std::pair<UnityAdsLoadError, const char*>, 5> kUnityLoad{{
    {UnityAdsLoadError::INITIALIZE_FAILED, "INITIALIZE_FAILED"},
    {UnityAdsLoadError::INTERNAL_ERROR, "INTERNAL_ERROR"},
    {UnityAdsLoadError::INVALID_ARGUMENT, "INVALID_ARGUMENT"},
    {UnityAdsLoadError::NO_FILL, "NO_FILL"},
    {UnityAdsLoadError::TIMEOUT, "TIMEOUT"},
}};

constexpr std::array<std::pair<UnityAdsShowError, const char*>, 8> kUnityShow{{
    {UnityAdsShowError::NOT_INITIALIZED, "NOT_INITIALIZED"},
    {UnityAdsShowError::NOT_READY, "NOT_READY"},
    {UnityAdsShowError::VIDEO_PLAYER_ERROR, "VIDEO_PLAYER_ERROR"},
    {UnityAdsShowError::INVALID_ARGUMENT, "INVALID_ARGUMENT"},
    {UnityAdsShowError::NO_CONNECTION, "NO_CONNECTION"},
    {UnityAdsShowError::ALREADY_SHOWING, "ALREADY_SHOWING"},
    {UnityAdsShowError::INTERNAL_ERROR, "INTERNAL_ERROR"},
    {UnityAdsShowError::TIMEOUT, "TIMEOUT"},
}};

}  // namespace

const char* ToString(MaxErrorCode code) { return NameOf(kMaxCodes, code); }
std::optional<MaxErrorCode> ParseMaxErrorCode(std::string_view name) { return Parse(kMaxCodes, name); }

const char* ToString(UnityAdsInitializationError e) { return NameOf(kUnityInit, e); }
const char* ToString(UnityAdsLoadError e) { return NameOf(kUnityLoad, e); }
const char* ToString(UnityAdsShowError e) { return NameOf(kUnityShow, e); }
// There is no default case, so a compiler with switch warnings on can point out an enumerator that
// was added without a name.
const char* ToString(UnityAdsShowCompletionState s) {
  switch (s) {
    case UnityAdsShowCompletionState::SKIPPED: return "SKIPPED";
    case UnityAdsShowCompletionState::COMPLETED: return "COMPLETED";
    case UnityAdsShowCompletionState::UNKNOWN: return "UNKNOWN";
  }
  return "";
}

std::optional<UnityAdsInitializationError> ParseUnityAdsInitializationError(std::string_view name) {
  return Parse(kUnityInit, name);
}
std::optional<UnityAdsLoadError> ParseUnityAdsLoadError(std::string_view name) { return Parse(kUnityLoad, name); }
std::optional<UnityAdsShowError> ParseUnityAdsShowError(std::string_view name) { return Parse(kUnityShow, name); }

}  // namespace Holdout::Services
