/*
 * Checks what Application records and how it treats the URLs given to OpenURL. A URL is added to
 * openedURLs even when it is refused, and a refused one is added to refusedURLs as well. With
 * SetOpenInBrowser(true), a well-formed URL goes on to the browser command. URL tests that check
 * logging create their LogCapture before the call, so it holds what that call logs.
 */
#include "engine/app/application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/app/log.h"

using namespace Holdout;
namespace fs = std::filesystem;

TEST(Application, ReachabilityDefaultsToLocalNetworkAndFollowsTheSetting) {
  Application app;
  EXPECT_EQ(app.internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  // The default value comes last, so the setter is also shown to return to it from another value.
  for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                 NetworkReachability::ReachableViaLocalAreaNetwork}) {
    app.SetInternetReachability(r);
    EXPECT_EQ(app.internetReachability(), r);
  }
}

TEST(Application, QuitIsRecorded) {
  Application app;
  EXPECT_FALSE(app.quitRequested());
  app.Quit();
  EXPECT_TRUE(app.quitRequested());
}

TEST(Application, WebURLsAreRecordedInOrderWithoutStartingABrowser) {
  LogCapture log;
  Application app;
  // A browser command that does not exist would log an error if it were tried.
  app.SetBrowserCommand("holdout-no-such-opener");
  app.OpenURL("https://example.com/privacy");
  // An upper-case scheme is accepted, and the URL is recorded byte for byte, with no change of
  // case or escaping.
  app.OpenURL("HTTP://Example.com/games?id=1&x=$(true);`y`'\"");
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.com/privacy",
                                                        "HTTP://Example.com/games?id=1&x=$(true);`y`'\""}));
  EXPECT_TRUE(app.refusedURLs().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST(Application, NonWebURLsAreRecordedAndRefused) {
  // The last entry is a 20-character prefix plus kMaxURLLength letters, so it is 20 over the
  // limit.
  const std::string cases[] = {
      "",
      "market://details?id=com.example.game",
      "javascript:alert(1)",
      "file:///etc/passwd",
      "ftp://example.com",
      "https://",
      "http:///no-host",
      "https://example.com/a b",
      "https://example.com/\n[error] forged",
      "https://example.com/\xc3\xa9",
      "-https://example.com",
      "https://example.com/" + std::string(Application::kMaxURLLength, 'a'),
  };
  for (const auto& url : cases) {
    // Cut to 60 characters so that the over-long URL does not flood a failure message.
    SCOPED_TRACE(url.substr(0, 60));
    LogCapture log;
    Application app;
    // Opening is switched on with a missing command, so a URL that got past the check would log an
    // Error. The single Warning expected below shows that it was stopped before any launch.
    app.SetOpenInBrowser(true);
    app.SetBrowserCommand("holdout-no-such-opener");
    app.OpenURL(url);
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{url});
    EXPECT_EQ(app.refusedURLs(), std::vector<std::string>{url});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  }
}

TEST(Application, RefusalNamesTheURLWithControlBytesEscaped) {
  LogCapture log;
  Application app;
  app.OpenURL("market://x\n[error] forged");
  // The newline byte 0x0a is logged as the four characters \x0a, which keeps the message on one
  // line.
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "OpenURL refused \"market://x\\x0a[error] forged\": not a well-formed http or https URL"));
}

TEST(Application, MissingBrowserCommandIsReported) {
  LogCapture log;
  Application app;
  app.SetOpenInBrowser(true);
  app.SetBrowserCommand("holdout-no-such-opener");
  app.OpenURL("https://example.com");
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "OpenURL could not open \"https://example.com\": holdout-no-such-opener not found"));
  EXPECT_EQ(app.openedURLs().size(), 1u);
}

// The opener must get the URL as one argument, untouched by any shell.
TEST(Application, BrowserReceivesTheURLAsItsOnlyArgument) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path dir = fs::path(testing::TempDir()) / ("holdout_open_url_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path script = dir / "opener";
  const fs::path out = dir / "args";
  {
    // The inner scope closes the stream, so the script is fully written before it is run.
    std::ofstream s(script);
    // Prints the argument count, then the first argument. The output is written under a .part name
    // and renamed when complete, because the wait loop below tests only that the file exists and
    // could otherwise read half of it.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".part' && mv '" << out.string() << ".part' '"
      << out.string() << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);

  const std::string url = "https://example.com/?q=a;touch%20x&b=$(id)`id`'\"|>";
  LogCapture log;
  Application app;
  app.SetOpenInBrowser(true);
  app.SetBrowserCommand(script.string());
  app.OpenURL(url);
  EXPECT_TRUE(log.lines().empty());

  // The opener runs detached; wait for its answer rather than for a time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(out)) << "the opener never ran";
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  // The leading 1 is the argument count; a URL split by a shell would change it.
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  fs::remove_all(dir);
}
