/*
 * Fetches a configuration document over HTTP or from a file, and scripts the start-up steps of
 * cloud initialization and sign-in. Outcomes are posted to the context's callback queue, so
 * callers see a task finish or an event fire later, not inside the call that began it. An HTTP
 * fetch runs on its own thread while Deliver, posted with a drawn latency, collects the result on
 * the queue's side. Both sources end in Finish, which parses, stores and publishes, or in
 * Fallback, which tries the stored document. Posted callbacks hold a weak pointer to their owner's
 * alive_ and do nothing once the owner is gone.
 */
#include "engine/services/remote_config_service.h"

#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/app/log.h"
#include "engine/storage/key_value_store.h"

namespace Holdout::Services {

namespace {

using SteadyClock = std::chrono::steady_clock;


std::string Seconds(double s) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g s", s);
  return buffer;
}

struct SplitUrl {
  std::string schemeHostPort;
  std::string path;
};

// "http://host[:port][/path]" or https; false for anything else.
bool ParseUrl(const std::string& url, SplitUrl& out) {
  std::size_t rest;
  if (url.rfind("http://", 0) == 0) rest = 7;
  else if (url.rfind("https://", 0) == 0) rest = 8;
  else return false;
  const std::size_t slash = url.find('/', rest);
  const std::string hostPort = url.substr(rest, slash == std::string::npos ? std::string::npos : slash - rest);
  if (hostPort.empty()) return false;
  // Only visible ASCII passes, so a space, a line break or a non-ASCII byte rejects the whole URL.
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
  out.schemeHostPort = url.substr(0, rest) + hostPort;
  out.path = slash == std::string::npos ? "/" : url.substr(slash);
  return true;
}

// Splits seconds into the whole seconds and microseconds the client's setters take: 2.5 becomes 2
// and 500000. Zero and negative values are raised to one millisecond.
void SetTimeout(double seconds, const std::function<void(time_t, time_t)>& set) {
  const double s = std::max(0.001, seconds);
  const auto whole = static_cast<time_t>(std::floor(s));
  set(whole, static_cast<time_t>(std::llround((s - static_cast<double>(whole)) * 1e6)));
}

}  // namespace

