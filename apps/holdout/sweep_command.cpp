/*
 * Runs one session per seed on a pool of threads and writes each finished session as one JSON
 * line, in seed order while nothing stops the run. The command's callbacks parse the seed range
 * and shard into a plan and hand it, with a session function, to RunSweep. There the workers fill
 * slots under one mutex while the calling thread does the writing and draws the progress bar. A
 * signal only sets a flag, which workers, sessions and writer poll. Seeds already in the result
 * file are skipped, and a resumed file is sorted once the run completes.
 */
#include "sweep_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <thread>

#include "engine/app/log.h"
#include "engine/scene/scene_file.h"
#include "play_command.h"
#include "session.h"
#include "skirmish_command.h"
#include "sweep_summary.h"

namespace HoldoutApp {

namespace {

// Accepts a text only when the whole of it is one decimal number that fits 64 bits. The check on
// `end` refuses trailing characters: "12x" parses as 12 but stops at the x. A number too large
// comes back as an error code, so it is refused rather than wrapped.
bool ParseSeed(std::string_view text, std::uint64_t& seed) {
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  return ec == std::errc() && end == text.data() + text.size();
}

// One line of the result file, written with one call so that a killed run
// leaves at most its last line cut short, which a reader skips.
bool WriteWhole(int fd, const std::string& text, std::string& error) {
  std::size_t done = 0;
  while (done < text.size()) {
    // write() may take fewer bytes than offered, so `done` marks where the next call goes on. A
    // signal can also interrupt it before anything is written; that is no failure and the call is
    // simply repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A run killed while writing leaves its last line cut short. New lines must
// not be glued onto it, so the file is cut back to its last whole line.
bool DropCutLine(int fd, std::string& error) {
  // `keep` is the length the file should have, and it shrinks until the byte before it is a
  // newline. With "ab\ncd" it goes from 5 to 3 and the file is truncated to "ab\n"; a file without
  // a newline ends up empty. Reading byte by byte from the end costs only as much as the cut line
  // is long.
  off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) return error = std::strerror(errno), false;
  off_t keep = end;
  char c = '\n';
  while (keep > 0) {
    if (::pread(fd, &c, 1, keep - 1) != 1) return error = std::strerror(errno), false;
    if (c == '\n') break;
    --keep;
  }
  if (keep != end && ::ftruncate(fd, keep) != 0) return error = std::strerror(errno), false;
  return true;
}

// Builds the record that ParseSweepLine reads back. `seeds` and `shard` describe the whole sweep,
// for instance "1-1000" and [2,4], and are repeated in each line so that MissingShards can tell
// from merged files which shards are absent. dump() without an indent escapes newlines inside
// strings, so one record stays one line.
std::string Line(const SweepSession& session, const SweepPlan& plan, std::uint64_t seed, const nlohmann::json& report) {
  const nlohmann::json line = {{"format", "holdout.sweep/1"},
                               {"kind", session.kind},
                               {"seed", seed},
                               {"seeds", std::to_string(plan.first) + "-" + std::to_string(plan.last)},
                               {"shard", {plan.shard, plan.shards}},
                               {"options", session.options},
                               {"report", report}};
  return line.dump() + "\n";
}

// Rounds to whole seconds, then drops the seconds from one hour up: 95 gives "1m35s" and 3725
// gives "1h02m".
std::string Duration(double seconds) {
  const auto s = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lldh%02lldm", s / 3600, s / 60 % 60);
  else
    std::snprintf(text, sizeof text, "%lldm%02llds", s / 60, s % 60);
  return text;
}

// Draws over its own previous line: the carriage return goes back to the start and the blanks at
// the end cover what a longer text left behind. The bar prints the first `filled` of 30 marks and
// pads the rest, so 15 of 60 gives 7 marks and 23 blanks. A total of zero counts as complete,
// which avoids dividing by it.
void ShowProgress(std::size_t done, std::size_t total, double elapsed) {
  constexpr int kWidth = 30;
  const double fraction = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  const int filled = static_cast<int>(fraction * kWidth);
  const double rate = elapsed > 0.0 ? static_cast<double>(done) / elapsed : 0.0;
  const double left = rate > 0.0 ? static_cast<double>(total - done) / rate : 0.0;
  std::fprintf(stderr, "\r  [%.*s%*s] %zu/%zu sessions  %.1f/s  %s left   ", filled,
               "##############################", kWidth - filled, "", done, total, rate, Duration(left).c_str());
}

// Rewrites the result file in seed order (through a temporary file in the
// same folder, renamed over it), after a resumed run appended out of order.
bool RewriteInSeedOrder(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  // The map does the sorting. emplace keeps the first line of a seed, the same choice
  // ReadSweepFile makes, and lines that ParseSweepLine refuses are left out of the new file.
  std::map<std::uint64_t, std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    SweepRecord record;
    std::string reason;
    if (ParseSweepLine(line, record, reason)) lines.emplace(record.seed, line);
  }
  const std::string temporary = path + ".sorting";
  {
    // The inner block closes the stream before the rename. Flushing first brings buffered write
    // errors to light while the old file is still in place, so a full disk ends in an error and
    // not in a shortened result file.
    std::ofstream outFile(temporary, std::ios::binary | std::ios::trunc);
    for (const auto& [seed, text] : lines) outFile << text << "\n";
    outFile.flush();
    if (!outFile) {
      error = "cannot write " + temporary;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot replace " + path + ": " + ec.message();
    return false;
  }
  return true;
}

// The one thing the signal handler touches. It is global because a handler receives nothing but
// the signal number, and atomic because the worker threads read it while the handler may be
// storing to it.
std::atomic<bool> interruptRequested{false};
extern "C" void OnInterrupt(int) { interruptRequested.store(true); }

// Ctrl-C asks the sweep to stop for as long as this lives.
class InterruptScope {
 public:
  InterruptScope() {
    // Cleared before the handlers go in: a flag left by an earlier sweep would stop this one at
    // once, and clearing it afterwards could lose a signal that had just arrived.
    interruptRequested.store(false);
    // The zeroed flags leave out SA_RESTART, so a blocked system call may return with EINTR;
    // WriteWhole depends on its retry for that.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previousInt_);
    ::sigaction(SIGTERM, &action, &previousTerm_);
  }
  ~InterruptScope() {
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
  }
  // Not copyable, because a copy would put the earlier handlers back when it is destroyed, while
  // the original still expects its own to be active.
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

}  // namespace

// Wraps a play session as a function of the seed alone. The options are captured by value because
// the session outlives this call, and each run changes its own copy, so several threads can call
// `run` at once. The session's own progress display is turned off, as the sweep draws one bar for
// them all.
SweepSession PlaySweepSession(const PlayOptions& options) {
  SweepSession session;
  session.kind = "play";
  session.options = PlaySessionOptionsJson(options);
  session.run = [options](std::uint64_t seed, nlohmann::json& report, std::string& error,
                          const std::function<bool()>& stop) {
    PlayOptions o = options;
    o.seed = seed;
    o.progress = false;
    RunReport r;
    if (!PlaySession(o, r, error, stop)) return false;
    report = ReportJson(r, false);
    return true;
  };
  return session;
}

// The skirmish counterpart of PlaySweepSession. Brains, scene and data folder are recorded only
// when they were given, so a line without them means the defaults were used.
SweepSession SkirmishSweepSession(const SkirmishOptions& options) {
  SweepSession session;
  session.kind = "skirmish";
  session.options = {{"minutes", options.match.minutes}, {"team_size", options.match.teamSize},
                     {"fps", options.match.fps}};
  if (!options.brains.empty()) session.options["brains"] = options.brains;
  if (!options.scene.empty()) session.options["scene"] = options.scene;
  if (!options.data.empty()) session.options["data"] = options.data;
  session.run = [options](std::uint64_t seed, nlohmann::json& report, std::string& error,
                          const std::function<bool()>& stop) {
    return PlaySkirmishMatch(options, seed, report, error, stop);
  };
  return session;
}

bool ParseSeedRange(const std::string& text, std::uint64_t& first, std::uint64_t& last, std::string& error) {
  // The search starts at the second character so that a leading minus is not taken for the
  // separator: "-5" goes to ParseSeed whole and is refused there, while "3-9" splits at index 1.
  const auto dash = text.find('-', 1);
  // A single seed stands for a range of one, so "7" gives first = last = 7. The outputs may
  // already be changed when this returns false, so a caller must not use them then.
  const bool ok = dash == std::string::npos
                      ? ParseSeed(text, first) && (last = first, true)
                      : ParseSeed(std::string_view(text).substr(0, dash), first) &&
                            ParseSeed(std::string_view(text).substr(dash + 1), last);
  if (!ok || last < first) {
    error = "--seeds: expected A-B with whole numbers 0 <= A <= B (or one seed), got \"" + text + "\"";
    return false;
  }
  return true;
}

// Both numbers go through ParseSeed, which also refuses an empty side such as "/4". The upper
// bound on N makes the narrowing to int lossless, and K is at most N. The outputs are set only on
// success.
bool ParseShard(const std::string& text, int& shard, int& shards, std::string& error) {
  const auto slash = text.find('/');
  std::uint64_t k = 0, n = 0;
  if (slash == std::string::npos || !ParseSeed(std::string_view(text).substr(0, slash), k) ||
      !ParseSeed(std::string_view(text).substr(slash + 1), n) || n < 1 || n > 1000000 || k < 1 || k > n) {
    error = "--shard: expected K/N with 1 <= K <= N, got \"" + text + "\"";
    return false;
  }
  shard = static_cast<int>(k);
  shards = static_cast<int>(n);
  return true;
}

// Works in stages that depend on their order: find the seeds still to run, cut and open the file,
// run the pool, join it, write what lies beyond a gap, sync, and sort if needed. `stop` may be
// empty; otherwise it is called from several threads at once and must allow that.
bool RunSweep(const SweepSession& session, const SweepPlan& plan, const std::function<bool()>& stop,
              std::ostream& out, SweepOutcome& outcome, std::string& error) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  outcome = {};

  // What the result file already holds is not run again.
  std::set<std::uint64_t> done;
  bool rewrite = false;
  if (!plan.out.empty() && std::filesystem::exists(plan.out)) {
    SweepResults earlier;
    ReadSweepFile(plan.out, earlier);
    // Only sessions of the same kind count as done, so a play line does not stand in for a
    // skirmish with the same seed.
    for (const auto& [seed, record] : earlier.bySeed)
      if (record.kind == session.kind) done.insert(seed);
    // Skipped or duplicate lines are reason enough to rewrite the file, even when no session is
    // left to run.
    rewrite = !earlier.problems.empty() || earlier.duplicates > 0;
  }
  std::vector<std::uint64_t> seeds;
  for (std::uint64_t seed : ShardSeeds(plan.first, plan.last, plan.shard, plan.shards))
    if (!done.contains(seed)) seeds.push_back(seed);
  // Counts only seeds that belong to this shard. With seeds 1-10, one shard and a file holding 1-4
  // and 20, six seeds are left to run and four count as resumed.
  outcome.resumed = ShardSeeds(plan.first, plan.last, plan.shard, plan.shards).size() - seeds.size();
  // New lines are appended behind the older ones, so the file may be out of seed order unless it
  // is rewritten at the end.
  rewrite = rewrite || (outcome.resumed > 0 && !seeds.empty());

  int fd = -1;
  if (!plan.out.empty()) {
    // Read access is needed because DropCutLine looks at the last bytes. With O_APPEND the writes
    // go to the end as it stands after the cut, without another seek.
    fd = ::open(plan.out.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || !DropCutLine(fd, error)) {
      // When open() itself failed, `error` is still empty and errno holds the reason; DropCutLine
      // fills in its own. Both are read before close(), which may change errno.
      if (error.empty()) error = std::strerror(errno);
      error = "cannot write " + plan.out + ": " + error;
      if (fd >= 0) ::close(fd);
      return false;
    }
  }

  // Each slot is filled by the worker that ran its seed; the writer puts
  // them out in seed order as soon as every earlier one is there.
  struct Slot {
    bool finished = false;
    std::string line;
  };
  // Sized once and never grown, so slot i belongs to seeds[i] throughout. The slots are shared,
  // and until the pool is joined they are read and written under `mutex`.
  std::vector<Slot> slots(seeds.size());
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::string failure;
  // Given to each session as its stop function, so one failed seed also ends the sessions still
  // running on other threads, just as an interruption does.
  const auto halted = [&] { return failed.load() || (stop && stop()); };

  const auto work = [&] {
    // The atomic counter hands out each index once, and a free thread takes the next, so long
    // sessions do not hold up the others. An index taken after a halt is dropped; its slot stays
    // unfinished and a later run picks the seed up.
    for (std::size_t i = next++; i < seeds.size() && !halted(); i = next++) {
      nlohmann::json report;
      std::string why;
      // Runs without the lock, which is what lets sessions run side by side. The lock is taken
      // only to hand over the result.
      const bool ok = session.run(seeds[i], report, why, halted);
      std::lock_guard lock(mutex);
      // A session that completes is kept even if a halt came meanwhile. One that returns false
      // after a halt was abandoned and is not an error. As this is decided under the lock, the
      // first failure sets `failed` and later ones do not overwrite its message.
      if (ok) {
        slots[i].finished = true;
        slots[i].line = Line(session, plan, seeds[i], report);
      } else if (!halted()) {
        failure = "seed " + std::to_string(seeds[i]) + ": " + why;
        failed.store(true);
      }
      changed.notify_one();
    }
  };
  // No more threads than seeds, since the extra ones would find nothing to do.
  const int threads = std::max(1, std::min<int>(plan.jobs, static_cast<int>(seeds.size())));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads && !seeds.empty(); ++t) pool.emplace_back(work);

