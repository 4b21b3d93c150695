#pragma once
// The machinery the three simulated ad networks share: the seeded draws of a
// profile, initialisation that takes time and may fail, loads that wait for
// it, scripted outcomes for tests, and the call and event records.
//
// Determinism: every load and every show of a ready ad makes the same number
// of draws from the network's own generator whatever the outcome, so the same
// seed and the same calls give the same results. Scripted outcomes draw
// nothing.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/services/ad_profile.h"
#include "engine/services/service_context.h"

namespace Holdout::Services {

// A forced result for the next load of a format (tests): fill, or fail with
// an error. `nullResult` makes an AdMob full-screen load complete with
// neither an ad nor an error.
struct LoadScript {
  bool fill = true;
  ProfileError error;
  std::optional<double> latency;  // [s] unset: the profile's range
  bool nullResult = false;

  static LoadScript Fill() { return LoadScript{}; }
  static LoadScript Fail(ProfileError e) { return LoadScript{false, std::move(e), std::nullopt, false}; }
};

// How a show ends.
enum class ShowEnding { Completed, Skipped, Undetermined, Failed };
const char* ShowEndingName(ShowEnding ending);

// A forced result for the next show of a ready ad of a format (tests).
struct ShowScript {
  ShowEnding ending = ShowEnding::Completed;
  ProfileError error;                   // when Failed
  std::optional<double> duration;      // [s] unset: the profile's range
  bool click = false;

  static ShowScript Complete() { return ShowScript{}; }
  static ShowScript Skip() { return ShowScript{ShowEnding::Skipped, {}, std::nullopt, false}; }
  static ShowScript Undetermined() { return ShowScript{ShowEnding::Undetermined, {}, std::nullopt, false}; }
  static ShowScript Fail(ProfileError e) { return ShowScript{ShowEnding::Failed, std::move(e), std::nullopt, false}; }
};

enum class InitState { NotStarted, InProgress, Succeeded, Failed };

class AdNetworkSimulator {
 public:
  virtual ~AdNetworkSimulator() = default;
  AdNetworkSimulator(const AdNetworkSimulator&) = delete;
  AdNetworkSimulator& operator=(const AdNetworkSimulator&) = delete;

  AdNetwork network() const { return network_; }
  const NetworkProfile& profile() const { return profile_; }
  // Replaces the profile and restarts the generator from its seed.
  void SetProfile(NetworkProfile profile);
  // Restarts the generator from another seed (kept in the profile).
  void Reseed(std::uint64_t seed);

  InitState initState() const { return initState_; }

  void ScriptNextLoad(AdFormat format, LoadScript script);
  void ScriptNextShow(AdFormat format, ShowScript script);
  void ClearScripts();

  ServiceContext& context() { return ctx_; }

  // The errors a network reports for situations the profile does not script.
  struct StockErrors {
    ProfileError noFill;          // a load that did not fill, when the profile lists no load errors
    ProfileError display;         // a show that failed, when the profile lists no show errors
    ProfileError offline;         // a load while the device is offline
    ProfileError invalidUnit;     // a load of a malformed unit identifier
    ProfileError notInitialized;  // a call that needs a started SDK
    ProfileError initFailed;      // a failed initialisation, when the profile gives no error
  };

 protected:
  struct LoadDecision {
    bool fill = true;
    bool nullResult = false;
    ProfileError error;
    double latency = 0.0;
    bool click = false;           // banners: the player clicks the shown ad
    std::int64_t revenueMicros = 0;
  };
  struct ShowDecision {
    ShowEnding ending = ShowEnding::Completed;
    ProfileError error;
    double duration = 0.0;
    bool click = false;
    std::int64_t revenueMicros = 0;
  };

  AdNetworkSimulator(AdNetwork network, ServiceContext& ctx, NetworkProfile profile, StockErrors stock);

  const StockErrors& stock() const { return stock_; }
  double Now() const { return ctx_.Now(); }
  // Queues `fn`; it is dropped if this network is gone by the time it is due.
  void Post(double delay, std::function<void()> fn);

  // Draws (or takes the script of) the outcome of one load. An invalid unit
  // or an offline device fails whatever the draw says.
  LoadDecision DecideLoad(AdFormat format, bool unitValid);
  // Draws (or takes the script of) how one show of a ready ad ends.
  ShowDecision DecideShow(AdFormat format);

  // Starts initialisation: returns false (and changes nothing) when it was
  // already requested. `done(ok)` runs, through the queue, when it ends.
  bool BeginInit(std::function<void(bool ok)> done, bool forceFailure = false);
  // What a call that needs the SDK does before initialisation was requested.
  enum class BeforeInit {
    Proceed,  // as if initialised (the SDK starts itself on first use)
    Wait,     // waits until initialisation is requested and ends
    Fail,     // fails as not initialised
  };
  // Runs `fn(true)` once initialisation has succeeded and `fn(false)` once it
  // has failed: at once when that is already known, else when it becomes
  // known; before it was requested, acts as `before` says. `fn` may run
  // inside the caller's call, so it must only post (never call game code).
  void AfterInit(std::function<void(bool ok)> fn, BeforeInit before);
  const ProfileError& initError() const;

  // Const so that readiness queries can be recorded too.
  void RecordCall(std::optional<AdFormat> format, std::string operation, std::string unitId, CallOutcome outcome,
                  std::string detail = {}) const;
  void RecordEvent(std::optional<AdFormat> format, std::string event, std::string unitId,
                   std::string detail = {}) const;
  AdCounters& counters(AdFormat format) { return ctx_.log.counters(network_, format); }

  // "<code> <message>" for the call log; the code as the network names it.
  std::string Describe(const ProfileError& e) const { return CodeName(e.code) + " " + e.message; }
  virtual std::string CodeName(int code) const { return std::to_string(code); }

 private:
  bool Chance(double p);
  double Draw(Span span);
  std::int64_t DrawMicros(std::int64_t min, std::int64_t max);

  AdNetwork network_;
  ServiceContext& ctx_;
  NetworkProfile profile_;
  StockErrors stock_;
  Random random_;
  InitState initState_ = InitState::NotStarted;
  std::vector<std::function<void(bool)>> waitingForInit_;
  std::array<std::deque<LoadScript>, kAdFormatCount> loadScripts_;
  std::array<std::deque<ShowScript>, kAdFormatCount> showScripts_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Holdout::Services