const char* ConfigOriginName(ConfigOrigin origin) {
  switch (origin) {
    case ConfigOrigin::Default: return "Default";
    case ConfigOrigin::Cached: return "Cached";
    case ConfigOrigin::Remote: return "Remote";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

// --- cloud services and sign-in -------------------------------------------

ServiceTask CloudServices::InitializeAsync() {
  ++initializeCalls_;
  ServiceTask task = ServiceTask::Start();
  // The callback below holds `this`, so it must test this weak pointer before it touches a member.
  // alive_ dies with the object, which makes the pointer expire.
  std::weak_ptr<int> alive = alive_;
  if (state_ == ServicesInitializationState::Initialized) {
    ctx_.queue.Post(0.0, [task] { task.Finish(false, {}); });
    return task;
  }
  // Joins the attempt under way: its callback finishes this task with the same result, and no
  // second delay starts.
  if (state_ == ServicesInitializationState::Initializing) {
    waiting_.push_back(task);
    return task;
  }
  state_ = ServicesInitializationState::Initializing;
  // The outcome is settled now and only reported after the delay, so losing or regaining the
  // network in between changes nothing. Being offline takes precedence over the profile's scripted
  // error.
  const bool offline = !ctx_.Online();
  const bool fails = offline || profile_.initFails;
  std::string error = offline ? "Cloud services initialization failed: the network is not reachable" : profile_.initError;
  ctx_.queue.Post(profile_.initDelay, [this, alive, task, fails, error] {
    if (alive.expired()) return;
    // A failure goes back to Uninitialized, which lets the next call start a new attempt.
    state_ = fails ? ServicesInitializationState::Uninitialized : ServicesInitializationState::Initialized;
    task.Finish(fails, fails ? error : std::string());
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const ServiceTask& t : waiting) t.Finish(fails, fails ? error : std::string());
  });
  return task;
}

ServiceTask AuthenticationService::SignInAnonymouslyAsync() {
  ++signInCalls_;
  ServiceTask task = ServiceTask::Start();
  const CloudServicesProfile& profile = services_.profile();
  std::string error;
  // The first matching cause wins, and it is judged at the time of the call. The scripted failure
  // is skipped once signed in.
  if (services_.State() != ServicesInitializationState::Initialized)
    error = "Sign-in failed: the cloud services are not initialized";
  else if (!ctx_.Online())
    error = "Sign-in failed: the network is not reachable";
  else if (profile.signInFails && !signedIn_)
    error = profile.signInError;
  std::weak_ptr<int> alive = alive_;
  const int attempt = signInCalls_;
  ctx_.queue.Post(signedIn_ ? 0.0 : profile.signInDelay, [this, alive, task, error, attempt] {
    if (alive.expired()) return;
    // Tested again because overlapping calls can each reach this point: the first one signs in and
    // sets the id, and later ones succeed without replacing it.
    if (error.empty() && !signedIn_) {
      signedIn_ = true;
      char id[32];
      // The id follows from the call count alone, so runs repeat it: the first call gives
      // "anon-5eed0001".
      std::snprintf(id, sizeof id, "anon-%08x", 0x5eed0000u + static_cast<unsigned>(attempt));
      playerId_ = id;
    }
    task.Finish(!error.empty(), error);
  });
  return task;
}

// --- document stores -----------------------------------------------------

DocumentStore MemoryDocumentStore() {
  // Both functions share this slot, so load sees what save last wrote, and nothing before the
  // first save.
  auto slot = std::make_shared<std::optional<std::string>>();
  return DocumentStore{[slot] { return *slot; }, [slot](const std::string& text) { *slot = text; }};
}

DocumentStore KeyValueDocumentStore(KeyValueStore& store, std::string key) {
  KeyValueStore* s = &store;
  return DocumentStore{
      [s, key]() -> std::optional<std::string> {
        if (!s->HasKey(key)) return std::nullopt;
        return s->GetString(key);
      },
      [s, key](const std::string& text) {
        s->SetString(key, text);
        s->Save();
      }};
}

// --- remote configuration ------------------------------------------------

// One exchange on a worker thread. The main thread may cut it short at any
// moment by shutting its socket down (a duplicate the worker hands over as the
// socket is made), which wakes any blocked connect, read or write at once:
// the total deadline then bounds the whole exchange whatever the server does.
struct RemoteConfigService::HttpFetch {
  std::string url;
  SteadyClock::time_point deadline;
  double totalTimeout = 0.0;
  // Owned here so that the client lives until the worker has been joined.
  std::unique_ptr<httplib::Client> client;
  std::thread worker;

  // Guards `done`, `cancelled` and `socket`, which both threads use. The results need no lock once
  // the worker is joined.
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;        // the worker has written its result
  bool cancelled = false;   // cut short: the socket is (or will be) shut down
  int socket = -1;          // our duplicate of the exchange's socket
  // Written by the worker before `done` is set.
  bool ok = false;
  std::string body;
  std::string error;

  // Called on the worker as the client makes its socket.
  void Adopt(int fd) {
    std::lock_guard lock(mutex);
    if (socket >= 0) ::close(socket);
    // Shutting down a duplicate acts on the same underlying socket as the client's descriptor.
    // Owning a separate descriptor means the client closing its own cannot leave this number
    // pointing at some other file.
    socket = ::dup(fd);
    // Covers a Cancel that came before there was a socket to shut down.
    if (cancelled && socket >= 0) ::shutdown(socket, SHUT_RDWR);
  }
  void Cancel() {
    std::lock_guard lock(mutex);
    cancelled = true;
    if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
  }
  // Waits for the worker until the deadline, then cuts it short; joins it.
  void Settle() {
    {
      std::unique_lock lock(mutex);
      if (!finished.wait_until(lock, deadline, [this] { return done; })) {
        cancelled = true;
        if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
        // This second wait has no time limit: it relies on the shutdown to make the worker return
        // and set `done`.
        finished.wait(lock, [this] { return done; });
      }
    }
    if (worker.joinable()) worker.join();
  }
  void Run(std::size_t cap, const std::string& path);
};

// Performs the request on the worker, collecting the body piece by piece, then sorts the outcome
// into a body or an error text and publishes it under the lock.
void RemoteConfigService::HttpFetch::Run(std::size_t cap, const std::string& path) {
  // A write to a socket the server (or Cancel) closed must fail with EPIPE,
  // not kill the process: the library sends without MSG_NOSIGNAL, so the
  // signal is blocked on this thread and any pending one taken before it ends.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  bool tooLarge = false;
  bool late = false;
  std::string received;
  // Takes the mutex because the main thread sets `cancelled`, so it must not be called with the
  // lock held.
  const auto overdue = [&] {
    std::lock_guard lock(mutex);
    return cancelled || SteadyClock::now() > deadline;
  };
  const httplib::Result res = client->Get(
      path, httplib::Headers{{"Accept", "application/json"}},
      [&](const httplib::Response& r) {
        // Sets the flag and returns false in one step; false tells the client to abandon the
        // exchange.
        if (overdue()) return !(late = true);
        if (!r.has_header("Content-Length")) return true;
        const std::string length = r.get_header_value("Content-Length");
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), n);
        // Refuses a declared oversize before any body arrives: with a cap of 1000, a length of
        // 1001 stops here. A length that does not parse is let through, since the body handler
        // counts the actual bytes.
        if (ec == std::errc() && end == length.data() + length.size() && n > cap) return !(tooLarge = true);
        return true;
      },
      [&](const char* data, std::size_t length) {
        if (overdue()) return !(late = true);
        // Tested before appending, so `received` never grows past the cap.
        if (received.size() + length > cap) return !(tooLarge = true);
        received.append(data, length);
        return true;
      });
  const timespec now{0, 0};
  // The zero timeout makes this a poll: it takes a pending signal if there is one and ends the
  // loop otherwise.
  while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
  }

  std::lock_guard lock(mutex);
  // The exchange is over, so the duplicate is released; -1 keeps a later Cancel from touching a
  // descriptor number that may have been reused.
  if (socket >= 0) ::close(socket);
  socket = -1;
  // The order matters: stopping the exchange from a handler also makes `res` a failure, so the
  // specific reasons are tested before the general one.
  if (tooLarge) {
    error = "the response is larger than " + std::to_string(cap) + " bytes";
  } else if (late || cancelled || (!res && SteadyClock::now() > deadline)) {
    error = "no complete response within " + Seconds(totalTimeout);
  } else if (!res) {
    error = "the request failed (" + httplib::to_string(res.error()) + ")";
  } else if (res->status != 200) {
    error = "the server answered HTTP " + std::to_string(res->status);
  } else {
    ok = true;
    body = std::move(received);
  }
  // Set last and under the lock, so a waiter that sees it also sees the finished result.
  done = true;
  finished.notify_all();
}

