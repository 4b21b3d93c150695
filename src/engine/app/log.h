#pragma once
// The engine log: one named spdlog logger of our own (never the host's
// default logger) with information, warning and error levels. Game code
// writes fixed texts here; tests attach a LogCapture to assert them.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Holdout {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Outside text (URLs, server errors, document paths) made safe to log:
// control and non-ASCII bytes as \xNN, at most 512 bytes shown, so a crafted
// input cannot forge log lines.
std::string Printable(std::string_view text);

// Per-level totals of this thread since it started (for run reports).
std::size_t Count(LogLevel level);

// Echo every line to standard error as "[level] text" (the --log switch).
void SetEcho(bool on);

using Listener = std::function<void(const LogLine&)>;
// Listeners see every line this thread writes; the returned id removes it.
int AddListener(Listener listener);
void RemoveListener(int id);
}  // namespace Log

// Records every line written while it lives; tests assert exact texts.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(LogLevel level, std::string_view text) const;
  bool Contains(std::string_view text) const;
  std::size_t CountOf(std::string_view text) const;
  std::size_t CountLevel(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  int id_;
};

}  // namespace Holdout
