// The packaged cpp-httplib library is built with these switches; the header's
// types must be seen with the same layout as the library's.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/services/remote_config_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/log.h"
#include "engine/storage/key_value_store.h"

namespace Holdout::Services {
namespace {

using namespace std::chrono_literals;

// The json delimiter is needed because the key Banner_AD_ID(0) is followed by a quote: a plain raw
// string would end at that parenthesis and quote.
const std::string kGoodDoc =
    R"json({"format":"holdout.remote_config/1","keys":{"EnableAds":true,"BannerPositions":2,"Banner_AD_ID(0)":"remote"}})json";
// Same keys as kGoodDoc but with 5 and "kept" in place of 2 and "remote", so a test can tell from
// the values which document the service is using.
const std::string kKeptDoc =
    R"json({"format":"holdout.remote_config/1","keys":{"EnableAds":true,"BannerPositions":5,"Banner_AD_ID(0)":"kept"}})json";

// A configuration server on 127.0.0.1 at a port the system picks, with one
// path per way a real server goes wrong.
class LoopbackServer {
 public:
  // Handlers are registered first, then the port is bound on this thread so that Url works as soon
  // as the constructor returns. The final wait for is_running keeps a test from sending a request,
  // or the destructor from calling stop, before the listening loop has begun.
  LoopbackServer() {
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kGoodDoc, "application/json");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Two seconds is well past the 0.4 s total timeout that Settings gives failing paths. The
      // wait ends early at shutdown, so joining the server thread is not held up.
      Sleep(2000ms);
      res.set_content(kGoodDoc, "application/json");
    });
    // Keeps every read short but never finishes in time: only the total
    // timeout stops it.
    server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      // One byte is written per call, so offset also counts the calls: 200 of them at 20 ms each
      // make about 4 s, ten times the default total timeout.
      res.set_chunked_content_provider("application/json", [this](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= 200 || stopping_) {
          sink.done();
          return true;
        }
        Sleep(20ms);
        sink.write(" ", 1);
        return true;
      });
    });
    // 2u << 20 is 2 MiB, twice the 1048576 bytes the service accepts. set_content knows the size,
    // so the response carries a Content-Length.
    server_.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2u << 20, ' '), "application/json");
    });
    server_.Get("/huge-chunked", [](const httplib::Request&, httplib::Response& res) {
      // Chunked encoding announces no length, so the client can find the excess only by counting
      // what arrives. Blocks of 64 KiB reach 2 MiB after 32 writes; a failed write returns false,
      // which ends the response once the client has hung up.
      res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= (2u << 20)) {
          sink.done();
          return true;
        }
        const std::string block(64 * 1024, ' ');
        return sink.write(block.data(), block.size());
      });
    });
    // The text stops in the middle of the word true, so the transfer itself is complete and it is
    // the parser that must refuse it.
    server_.Get("/malformed", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"format":"holdout.remote_config/1","keys":{"EnableAds":tru)", "application/json");
    });
    // The body is a valid document on purpose: only the status code can make this fetch fail.
    server_.Get("/error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(kGoodDoc, "application/json");
    });
    server_.Get("/wrong-types", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"format":"holdout.remote_config/1","keys":{"EnableAds":"yes","BannerPositions":"2"}})",
                      "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  // The order matters. The flag goes up first so that handlers inside Sleep or the trickle loop
  // return, then the listening loop is stopped, then the thread is joined; destroying a thread
  // that is still joinable would terminate the process.
  ~LoopbackServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  // Sleeps in slices of 10 ms and looks at stopping_ between them, so a handler notices shutdown
  // within about one slice.
  void Sleep(std::chrono::milliseconds total) {
    for (auto waited = 0ms; waited < total && !stopping_; waited += 10ms) std::this_thread::sleep_for(10ms);
  }

  httplib::Server server_;
  std::thread thread_;
  // Written by the thread that destroys the server and read by handler threads, hence atomic.
  std::atomic<bool> stopping_{false};
  int port_ = 0;
};

// The empty attribute records the game passes to the fetch.
struct UserAttributes {};
struct AppAttributes {};

// A loopback port nothing listens on: bound by the system, then released.
int ClosedPort() {
  // Port 0 asks the system for a free port and getsockname tells which one it chose. The socket
  // never listens, so a connection attempt to that port is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t length = sizeof addr;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length), 0);
  ::close(fd);
  return ntohs(addr.sin_port);
}

