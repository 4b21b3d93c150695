/*
 * Simulates an ad network by deciding how initialisation, loads and shows turn out, and when
 * delayed results arrive. Each load or show decision takes the next queued script for its format,
 * or draws from the seeded generator using the profile's rates. Delays go through the shared queue
 * in ctx_, and outcomes are counted or recorded in its log. The decisions share one random stream,
 * so a repeatable run needs the same seed and the same order of calls.
 */
#include "engine/services/ad_network_simulator.h"

#include <algorithm>
#include <cmath>

namespace Holdout::Services {

const char* ShowEndingName(ShowEnding ending) {
  switch (ending) {
    case ShowEnding::Completed: return "Completed";
    case ShowEnding::Skipped: return "Skipped";
    case ShowEnding::Undetermined: return "Undetermined";
    case ShowEnding::Failed: return "Failed";
  }
  return "";
}

// The seed comes from profile_ because the parameter has already been moved from; profile_ must
// therefore be declared before random_, as members initialise in declaration order.
AdNetworkSimulator::AdNetworkSimulator(AdNetwork network, ServiceContext& ctx, NetworkProfile profile,
                                       StockErrors stock)
    : network_(network), ctx_(ctx), profile_(std::move(profile)), stock_(std::move(stock)), random_(profile_.seed) {}

// Restarts the random stream from the new seed; queued scripts and the initialisation state stay
// as they are.
void AdNetworkSimulator::SetProfile(NetworkProfile profile) {
  profile_ = std::move(profile);
  random_.InitState(profile_.seed);
}

void AdNetworkSimulator::Reseed(std::uint64_t seed) {
  profile_.seed = seed;
  random_.InitState(seed);
}

void AdNetworkSimulator::ScriptNextLoad(AdFormat format, LoadScript script) {
  loadScripts_[static_cast<int>(format)].push_back(std::move(script));
}

void AdNetworkSimulator::ScriptNextShow(AdFormat format, ShowScript script) {
  showScripts_[static_cast<int>(format)].push_back(std::move(script));
}

void AdNetworkSimulator::ClearScripts() {
  for (auto& q : loadScripts_) q.clear();
  for (auto& q : showScripts_) q.clear();
}

// The queue can outlive this simulator, and posted functions capture this, so the wrapper drops
// the call once alive_ has been released.
void AdNetworkSimulator::Post(double delay, std::function<void()> fn) {
  std::weak_ptr<int> alive = alive_;
  ctx_.queue.Post(delay, [alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  });
}

// The half step keeps u strictly between 0 and 1, so a rate of 0 can't succeed and a rate of 1
// can't fail.
bool AdNetworkSimulator::Chance(double p) {
  // One draw whatever p is, so changing a rate never shifts later draws.
  const double u = (static_cast<double>(random_.NextUInt()) + 0.5) / 4294967296.0;
  return u < p;
}

// Dividing by the largest 32-bit value makes both ends reachable: a draw of 0 gives min,
// 4294967295 gives max.
double AdNetworkSimulator::Draw(Span span) {
  const double u = static_cast<double>(random_.NextUInt()) / 4294967295.0;
  return span.min + (span.max - span.min) * u;
}

std::int64_t AdNetworkSimulator::DrawMicros(std::int64_t min, std::int64_t max) {
  const double u = static_cast<double>(random_.NextUInt()) / 4294967295.0;
  return min + static_cast<std::int64_t>(std::llround(static_cast<double>(max - min) * u));
}

// A script uses no random draws, while the other branch uses five whatever the outcome, so a
// changed rate leaves later decisions on the same draws.
AdNetworkSimulator::LoadDecision AdNetworkSimulator::DecideLoad(AdFormat format, bool unitValid) {
  const FormatProfile& p = profile_.format(format);
  LoadDecision d;
  auto& scripts = loadScripts_[static_cast<int>(format)];
  if (!scripts.empty()) {
    LoadScript s = std::move(scripts.front());
    scripts.pop_front();
    d.fill = s.fill;
    d.nullResult = s.nullResult;
    d.error = std::move(s.error);
    d.latency = s.latency.value_or(p.loadLatency.min);
    d.revenueMicros = p.revenueMinMicros;
  } else {
    d.latency = Draw(p.loadLatency);
    d.fill = Chance(p.fillRate);
    // Drawn even when the ad fills, to keep the draw count fixed. With three errors, a pick of 7
    // selects index 1.
    const std::uint32_t pick = random_.NextUInt();
    if (!p.loadErrors.empty()) d.error = p.loadErrors[pick % p.loadErrors.size()];
    else d.error = stock_.noFill;
    d.click = Chance(p.clickRate);
    d.revenueMicros = DrawMicros(p.revenueMinMicros, p.revenueMaxMicros);
  }
  // These checks override scripts too, and the script is already used up by then. A bad unit id
  // takes precedence over being offline; the latency chosen above still stands.
  if (!unitValid) {
    d.fill = false;
    d.nullResult = false;
    d.error = stock_.invalidUnit;
  } else if (!ctx_.Online()) {
    d.fill = false;
    d.nullResult = false;
    d.error = stock_.offline;
  }
  return d;
}

AdNetworkSimulator::ShowDecision AdNetworkSimulator::DecideShow(AdFormat format) {
  const FormatProfile& p = profile_.format(format);
  ShowDecision d;
  auto& scripts = showScripts_[static_cast<int>(format)];
  if (!scripts.empty()) {
    ShowScript s = std::move(scripts.front());
    scripts.pop_front();
    d.ending = s.ending;
    d.error = std::move(s.error);
    d.duration = s.duration.value_or(p.showDuration.min);
    d.click = s.click;
    d.revenueMicros = p.revenueMinMicros;
    return d;
  }
  const bool fails = Chance(p.showFailureRate);
  const std::uint32_t pick = random_.NextUInt();
  d.duration = Draw(p.showDuration);
  // One draw splits the endings: with skipRate 0.2 and undeterminedRate 0.1, 0.15 skips, 0.25 is
  // undetermined and 0.5 keeps the default ending. A failure takes precedence over them.
  const double u = (static_cast<double>(random_.NextUInt()) + 0.5) / 4294967296.0;
  d.click = Chance(p.clickRate);
  d.revenueMicros = DrawMicros(p.revenueMinMicros, p.revenueMaxMicros);
  if (fails) {
    d.ending = ShowEnding::Failed;
    d.error = p.showErrors.empty() ? stock_.display : p.showErrors[pick % p.showErrors.size()];
  } else if (u < p.skipRate) {
    d.ending = ShowEnding::Skipped;
  } else if (u < p.skipRate + p.undeterminedRate) {
    d.ending = ShowEnding::Undetermined;
  }
  return d;
}

// Counts each request, but starts just once: a later call returns false and its done is not
// called.
bool AdNetworkSimulator::BeginInit(std::function<void(bool ok)> done, bool forceFailure) {
  ++ctx_.log.init(network_).requests;
  if (initState_ != InitState::NotStarted) return false;
  initState_ = InitState::InProgress;
  const double delay = Draw(profile_.init.delay);
  // Chance stands first so that its draw happens even when failure is forced; the other order
  // would short-circuit and shift later draws.
  const bool fails = Chance(profile_.init.failureRate) || forceFailure;
  Post(delay, [this, fails, done = std::move(done)] {
    // The state changes before any callback runs, so an AfterInit call made inside one is answered
    // at once instead of being queued.
    initState_ = fails ? InitState::Failed : InitState::Succeeded;
    ++(fails ? ctx_.log.init(network_).failed : ctx_.log.init(network_).completed);
    if (done) done(!fails);
    auto waiting = std::move(waitingForInit_);
    waitingForInit_.clear();
    for (auto& fn : waiting) fn(!fails);
  });
  return true;
}

// Queues fn while initialisation runs, or before it starts under Wait. Otherwise fn runs before
// this returns, with true after success or for Proceed before the start, and false after a
// failure.
void AdNetworkSimulator::AfterInit(std::function<void(bool ok)> fn, BeforeInit before) {
  const bool notStarted = initState_ == InitState::NotStarted;
  if (initState_ == InitState::InProgress || (notStarted && before == BeforeInit::Wait)) {
    waitingForInit_.push_back(std::move(fn));
    return;
  }
  fn(initState_ == InitState::Succeeded || (notStarted && before == BeforeInit::Proceed));
}

// The reference points into profile_ or stock_, so don't keep it across SetProfile.
const ProfileError& AdNetworkSimulator::initError() const {
  return profile_.init.error ? *profile_.init.error : stock_.initFailed;
}

void AdNetworkSimulator::RecordCall(std::optional<AdFormat> format, std::string operation, std::string unitId,
                                    CallOutcome outcome, std::string detail) const {
  ctx_.log.RecordCall(
      CallRecord{Now(), network_, format, std::move(operation), std::move(unitId), outcome, std::move(detail)});
}

// Events are stamped with the queue's last pump time, whereas RecordCall uses Now().
void AdNetworkSimulator::RecordEvent(std::optional<AdFormat> format, std::string event, std::string unitId,
                                     std::string detail) const {
  ctx_.log.RecordEvent(EventRecord{ctx_.queue.lastPumpTime(), network_, format, std::move(event), std::move(unitId),
                                   std::move(detail)});
}

}  // namespace Holdout::Services
