#pragma once
// The platform's cloud services as the game's start-up uses them:
// initialisation and anonymous sign-in (steps that take time and can fail,
// scripted by a profile), and the remote-configuration service that fetches
// one configuration document (see remote_config_document.h) from a URL or a
// local file:
//
//   ServiceTask init = cloud.InitializeAsync();     // poll IsCompleted() from a routine
//   if (!auth.IsSignedIn()) ServiceTask signIn = auth.SignInAnonymouslyAsync();
//   remote.FetchCompleted += [](const ConfigResponse&) { ... remote.appConfig().GetBool("EnableAds") ... };
//   remote.FetchConfigs(UserAttributes{}, AppAttributes{});
//
// A fetch over HTTP runs on a worker thread with a connect timeout, a total
// timeout that bounds the whole exchange (connect, headers, body) and a
// body-size cap. Its answer is taken up on the main thread at a simulated
// moment drawn from the seeded response latency (the network profile's), the
// simulation waiting there for the real exchange up to its deadline, so the
// same seed and the same server give the same run; FetchCompleted is raised
// from the callback queue, never inside FetchConfigs. A document that parses is kept in the store (the last good
// document) and becomes appConfig (origin Remote). On any failure (offline, no
// source, connection refused, HTTP status other than 200, timeout, oversized
// or malformed body) a warning is logged and the kept document, if there is a
// valid one, becomes appConfig (origin Cached) and FetchCompleted is raised;
// with none, the fetch never completes and appConfig stays empty, so every key
// reads as false, 0 or "".
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/services/ad_profile.h"
#include "engine/services/remote_config_document.h"
#include "engine/services/service_context.h"
#include "engine/services/service_event.h"

namespace Holdout {
class KeyValueStore;
}

namespace Holdout::Services {

// A step in progress (the platform's asynchronous task). Completes during a
// service pump, never inside the call that started it.
class ServiceTask {
 public:
  ServiceTask() = default;
  bool IsCompleted() const { return state_ && state_->completed; }
  bool IsFaulted() const { return state_ && state_->completed && state_->faulted; }
  bool IsCompletedSuccessfully() const { return IsCompleted() && !state_->faulted; }
  // Why it faulted; empty otherwise.
  std::string error() const { return state_ ? state_->error : std::string(); }

 private:
  friend class CloudServices;
  friend class AuthenticationService;
  struct State {
    bool completed = false;
    bool faulted = false;
    std::string error;
  };
  static ServiceTask Start() {
    ServiceTask t;
    t.state_ = std::make_shared<State>();
    return t;
  }
  void Finish(bool faulted, std::string error) const {
    state_->completed = true;
    state_->faulted = faulted;
    state_->error = std::move(error);
  }
  std::shared_ptr<State> state_;
};

// How the cloud-services steps behave (scripted, no draws).
struct CloudServicesProfile {
  double initDelay = 0.2;     // [s]
  bool initFails = false;
  std::string initError = "Cloud services initialization failed";
  double signInDelay = 0.2;   // [s]
  bool signInFails = false;
  std::string signInError = "Anonymous sign-in failed";
};

enum class ServicesInitializationState { Uninitialized, Initializing, Initialized };

class CloudServices {
 public:
  explicit CloudServices(ServiceContext& ctx, CloudServicesProfile profile = {})
      : ctx_(ctx), profile_(std::move(profile)) {}
  CloudServices(const CloudServices&) = delete;
  CloudServices& operator=(const CloudServices&) = delete;

  // Faults when the profile says so or the device is offline (and may then be
  // tried again); a call while initialising or after success returns a task
  // that completes when the first one does.
  ServiceTask InitializeAsync();
  ServicesInitializationState State() const { return state_; }
  int initializeCalls() const { return initializeCalls_; }

  // Shared with the authentication service.
  CloudServicesProfile& profile() { return profile_; }
  const CloudServicesProfile& profile() const { return profile_; }