class RemoteConfigServiceTest : public testing::Test {
 protected:
  // The handler is attached before a test can start a fetch, so responses holds the completions in
  // order of arrival.
  void SetUp() override {
    remote.FetchCompleted += [this](const ConfigResponse& r) { responses.push_back(r); };
  }
  // Failing paths get short timeouts to keep the tests quick; paths that
  // succeed get room, so a loaded machine cannot fail them.
  RemoteConfigSettings Settings(const std::string& path, double totalTimeout = 0.4) {
    RemoteConfigSettings s;
    s.url = server.Url(path);
    // The connect timeout is 0.3 s but never above the total: the default total of 0.4 keeps 0.3,
    // while a total of 0.2 would lower it to 0.2.
    s.connectTimeoutSeconds = std::min(0.3, totalTimeout);
    s.totalTimeoutSeconds = totalTimeout;
    return s;
  }
  static constexpr double kRoomy = 5.0;
  // One frame of the test's own clock. Time moves by 1/60 s per call however long the call really
  // takes, and completions are delivered from inside the queue's Pump, on the test's thread.
  void Pump() {
    t += 1.0 / 60.0;
    ctx.queue.Pump(t);
  }
  // Pumps frames (in real time, the fetch is real I/O) until every fetch has
  // ended and nothing is queued.
  void Settle() {
    // The real-time limit turns a fetch that never ends into failed expectations instead of a hung
    // test run.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    do {
      Pump();
      std::this_thread::sleep_for(5ms);
    } while ((remote.fetchesInFlight() > 0 || ctx.queue.pending() > 0) && std::chrono::steady_clock::now() < limit);
    Pump();
  }
  // Puts a document in the store as if an earlier run had saved it; call it before FetchConfigs so
  // that the fallback can find it.
  void Keep(const std::string& doc) { store.save(doc); }

  // Declaration order counts here: remote is built from ctx and store, and members are destroyed
  // in reverse, so the service goes away while its context, its store and the server still exist.
  LoopbackServer server;
  ServiceContext ctx;
  // The test and the service work on the same stored text: Keep plants what the service falls back
  // to, and load shows what the service saved.
  DocumentStore store = MemoryDocumentStore();
  RemoteConfigService remote{ctx, store};
  std::vector<ConfigResponse> responses;
  double t = 0.0;
};

TEST_F(RemoteConfigServiceTest, FetchCompletesThroughThePumpAndKeepsTheDocument) {
  remote.Configure(Settings("/ok", kRoomy));
  remote.FetchConfigs();
  // Real time passes without a pump, long enough for a loopback request to finish; a service that
  // delivered from its worker thread would already have filled responses.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(responses.empty()) << "the result waits for the main thread's pump";
  Settle();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].requestOrigin, ConfigOrigin::Remote);
  EXPECT_EQ(remote.appConfig().origin(), ConfigOrigin::Remote);
  EXPECT_TRUE(remote.appConfig().GetBool("EnableAds"));
  EXPECT_EQ(remote.appConfig().GetInt("BannerPositions"), 2);
  EXPECT_EQ(remote.appConfig().GetString("Banner_AD_ID(0)"), "remote");

  // The stored text is parsed again rather than compared with kGoodDoc, so the test does not
  // depend on how the service formats what it keeps.
  const std::optional<std::string> kept = store.load();
  ASSERT_TRUE(kept);
  RemoteConfigDocument doc;
  std::string error;
  EXPECT_TRUE(RemoteConfigDocument::Parse(*kept, "kept", doc, error)) << error;
  EXPECT_EQ(doc.GetString("Banner_AD_ID(0)"), "remote");
}

// Types are checked when a key is read, not when the document arrives: a string under EnableAds
// still makes a valid document, and the fetch completes once.
TEST_F(RemoteConfigServiceTest, KeysOfTheWrongTypeReadAsDefaults) {
  remote.Configure(Settings("/wrong-types", kRoomy));
  remote.FetchConfigs(UserAttributes{}, AppAttributes{});
  Settle();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_FALSE(remote.appConfig().GetBool("EnableAds"));
  EXPECT_EQ(remote.appConfig().GetInt("BannerPositions"), 0);
  EXPECT_EQ(remote.appConfig().GetString("BannerPositions"), "2");
}