RemoteConfigService::RemoteConfigService(ServiceContext& ctx, DocumentStore store)
    : ctx_(ctx), store_(std::move(store)) {}

RemoteConfigService::~RemoteConfigService() {
  // All fetches are cancelled before the first join, so they wind down together and not one after
  // another. The joins are required: destroying a joinable std::thread terminates the process.
  for (auto& f : fetches_) f->Cancel();
  for (auto& f : fetches_)
    if (f->worker.joinable()) f->worker.join();
}

void RemoteConfigService::Reseed(std::uint64_t seed) { random_.InitState(seed); }

double RemoteConfigService::DrawLatency() {
  // Dividing by the largest 32-bit value maps the draw to 0 to 1, so a span of 0.1 to 0.3 with u =
  // 0.5 gives 0.2. Each HTTP fetch that gets as far as starting its worker takes one draw, so the
  // order of fetches decides which latency each one gets.
  const double u = static_cast<double>(random_.NextUInt()) / 4294967295.0;
  return responseLatency_.min + (responseLatency_.max - responseLatency_.min) * u;
}

void RemoteConfigService::FetchConfigs() {
  ++fetchCount_;
  std::weak_ptr<int> alive = alive_;
  // Wraps a step so that it runs from the queue and only while the service exists. The steps
  // capture `this` freely because the wrapper checks first.
  auto later = [this, alive](std::function<void()> fn, double delay = 0.0) {
    ctx_.queue.Post(delay, [alive, fn = std::move(fn)] {
      if (!alive.expired()) fn();
    });
  };
  // A URL takes precedence; the file is read only when no URL is set, not as a fallback for a
  // failed request.
  if (!settings_.url.empty()) {
    if (!ctx_.Online()) {
      later([this] { Fallback("the network is not reachable"); });
      return;
    }
    StartHttp(settings_.url);
    return;
  }
  if (settings_.filePath.empty()) {
    later([this] { Fallback("no configuration source is set"); });
    return;
  }
  const std::string path = settings_.filePath;
  // The file is read during this call and only its handling is deferred, so later changes to it do
  // not affect this fetch.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    later([this, path] { Fallback(Log::Printable(path) + ": cannot be read"); });
    return;
  }
  std::string text;
  char buffer[8192];
  // The last read usually comes up short and reports failure, yet still delivers bytes, hence the
  // gcount test. A file of 10000 bytes gives 8192, then 1808, then ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each block, so an oversized file is abandoned at most one buffer past the cap.
    if (text.size() > settings_.maxBodyBytes) {
      const std::size_t cap = settings_.maxBodyBytes;
      later([this, path, cap] { Fallback(Log::Printable(path) + ": larger than " + std::to_string(cap) + " bytes"); });
      return;
    }
  }
  // The configured file latency applies only here; the failures above are posted without delay.
  later([this, text = std::move(text), path] { Finish(text, path); }, settings_.fileLatencySeconds);
}

