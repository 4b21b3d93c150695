/*
 * Sends each text through a per-thread spdlog logger with two sinks: one updates that thread's
 * counts and calls its listeners, the other echoes to standard error. Write is the common entry,
 * and a thread's logger is created on its first write. LogCapture builds on the same listener
 * calls, registering in its constructor and unregistering in its destructor.
 */
#include "engine/app/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace Holdout {

namespace {

struct LogState {
  // Indexed by the numeric value of LogLevel (Info 0, Warning 1, Error 2), so the size must follow
  // the enum.
  std::array<std::size_t, 3> counts{};
  std::vector<std::pair<int, Log::Listener>> listeners;
  int nextId = 1;
  std::shared_ptr<spdlog::logger> logger;
};

// Each thread has its own log: a world runs on one thread, so sessions
// stepped on several threads side by side never see one another's lines,
// counts or listeners.
LogState& State() {
  thread_local LogState state;
  return state;
}

// Sink that turns spdlog records back into our lines for listeners.
class ListenerSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 protected:
  // The base's null_mutex does no locking, which suffices because each instance belongs to one
  // thread's logger.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const LogLevel level = msg.level >= spdlog::level::err   ? LogLevel::Error
                           : msg.level == spdlog::level::warn ? LogLevel::Warning
                                                              : LogLevel::Info;
    const LogLine line{level, std::string(msg.payload.data(), msg.payload.size())};
    auto& st = State();
    ++st.counts[static_cast<int>(level)];
    // A listener may remove itself; walk a copy.
    const auto listeners = st.listeners;
    // A listener removed by an earlier one still gets this line from the copy; one added meanwhile
    // does not.
    for (const auto& [id, fn] : listeners) fn(line);
  }
  void flush_() override {}
};

// The echo is the one thing the threads share: standard error, behind a lock.
std::shared_ptr<spdlog::sinks::stderr_sink_mt> EchoSink() {
  static auto sink = [] {
    auto s = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    s->set_pattern("[%l] %v");
    // The level is set on this sink alone, so turning the echo off leaves counts and listeners
    // working.
    s->set_level(spdlog::level::off);
    return s;
  }();
  return sink;
}

spdlog::logger& Logger() {
  auto& st = State();
  if (!st.logger) {
    // Not registered with spdlog's global registry, so nothing of the host's
    // logging configuration reaches it.
    st.logger = std::make_shared<spdlog::logger>(
        "holdout", spdlog::sinks_init_list{std::make_shared<ListenerSink>(), EchoSink()});
    st.logger->set_level(spdlog::level::info);
  }
  return *st.logger;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

namespace Log {

void Write(LogLevel level, std::string_view text) {
  const auto lvl = level == LogLevel::Error     ? spdlog::level::err
                   : level == LogLevel::Warning ? spdlog::level::warn
                                                : spdlog::level::info;
  // The text is passed as an argument, not as the format string, so braces in it print as they
  // stand.
  Logger().log(lvl, "{}", text);
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // The cap counts input bytes; each can become four characters, so the result may reach 2048 plus
  // the dots.
  const std::size_t shown = std::min<std::size_t>(text.size(), 512);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Backslash is escaped too, as \x5c, so a typed \x0a cannot be mistaken for a newline, whose
    // halves 0 and 10 give \x0a.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  if (shown < text.size()) out += "...";
  return out;
}

std::size_t Count(LogLevel level) { return State().counts[static_cast<int>(level)]; }

void SetEcho(bool on) { EchoSink()->set_level(on ? spdlog::level::trace : spdlog::level::off); }

int AddListener(Listener listener) {
  auto& st = State();
  const int id = st.nextId++;
  st.listeners.emplace_back(id, std::move(listener));
  return id;
}

// Ids are per thread, so call this on the thread that added the listener; an unknown id removes
// nothing.
void RemoveListener(int id) {
  auto& l = State().listeners;
  std::erase_if(l, [id](const auto& p) { return p.first == id; });
}

}  // namespace Log

LogCapture::LogCapture() : id_(Log::AddListener([this](const LogLine& line) { lines_.push_back(line); })) {}
LogCapture::~LogCapture() { Log::RemoveListener(id_); }

// Compares the whole text, not a substring, and level and text must match on the same line.
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (const auto& l : lines_)
    if (l.level == level && l.text == text) return true;
  return false;
}
bool LogCapture::Contains(std::string_view text) const { return CountOf(text) > 0; }
std::size_t LogCapture::CountOf(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.text == text;
  return n;
}
std::size_t LogCapture::CountLevel(LogLevel level) const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace Holdout