  const bool terminal = plan.progress && isatty(STDERR_FILENO) != 0;
  std::size_t written = 0, finished = 0;
  std::string writeError;
  // The sink for finished lines, either the file or `out`. It is called only from this thread, so
  // lines cannot mix and `writeError` needs no lock.
  const auto emit = [&](const std::string& line) {
    if (fd >= 0) return WriteWhole(fd, line, writeError);
    out << line;
    out.flush();
    return static_cast<bool>(out) || (writeError = "standard output", false);
  };
  {
    std::unique_lock lock(mutex);
    while (true) {
      // The timeout does three jobs: it keeps the bar moving during long sessions, notices a stop
      // that no worker announces, and makes up for a notification sent before this thread was
      // waiting. With no seeds at all the loop ends after the first wait.
      changed.wait_for(lock, std::chrono::milliseconds(200));
      finished = 0;
      for (const Slot& s : slots) finished += s.finished;
      // Stops at the first gap. With slots 0, 1 and 3 finished it writes 0 and 1 and holds 3 back
      // until 2 arrives, which makes the order independent of thread timing.
      while (written < slots.size() && slots[written].finished) {
        if (!emit(slots[written].line)) failed.store(true);
        slots[written].line.clear();
        ++written;
      }
      if (terminal)
        ShowProgress(outcome.resumed + finished, outcome.resumed + seeds.size(),
                     std::chrono::duration<double>(Clock::now() - started).count());
      if (finished == seeds.size() || halted()) break;
    }
  }
  // The lock's block has ended by now. Joining while still holding it would deadlock, because a
  // worker needs the mutex to hand in its last result. After the join the slots are read without
  // it.
  for (std::thread& t : pool) t.join();
  if (terminal) std::fprintf(stderr, "\r%100s\r", "");