// One row of the failure table. The reason is searched for within lastError, so it need not be the
// whole message.
struct FailureCase {
  const char* name;
  std::string path;  // on the loopback server; empty: a closed port
  const char* reason;
  // Without this googletest would print a parameter as raw bytes in its failure output.
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class RemoteConfigFailureTest : public RemoteConfigServiceTest, public testing::WithParamInterface<FailureCase> {
 protected:
  void Start() {
    RemoteConfigSettings s = Settings(GetParam().path);
    // Only the address is replaced; the short timeouts from Settings stay in force.
    if (GetParam().path.empty()) s.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    remote.Configure(s);
    remote.FetchConfigs();
  }
};

TEST_P(RemoteConfigFailureTest, FallsBackToTheKeptDocument) {
  Keep(kKeptDoc);
  LogCapture log;
  Start();
  Settle();
  // A failed fetch still completes exactly once when a document is kept; the Cached origin is how
  // a listener can tell it from a fresh answer.
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].requestOrigin, ConfigOrigin::Cached);
  EXPECT_EQ(remote.appConfig().GetString("Banner_AD_ID(0)"), "kept");
  EXPECT_EQ(remote.appConfig().GetInt("BannerPositions"), 5);
  EXPECT_NE(remote.lastError().find(GetParam().reason), std::string::npos) << remote.lastError();
  // Falling back must be reported, but with a single warning per failed fetch.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
}

// With an empty store listeners hear nothing, so code waiting on FetchCompleted cannot count on
// being called. The getters go on giving defaults, and the log holds the reason.
TEST_P(RemoteConfigFailureTest, WithNothingKeptTheFetchNeverCompletes) {
  LogCapture log;
  Start();
  Settle();
  EXPECT_TRUE(responses.empty());
  EXPECT_EQ(remote.completedCount(), 0);
  EXPECT_FALSE(remote.appConfig().GetBool("EnableAds"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Remote configuration fetch failed: " + remote.lastError() +
                                                  "; no configuration is kept, so the fetch does not complete"));
}

// Both tests of the suite run once per row. No handler is registered for /missing, so the server
// itself answers 404. The generator reuses the row's name as the test name, which therefore has to
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Failures, RemoteConfigFailureTest,
    testing::Values(FailureCase{"SlowPastTheTimeout", "/slow", "no complete response within"},
                    FailureCase{"TricklingPastTheTotalTimeout", "/trickle", "no complete response within"},
                    FailureCase{"Oversized", "/huge", "larger than 1048576 bytes"},
                    FailureCase{"OversizedWithoutLength", "/huge-chunked", "larger than 1048576 bytes"},
                    FailureCase{"Malformed", "/malformed", "not valid JSON"},
                    FailureCase{"ServerError", "/error", "HTTP 500"},
                    FailureCase{"NotFound", "/missing", "HTTP 404"},
                    FailureCase{"ConnectionRefused", "", "the request failed"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigServiceTest, AKeptDocumentThatNoLongerParsesIsNotUsed) {
  // An array is not an allowed value, so the stored text is rejected by the same rules as a
  // downloaded one and the failed fetch ends as if nothing were kept.
  Keep("{\"format\":\"holdout.remote_config/1\",\"keys\":{\"EnableAds\":[]}}");
  remote.Configure(Settings("/error"));
  remote.FetchConfigs();
  Settle();
  EXPECT_TRUE(responses.empty());
}

TEST_F(RemoteConfigServiceTest, OfflineFetchSkipsTheNetworkAndUsesTheKeptDocument) {
  Keep(kKeptDoc);
  ctx.reachability.SetBaseReachability(NetworkReachability::NotReachable);
  // The path would succeed if it were requested, so a Cached origin below shows that no request
  // decided the outcome.
  remote.Configure(Settings("/ok"));
  remote.FetchConfigs();
  // No fetch is in flight right after the call, yet the completion still waits for a pump:
  // listeners are not called from inside FetchConfigs.
  EXPECT_EQ(remote.fetchesInFlight(), 0u);
  EXPECT_TRUE(responses.empty());
  Settle();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].requestOrigin, ConfigOrigin::Cached);
  EXPECT_NE(remote.lastError().find("not reachable"), std::string::npos);
}