 private:
  ServiceContext& ctx_;
  CloudServicesProfile profile_;
  ServicesInitializationState state_ = ServicesInitializationState::Uninitialized;
  std::vector<ServiceTask> waiting_;
  int initializeCalls_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class AuthenticationService {
 public:
  AuthenticationService(ServiceContext& ctx, const CloudServices& services) : ctx_(ctx), services_(services) {}
  AuthenticationService(const AuthenticationService&) = delete;
  AuthenticationService& operator=(const AuthenticationService&) = delete;

  bool IsSignedIn() const { return signedIn_; }
  // Faults when the cloud services are not initialised, the device is
  // offline or the profile says so. Signed in already: succeeds.
  ServiceTask SignInAnonymouslyAsync();
  const std::string& PlayerId() const { return playerId_; }
  int signInCalls() const { return signInCalls_; }

 private:
  ServiceContext& ctx_;
  const CloudServices& services_;
  bool signedIn_ = false;
  std::string playerId_;
  int signInCalls_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Where the last good document is kept between runs: a pair of functions, so
// any store can back it. `load` returns nothing when no document is kept.
struct DocumentStore {
  std::function<std::optional<std::string>()> load;
  std::function<void(const std::string&)> save;
};
// Kept in memory only (tests, headless runs); copies share the same slot.
DocumentStore MemoryDocumentStore();
// Kept under `key` of the engine's key-value store, saved to its file at once.
// The store must outlive the returned functions.
inline constexpr const char* kRemoteConfigStoreKey = "holdout.remote_config.last_good";
DocumentStore KeyValueDocumentStore(KeyValueStore& store, std::string key = kRemoteConfigStoreKey);

struct RemoteConfigSettings {
  // "http://host:port/path" or "https://…"; when empty, `filePath` is read.
  std::string url;
  std::string filePath;
  double connectTimeoutSeconds = 5.0;
  double totalTimeoutSeconds = 10.0;     // from the start of the fetch to the whole body
  std::size_t maxBodyBytes = RemoteConfigDocument::kMaxBytes;
  double fileLatencySeconds = 0.0;       // [s] a local-file fetch completes after this (on a later frame)
};

enum class ConfigOrigin { Default, Cached, Remote };
enum class ConfigRequestStatus { None, Failed, Success, Pending };
const char* ConfigOriginName(ConfigOrigin origin);

struct ConfigResponse {
  ConfigOrigin requestOrigin = ConfigOrigin::Default;
  ConfigRequestStatus status = ConfigRequestStatus::None;
  std::string error;  // why the remote fetch failed when the kept document answered
};

// The configuration the game reads (the service's appConfig).
class RuntimeConfig {
 public:
  bool GetBool(std::string_view key, bool defaultValue = false) const { return doc_.GetBool(key, defaultValue); }
  int GetInt(std::string_view key, int defaultValue = 0) const { return doc_.GetInt(key, defaultValue); }
  std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0) const {
    return doc_.GetLong(key, defaultValue);
  }
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const { return doc_.GetFloat(key, defaultValue); }
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const {
    return doc_.GetString(key, defaultValue);
  }
  bool HasKey(std::string_view key) const { return doc_.HasKey(key); }
  std::vector<std::string> GetKeys() const { return doc_.GetKeys(); }
  ConfigOrigin origin() const { return origin_; }
  const RemoteConfigDocument& document() const { return doc_; }

 private:
  friend class RemoteConfigService;
  RemoteConfigDocument doc_;
  ConfigOrigin origin_ = ConfigOrigin::Default;
};

class RemoteConfigService {
 public:
  RemoteConfigService(ServiceContext& ctx, DocumentStore store = MemoryDocumentStore());
  ~RemoteConfigService();  // stops and joins any fetch in flight
  RemoteConfigService(const RemoteConfigService&) = delete;
  RemoteConfigService& operator=(const RemoteConfigService&) = delete;

  void Configure(RemoteConfigSettings settings) { settings_ = std::move(settings); }
  const RemoteConfigSettings& settings() const { return settings_; }
  void SetStore(DocumentStore store) { store_ = std::move(store); }

  Event<const ConfigResponse&> FetchCompleted;

  // Starts one fetch; several may run at once, each completing on its own.
  void FetchConfigs();
  // The attribute records the game passes carry nothing the fetch uses.
  template <class UserAttributes, class AppAttributes>
  void FetchConfigs(const UserAttributes&, const AppAttributes&) {
    FetchConfigs();
  }

  const RuntimeConfig& appConfig() const { return config_; }

  // [s] simulated, from the start of an HTTP fetch to its answer.
  void SetResponseLatency(Span latency) { responseLatency_ = latency; }
  // Restarts the generator the latencies are drawn from.
  void Reseed(std::uint64_t seed);

  // For tests and reports.
  int fetchCount() const { return fetchCount_; }
  int completedCount() const { return completedCount_; }
  std::size_t fetchesInFlight() const { return fetches_.size(); }
  // Why the last fetch failed; empty after a success.
  const std::string& lastError() const { return lastError_; }

 private:
  struct HttpFetch;
  void StartHttp(const std::string& url);
  void Deliver(HttpFetch* fetch);
  double DrawLatency();
  void Finish(const std::string& body, const std::string& source);
  void Fallback(std::string error);

  ServiceContext& ctx_;
  DocumentStore store_;
  RemoteConfigSettings settings_;
  RuntimeConfig config_;
  std::vector<std::unique_ptr<HttpFetch>> fetches_;
  Span responseLatency_;
  Random random_{1};
  int fetchCount_ = 0;
  int completedCount_ = 0;
  std::string lastError_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Holdout::Services