  // Sessions that finished beyond a gap left by an interruption are whole:
  // keep them too; a resume runs only the gap.
  for (std::size_t i = written; i < slots.size(); ++i)
    if (slots[i].finished) {
      if (!emit(slots[i].line)) failed.store(true);
      rewrite = true;
    }
  for (const Slot& s : slots) outcome.ran += s.finished;
  if (fd >= 0) {
    // Makes the lines durable before success is reported. An earlier write error is kept, as it is
    // the more telling one.
    if (::fsync(fd) != 0 && writeError.empty()) writeError = std::strerror(errno);
    ::close(fd);
  }
  outcome.interrupted = !failed.load() && stop && stop();
  outcome.realSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  // Checked before `failed`, because a write error sets that flag too but leaves `failure` empty.
  if (!writeError.empty()) {
    error = "cannot write " + (plan.out.empty() ? std::string("standard output") : plan.out) + ": " + writeError;
    return false;
  }
  if (failed.load()) {
    error = failure;
    return false;
  }
  // An interrupted run leaves its file unsorted; the resume that completes it finds earlier
  // sessions and sorts then.
  if (!outcome.interrupted && rewrite && !plan.out.empty()) return RewriteInSeedOrder(plan.out, error);
  return true;
}

namespace {

// What the command line fills in. hardware_concurrency() may return 0 when the number is unknown,
// hence the floor of one thread.
struct SweepArgs {
  std::string seeds;
  std::string shard = "1/1";
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string out;
  bool json = false;
  PlayOptions play;
  SkirmishOptions skirmish;
};

// Turns a sweep into an exit code: 2 for arguments that do not parse, 1 for a failed run, 130 (128
// plus SIGINT's 2) for an interrupted one and 0 otherwise. Messages go to `err`, so `out` carries
// nothing but session lines or the summary.
int RunSessionSweep(const SweepArgs& a, const SweepSession& session, const std::string& data, std::ostream& out,
                    std::ostream& err) {
  SweepPlan plan;
  std::string error;
  if (!ParseSeedRange(a.seeds, plan.first, plan.last, error) || !ParseShard(a.shard, plan.shard, plan.shards, error)) {
    err << "holdout sweep: " << error << "\n";
    return 2;
  }
  plan.jobs = a.jobs;
  plan.out = a.out;
  // One root for every session, set before the threads start.
  Holdout::SetDataRoot(FindDataRoot(data));
  SweepOutcome outcome;
  bool ok = false;
  {
    // Ends with this block, so while the summary is read and printed Ctrl-C has its former effect
    // again.
    InterruptScope interrupts;
    ok = RunSweep(session, plan, [] { return interruptRequested.load(); }, out, outcome, error);
  }
  if (!ok) {
    err << "holdout sweep: " << error << "\n";
    return 1;
  }
  if (outcome.interrupted) {
    err << "holdout sweep: interrupted after " << outcome.ran << " sessions; every line written is a whole session,"
        << " and the same command resumes with the rest\n";
    return 130;
  }
  err << "holdout sweep: " << outcome.ran << " sessions in " << outcome.realSeconds << " s ("
      << (outcome.realSeconds > 0 ? static_cast<double>(outcome.ran) / outcome.realSeconds : 0.0)
      << " sessions/s on " << a.jobs << " threads)";
  if (outcome.resumed) err << ", " << outcome.resumed << " already in " << a.out;
  err << "\n";
  // Without a file the session lines themselves went to `out` and there is nothing to read back.
  // With one, the summary covers the whole file, earlier runs included.
  if (!a.out.empty()) {
    SweepResults results;
    ReadSweepFile(a.out, results);
    const Summary summary = Summarise(results);
    if (a.json)
      out << SummaryJson(summary, results).dump(2) << "\n";
    else
      PrintSummary(summary, results, out);
  }
  return 0;
}

int RunSummary(const std::vector<std::string>& files, const std::vector<std::string>& compare, bool json,
               std::ostream& out, std::ostream& err) {
  if (!compare.empty()) {
    SweepResults a, b;
    if (!ReadSweepFile(compare[0], a) || !ReadSweepFile(compare[1], b)) {
      err << "holdout sweep summary: " << (a.problems.empty() ? b.problems : a.problems).back() << "\n";
      return 1;
    }
    // The comparison output has no place for skipped lines, so they are reported here;
    // PrintSummary and SummaryJson carry them themselves.
    for (const std::string& p : a.problems) err << "holdout sweep summary: " << p << "\n";
    for (const std::string& p : b.problems) err << "holdout sweep summary: " << p << "\n";
    const Summary sa = Summarise(a), sb = Summarise(b);
    if (json)
      out << ComparisonJson(sa, sb).dump(2) << "\n";
    else
      PrintComparison(sa, sb, out);
    return 0;
  }
  // All files go into one result set, so a seed found in two of them counts once. One unreadable
  // file ends the command, as a table lacking its sessions would look complete.
  SweepResults results;
  for (const std::string& f : files)
    if (!ReadSweepFile(f, results)) {
      err << "holdout sweep summary: " << results.problems.back() << "\n";
      return 1;
    }
  const Summary summary = Summarise(results);
  if (json)
    out << SummaryJson(summary, results).dump(2) << "\n";
  else
    PrintSummary(summary, results, out);
  return 0;
}

}  // namespace

// Registers the options and callbacks; nothing runs until the app parses. CLI11 keeps references
// to the option fields, so the arguments sit in shared pointers that the callbacks hold. `out`,
// `err` and `exitCode` are captured by reference and must outlive the parse. Callbacks return
// nothing, so `exitCode` carries the result.
void AddSweepCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode) {
  CLI::App* sweep = app.add_subcommand("sweep", "Run thousands of seeded sessions on every core and summarise them");
  sweep->require_subcommand(1);
  auto a = std::make_shared<SweepArgs>();

  // The options both kinds of sweep share, bound to the same arguments so that RunSessionSweep
  // need not know which subcommand was given.
  const auto sweepOptions = [a](CLI::App& command) {
    command.add_option("--seeds", a->seeds, "Seeds to run, A-B")->required();
    command.add_option("--jobs", a->jobs, "Threads (default: the number of cores)")->check(CLI::Range(1, 4096));
    command.add_option("--shard", a->shard, "Run only shard K of N of the seeds (round robin), K/N");
    command.add_option("--out", a->out, "Result file (holdout.sweep/1 JSON Lines); resumes when it exists");
    command.add_flag("--json", a->json, "Print the summary as JSON");
  };
  CLI::App* play = sweep->add_subcommand("play", "One survival session per seed (see holdout play)");
  sweepOptions(*play);
  AddPlaySessionOptions(*play, a->play);
  play->callback([a, &out, &err, &exitCode] {
    exitCode = RunSessionSweep(*a, PlaySweepSession(a->play), a->play.data, out, err);
  });

  CLI::App* skirmish = sweep->add_subcommand("skirmish", "One skirmish per seed (see holdout skirmish)");
  sweepOptions(*skirmish);
  skirmish->add_option("--minutes", a->skirmish.match.minutes, "Game minutes before a match ends undecided")
      ->check(CLI::Range(0.01, 1e4));
  skirmish->add_option("--team-size", a->skirmish.match.teamSize, "Soldiers per team")->check(CLI::Range(1, 1000));
  skirmish->add_option("--brains", a->skirmish.brains, "Brain of team one, and of team two after a comma");
  skirmish->add_option("--scene", a->skirmish.scene, "Skirmish level (default: data/scenes/skirmish.scene.json)");
  skirmish->add_option("--fps", a->skirmish.match.fps, "Frames per simulated second")->check(CLI::Range(1.0, 1000.0));
  skirmish->add_option("--data", a->skirmish.data, "Data folder (default: ./data or the source tree's)");
  skirmish->callback([a, &out, &err, &exitCode] {
    exitCode = RunSessionSweep(*a, SkirmishSweepSession(a->skirmish), a->skirmish.data, out, err);
  });

  auto files = std::make_shared<std::vector<std::string>>();
  auto compare = std::make_shared<std::vector<std::string>>();
  auto json = std::make_shared<bool>(false);
  CLI::App* summary = sweep->add_subcommand("summary", "Merge result files and print the table");
  summary->add_option("files", *files, "Result files (duplicate seeds counted once)");
  summary->add_option("--compare", *compare, "Compare two result files: B - A for every figure")->expected(2);
  summary->add_flag("--json", *json, "Print as JSON");
  summary->callback([files, compare, json, &out, &err, &exitCode] {
    // Equal means both are empty or both are given, and neither says what to print. Exactly one of
    // the two forms is accepted.
    if (files->empty() == compare->empty()) {
      err << "holdout sweep summary: give result files, or --compare A B\n";
      exitCode = 2;
      return;
    }
    exitCode = RunSummary(*files, *compare, *json, out, err);
  });
}

}  // namespace HoldoutApp