TEST_F(RemoteConfigServiceTest, LocalFileSourceCompletesOnALaterFrame) {
  // The process id keeps test processes running at the same time from sharing one file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("holdout_remote_config_" + std::to_string(::getpid()) + ".json");
  {
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before the service reads it.
    std::ofstream(path) << kGoodDoc;
  }
  RemoteConfigSettings s;
  s.filePath = path.string();
  remote.Configure(s);
  remote.FetchConfigs();
  EXPECT_TRUE(responses.empty());
  // A single pump is enough for a local file, unlike the network tests, which need Settle to wait
  // for real I/O.
  Pump();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(remote.appConfig().GetString("Banner_AD_ID(0)"), "remote");
  std::filesystem::remove(path);

  remote.FetchConfigs();
  Pump();
  EXPECT_EQ(responses.size(), 2u) << "a missing file falls back to the document kept by the first fetch";
  EXPECT_EQ(responses[1].requestOrigin, ConfigOrigin::Cached);
}

TEST_F(RemoteConfigServiceTest, KeptDocumentSurvivesARunInTheKeyValueStore) {
  const auto dir = std::filesystem::temp_directory_path() / ("holdout_remote_config_kv_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "prefs.kv";
  // A file left under the same process id by an earlier run would otherwise supply a kept document
  // of its own.
  std::filesystem::remove(file);
  {
    // This scope plays the first run. Its store is destroyed at the closing brace, so what the
    // service saved has to be in the file when the second store opens it.
    KeyValueStore prefs(file);
    remote.SetStore(KeyValueDocumentStore(prefs));
    remote.Configure(Settings("/ok", kRoomy));
    remote.FetchConfigs();
    Settle();
    ASSERT_EQ(responses.size(), 1u);
  }
  KeyValueStore prefs(file);
  ServiceContext next;
  RemoteConfigService again(next, KeyValueDocumentStore(prefs));
  std::vector<ConfigResponse> seen;
  again.FetchCompleted += [&](const ConfigResponse& r) { seen.push_back(r); };
  // With the network reported as unreachable, the value "remote" can only come from the file
  // written in the first scope.
  next.reachability.SetBaseReachability(NetworkReachability::NotReachable);
  RemoteConfigSettings s = Settings("/ok");
  again.Configure(s);
  again.FetchConfigs();
  next.queue.Pump(1.0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(again.appConfig().GetString("Banner_AD_ID(0)"), "remote");
  std::filesystem::remove_all(dir);
}

TEST_F(RemoteConfigServiceTest, MalformedUrlIsAFailureNotACrash) {
  // The four texts have, in order, an unsupported scheme, no host, a space in the host and no
  // scheme at all.
  for (const std::string url : {"ftp://127.0.0.1/", "http://", "http://host name/", "127.0.0.1:80"}) {
    RemoteConfigSettings s;
    s.url = url;
    remote.Configure(s);
    remote.FetchConfigs();
    Settle();
    EXPECT_NE(remote.lastError().find("not an http or https URL"), std::string::npos) << url;
  }
  EXPECT_TRUE(responses.empty());
}

// A loopback TCP server below HTTP, for servers no library would write: it
// accepts connections one after another and hands each to `serve`, which
// must give up once `stopping` is set.
class RawServer {
 public:
  using Serve = std::function<void(int fd, const std::atomic<bool>& stopping)>;
  // The socket listens before the thread starts, so a client may connect as soon as the
  // constructor returns; its connection waits in the backlog until the first accept. The port
  // field stays zero from the initialiser, which lets the system choose.
  explicit RawServer(Serve serve) : serve_(std::move(serve)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    EXPECT_EQ(::listen(listener_, 8), 0);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // accept alone could block for good. Polling for 20 ms at a time brings the loop back to
        // read stopping_, and a timeout or an error simply starts the next round.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        // Runs on the accepting thread, so a second client waits until this call returns. The loop
        // closes fd afterwards; a serve function must not close it.
        serve_(fd, stopping_);
        ::close(fd);
      }
    });
  }
  // The thread polls listener_, so the socket is closed only after the join.
  ~RawServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  Serve serve_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Sends a status line and headers one byte every half second: every read
// succeeds, so only a deadline over the whole exchange ends it.
void TrickleHeaders(int fd, const std::atomic<bool>& stopping) {
  // The text holds 260 bytes and never reaches the blank line that ends HTTP headers. At half a
  // second per byte it would take 130 s to send, far beyond the timeouts used against it.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Padding: " + std::string(200, 'x');
  for (std::size_t i = 0; i < head.size() && !stopping; ++i) {
    // Once the client has gone, MSG_NOSIGNAL makes send fail instead of raising SIGPIPE; returning
    // then frees the server for its next connection.
    if (::send(fd, &head[i], 1, MSG_NOSIGNAL) != 1) return;
    for (int slept = 0; slept < 500 && !stopping; slept += 10) std::this_thread::sleep_for(10ms);
  }
}