void RemoteConfigService::StartHttp(const std::string& url) {
  SplitUrl split;
  auto client = ParseUrl(url, split) ? std::make_unique<httplib::Client>(split.schemeHostPort) : nullptr;
  std::weak_ptr<int> alive = alive_;
  if (!client || !client->is_valid()) {
    ctx_.queue.Post(0.0, [this, alive, url] {
      if (!alive.expired()) Fallback(Log::Printable(url) + ": not an http or https URL");
    });
    return;
  }
  const double total = settings_.totalTimeoutSeconds;
  // The connect timeout cannot exceed the total: settings of 5 and 3 seconds give 3.
  SetTimeout(std::min(settings_.connectTimeoutSeconds, total),
             [&](time_t s, time_t us) { client->set_connection_timeout(s, us); });
  SetTimeout(total, [&](time_t s, time_t us) {
    client->set_read_timeout(s, us);
    client->set_write_timeout(s, us);
  });
  // A redirect is not followed, so it counts as a status other than 200 and fails the fetch.
  client->set_follow_location(false);
  client->set_keep_alive(false);

  auto fetch = std::make_unique<HttpFetch>();
  HttpFetch* f = fetch.get();
  f->url = url;
  f->totalTimeout = total;
  f->deadline = SteadyClock::now() +
                std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(total));
  // The raw pointer stays valid when fetches_ grows, because the vector moves the owning pointers
  // and not the HttpFetch itself.
  client->set_socket_options([f](socket_t sock) { f->Adopt(sock); });
  f->client = std::move(client);
  // Started after the fields are filled in, since the worker reads them without a lock. The cap
  // and path are copied, so a later Configure does not reach a running fetch.
  f->worker = std::thread([f, cap = settings_.maxBodyBytes, path = split.path] { f->Run(cap, path); });
  fetches_.push_back(std::move(fetch));

  // The answer arrives at a simulated moment drawn from the seeded latency,
  // not when the real exchange happens to end: a run does not depend on the
  // machine's speed. Getting there first, the simulation waits for the real
  // exchange, up to its deadline.
  ctx_.queue.Post(DrawLatency(), [this, alive, f] {
    if (!alive.expired()) Deliver(f);
  });
}

