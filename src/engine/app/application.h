#pragma once
// What the game asks of the platform: opening a web page, quitting, and the
// network-reachability query. Headless runs record the requests instead of
// acting on them, so tests and run reports can read what the game asked for.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Holdout {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

const char* NetworkReachabilityName(NetworkReachability r);

class Application {
 public:
  // Longest URL handed to the browser; longer ones are refused.
  static constexpr std::size_t kMaxURLLength = 8192;

  // Records the request; opens it in the system browser only when that is
  // switched on and the URL is a well-formed http or https link. Anything
  // else is recorded as refused and logged.
  void OpenURL(std::string_view url);
  // Every URL asked for, in order, refused ones included.
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  // The requests that were not well-formed http or https links.
  const std::vector<std::string>& refusedURLs() const { return refusedURLs_; }

  // Off by default: tests and headless runs never start a browser.
  void SetOpenInBrowser(bool on) { openInBrowser_ = on; }
  bool openInBrowser() const { return openInBrowser_; }
  // The program that opens a URL, given it as its only argument; found on
  // PATH unless it contains a '/'.
  void SetBrowserCommand(std::string program) { browserCommand_ = std::move(program); }
  const std::string& browserCommand() const { return browserCommand_; }

  // Asks the main loop to stop after the current frame.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  NetworkReachability internetReachability() const { return reachability_; }
  void SetInternetReachability(NetworkReachability r) { reachability_ = r; }

  // True for http:// and https:// links with a host and no spaces, control
  // or non-ASCII bytes, within kMaxURLLength.
  static bool IsWebURL(std::string_view url);

 private:
  void Launch(const std::string& url) const;

  std::vector<std::string> openedURLs_;
  std::vector<std::string> refusedURLs_;
  std::string browserCommand_ = "xdg-open";
  bool openInBrowser_ = false;
  bool quitRequested_ = false;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
};

}  // namespace Holdout