TEST_F(RemoteConfigServiceTest, TheTotalTimeoutBoundsAServerThatTricklesItsHeaders) {
  RawServer slow(TrickleHeaders);
  Keep(kKeptDoc);
  RemoteConfigSettings s;
  s.url = slow.Url();
  s.connectTimeoutSeconds = 1.0;
  s.totalTimeoutSeconds = 1.0;
  remote.Configure(s);
  const auto started = std::chrono::steady_clock::now();
  remote.FetchConfigs();
  Settle();
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].requestOrigin, ConfigOrigin::Cached);
  EXPECT_NE(remote.lastError().find("no complete response within 1 s"), std::string::npos) << remote.lastError();
  // The slack above the 1 s deadline allows for a loaded machine and is still far below the 130 s
  // the server would need.
  EXPECT_LT(took, 3s) << "the header read is cut at the deadline";
}

TEST(RemoteConfigShutdown, DestroyingTheServiceMidExchangeEndsPromptly) {
  RawServer slow(TrickleHeaders);
  for (int round = 0; round < 3; ++round) {
    ServiceContext ctx;
    auto remote = std::make_unique<RemoteConfigService>(ctx);
    RemoteConfigSettings s;
    s.url = slow.Url();
    // A 30 s timeout rules out the deadline as the reason for a quick end: only the destructor can
    // cut the exchange short within 1 s.
    s.totalTimeoutSeconds = 30.0;
    remote->Configure(s);
    remote->FetchConfigs();
    // Gives the worker time to connect and start reading headers, so that destruction meets it in
    // the middle of the exchange.
    std::this_thread::sleep_for(100ms);
    const auto started = std::chrono::steady_clock::now();
    remote.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "stopping interrupts the header read";
  }
}