void RemoteConfigService::Deliver(HttpFetch* fetch) {
  // Compares addresses only, so a pointer no longer in the list is not dereferenced.
  const auto it = std::find_if(fetches_.begin(), fetches_.end(), [fetch](const auto& f) { return f.get() == fetch; });
  if (it == fetches_.end()) return;
  std::unique_ptr<HttpFetch> f = std::move(*it);
  // Removed before the outcome is reported: a FetchCompleted handler may start another fetch,
  // which changes this vector. The local owner keeps the fetch alive until the end of the method.
  fetches_.erase(it);
  // Blocks the calling thread if the real exchange is slower than the drawn latency.
  f->Settle();
  if (f->ok) Finish(f->body, f->url);
  else Fallback(Log::Printable(f->url) + ": " + f->error);
}

void RemoteConfigService::Finish(const std::string& body, const std::string& source) {
  RemoteConfigDocument doc;
  std::string parseError;
  // Parsed before anything is stored, so a malformed answer cannot overwrite the last good
  // document.
  if (!RemoteConfigDocument::Parse(body, Log::Printable(source), doc, parseError)) {
    Fallback(parseError);
    return;
  }
  // Stores the re-serialized document, not the received bytes. A store without a save function is
  // skipped.
  if (store_.save) store_.save(doc.Serialize());
  config_.doc_ = std::move(doc);
  config_.origin_ = ConfigOrigin::Remote;
  lastError_.clear();
  ++completedCount_;
  Log::Info("Remote configuration fetched from " + Log::Printable(source) + " (" + std::to_string(config_.doc_.size()) +
            " keys)");
  // Raised last, so handlers already see the new document, its origin and the cleared error.
  FetchCompleted.Invoke(ConfigResponse{ConfigOrigin::Remote, ConfigRequestStatus::Success, {}});
}

void RemoteConfigService::Fallback(std::string error) {
  // Outside text in `error` (a URL, a path) is already made printable, each
  // part on its own, so a long URL cannot cut the reason off.
  lastError_ = error;
  const std::optional<std::string> kept = store_.load ? store_.load() : std::nullopt;
  // Without a kept document the method returns with no event and no change to config_, so whoever
  // waits on FetchCompleted must allow for it not coming.
  if (!kept) {
    Log::Warning("Remote configuration fetch failed: " + error +
                 "; no configuration is kept, so the fetch does not complete");
    return;
  }
  RemoteConfigDocument doc;
  std::string keptError;
  // The kept text goes through the same checks as a fetched one, since the store may hold anything
  // under its key.
  if (!RemoteConfigDocument::Parse(*kept, "kept configuration", doc, keptError)) {
    Log::Warning("Remote configuration fetch failed: " + error + "; the kept configuration is unusable (" +
                 Log::Printable(keptError) + "), so the fetch does not complete");
    return;
  }
  config_.doc_ = std::move(doc);
  config_.origin_ = ConfigOrigin::Cached;
  ++completedCount_;
  Log::Warning("Remote configuration fetch failed: " + error + "; using the last good configuration");
  // The status is Failed although a configuration is now in place: it describes the remote
  // request, while the origin tells where the values came from. lastError_ stays set as well.
  FetchCompleted.Invoke(ConfigResponse{ConfigOrigin::Cached, ConfigRequestStatus::Failed, error});
}

}  // namespace Holdout::Services
