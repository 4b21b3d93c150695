#include "engine/app/application.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/app/log.h"

extern char** environ;

namespace Holdout {

namespace {


bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

// Resolves a program name the way execvp would, but in the parent, so the
// forked child only makes async-signal-safe calls.
std::string FindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

}  // namespace

const char* NetworkReachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

bool Application::IsWebURL(std::string_view url) {
  if (url.size() > kMaxURLLength) return false;
  std::size_t rest;
  if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  if (rest >= url.size() || url[rest] == '/') return false;  // no host
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return true;
}

void Application::OpenURL(std::string_view url) {
  openedURLs_.emplace_back(url);
  if (!IsWebURL(url)) {
    refusedURLs_.emplace_back(url);
    Log::Warning("OpenURL refused \"" + Log::Printable(url) + "\": not a well-formed http or https URL");
    return;
  }
  if (openInBrowser_) Launch(openedURLs_.back());
}

void Application::Launch(const std::string& url) const {
  const std::string program = FindProgram(browserCommand_);
  if (program.empty()) {
    Log::Error("OpenURL could not open \"" + Log::Printable(url) + "\": " + Log::Printable(browserCommand_) + " not found");
    return;
  }
  // The URL is the program's single argument; no shell ever sees it.
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
  // Fork twice so the opener (which may wait for the browser) is adopted by
  // init and never left as our zombie; only async-signal-safe calls follow
  // the fork.
  const pid_t child = fork();
  if (child < 0) {
    Log::Error("OpenURL could not open \"" + Log::Printable(url) + "\": fork failed (" + std::strerror(errno) + ")");
    return;
  }
  if (child == 0) {
    const pid_t opener = fork();
    if (opener == 0) {
      setsid();  // keep the browser out of our terminal's signals
      execve(argv[0], argv, environ);
      _exit(127);
    }
    _exit(opener < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Log::Error("OpenURL could not open \"" + Log::Printable(url) + "\": fork failed");
}

}  // namespace Holdout