TEST(RemoteConfigShutdown, StoppingOrAResetMidRequestEndsTheWorkerWithoutASignal) {
  // A server that never reads: the client is still writing a request far
  // larger than the socket buffers when it is stopped (or the server resets).
  RawServer deaf([](int, const std::atomic<bool>& stopping) {
    while (!stopping) std::this_thread::sleep_for(10ms);
  });
  RawServer rude([](int fd, const std::atomic<bool>&) {
    // Lingering switched on with a time of zero makes the close that follows send a reset instead
    // of an orderly end, so the client's writes fail.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  });
  for (const RawServer* server : {&deaf, &rude}) {
    ServiceContext ctx;
    auto remote = std::make_unique<RemoteConfigService>(ctx);
    RemoteConfigSettings s;
    // The path alone is 8 MiB and goes out in the request line, which keeps the client in its
    // sending phase.
    s.url = server->Url("/" + std::string(8u << 20, 'a'));
    s.totalTimeoutSeconds = 30.0;
    remote->Configure(s);
    remote->FetchConfigs();
    std::this_thread::sleep_for(200ms);
    remote.reset();  // the process would die of SIGPIPE here
  }
  // Reaching this line is the real check: SIGPIPE would by default have ended the whole test
  // process.
  SUCCEED() << "no signal";
}

TEST(RemoteConfigTiming, TheAnswerArrivesAtTheSeededMomentWhateverTheMachinesSpeed) {
  LoopbackServer server;
  // Runs one fetch with its own context and service and returns the queue time at which it
  // completed, or -1 if it did not within 600 frames, which is 10 s of frame time.
  const auto arrival = [&](std::uint64_t seed, bool slowFrames) {
    ServiceContext ctx;
    RemoteConfigService remote(ctx);
    remote.SetResponseLatency({0.5, 1.5});
    remote.Reseed(seed);
    RemoteConfigSettings s;
    s.url = server.Url("/ok");
    s.totalTimeoutSeconds = 5.0;
    remote.Configure(s);
    std::optional<double> at;
    ConfigOrigin origin = ConfigOrigin::Default;
    remote.FetchCompleted += [&](const ConfigResponse& r) {
      at = ctx.Now();
      origin = r.requestOrigin;
    };
    remote.FetchConfigs();
    // Fast frames get to the moment before the real answer and wait for it;
    // slow frames find it long done.
    for (int frame = 1; !at && frame < 600; ++frame) {
      if (slowFrames) std::this_thread::sleep_for(10ms);
      ctx.queue.Pump(frame / 60.0);
    }
    EXPECT_EQ(origin, ConfigOrigin::Remote);
    return at.value_or(-1.0);
  };
  const double fast = arrival(7, false);
  EXPECT_GE(fast, 0.5);
  // A completion is seen only at a frame, so a moment drawn at the very end of the range can show
  // up as much as one frame later.
  EXPECT_LE(fast, 1.5 + 1.0 / 60.0);
  // Exact comparison of doubles is sound here, because the same frame number gives the same frame
  // / 60.0 in both runs.
  EXPECT_EQ(arrival(7, true), fast) << "same seed, same server: the same frame";
  EXPECT_NE(arrival(8, false), fast) << "the moment is drawn from the seed";
}

class CloudServicesTest : public testing::Test {
 protected:
  // t carries on from one call to the next, so the queue's time never goes back; 0.25 s is about
  // 15 frames, run without any real waiting.
  void Run(double seconds) {
    for (double end = t + seconds; t < end;) ctx.queue.Pump(t += 1.0 / 60.0);
  }
  ServiceContext ctx;
  CloudServices cloud{ctx};
  // auth refers to cloud, and both refer to ctx, so they must be declared in this order.
  AuthenticationService auth{ctx, cloud};
  double t = 0.0;
};

TEST_F(CloudServicesTest, InitializationAndSignInTakeTimeAndSucceed) {
  ServiceTask init = cloud.InitializeAsync();
  EXPECT_FALSE(init.IsCompleted());
  // The state changes inside the call itself, while the task completes only after frames have been
  // pumped.
  EXPECT_EQ(cloud.State(), ServicesInitializationState::Initializing);
  Run(0.25);
  EXPECT_TRUE(init.IsCompletedSuccessfully());
  EXPECT_EQ(cloud.State(), ServicesInitializationState::Initialized);

  EXPECT_FALSE(auth.IsSignedIn());
  ServiceTask signIn = auth.SignInAnonymouslyAsync();
  EXPECT_FALSE(signIn.IsCompleted());
  Run(0.25);
  EXPECT_TRUE(signIn.IsCompletedSuccessfully());
  EXPECT_TRUE(auth.IsSignedIn());
  EXPECT_FALSE(auth.PlayerId().empty());
}

TEST_F(CloudServicesTest, ScriptedFailuresFaultTheSteps) {
  cloud.profile().initFails = true;
  ServiceTask init = cloud.InitializeAsync();
  // Made before any frame has run, so the first call is certainly still in progress.
  ServiceTask second = cloud.InitializeAsync();
  Run(0.25);
  EXPECT_TRUE(init.IsFaulted());
  EXPECT_TRUE(second.IsFaulted()) << "a call made while initialising shares the outcome";
  EXPECT_EQ(init.error(), cloud.profile().initError);
  // A failed start returns to Uninitialized, and that is what lets the later InitializeAsync call
  // try again.
  EXPECT_EQ(cloud.State(), ServicesInitializationState::Uninitialized);

  // signInFails is not set yet, so this fault comes from the services' state and not from the
  // script.
  ServiceTask early = auth.SignInAnonymouslyAsync();
  Run(0.25);
  EXPECT_TRUE(early.IsFaulted()) << "signing in needs initialised services";

  cloud.profile().initFails = false;
  cloud.profile().signInFails = true;
  // The services must be up before the scripted sign-in failure can be told apart from the fault
  // above.
  cloud.InitializeAsync();
  Run(0.25);
  ServiceTask signIn = auth.SignInAnonymouslyAsync();
  Run(0.25);
  EXPECT_TRUE(signIn.IsFaulted());
  EXPECT_EQ(signIn.error(), cloud.profile().signInError);
  EXPECT_FALSE(auth.IsSignedIn());
}

TEST_F(CloudServicesTest, OfflineInitializationFaults) {
  ctx.reachability.SetBaseReachability(NetworkReachability::NotReachable);
  ServiceTask init = cloud.InitializeAsync();
  Run(0.25);
  EXPECT_TRUE(init.IsFaulted());
  EXPECT_NE(init.error().find("not reachable"), std::string::npos);
}

}  // namespace
}  // namespace Holdout::Services
