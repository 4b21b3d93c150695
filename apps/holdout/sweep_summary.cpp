/*
 * Reads sweep result files and turns them into statistics. Lines are parsed into records keyed by
 * seed, so results from several files and shards merge into one set. From that set one row per
 * figure is computed: a mean with quantiles, or a rate, each with a 95 % interval. The rows are
 * then printed, exported as JSON or compared with those of a second set. Row names tie the steps
 * together: the comparison matches figures by name, and the printer recognises the ad figures by
 * theirs.
 */
#include "sweep_summary.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace HoldoutApp {

namespace {

// The 97.5 % point of the normal distribution: this many standard errors to either side of an
// estimate give a 95 % interval.
constexpr double kZ95 = 1.959963984540054;

// A JSON number at `key`, or 0 when it is absent or not a number.
double Number(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Needs ascending values and interpolates between the two nearest. For {10, 20, 30, 40, 50} and q
// = 0.1 the position is 0.4, which gives 10 + 0.4 * 10 = 14. At the last value `hi` stays on it
// instead of running past the end.
double Quantile(std::vector<double> sorted, double q) {
  if (sorted.empty()) return 0.0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(at));
  const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

// Mean, interval and quantiles of one figure. For {1, 2, 3, 4} the mean is 2.5, the standard
// deviation 1.29 and the standard error 0.65, so the interval is about 1.23 to 3.77; the median is
// 2.5 and p10 is 1.3. Without values the row keeps its defaults and n = 0.
SummaryRow Quantity(std::string name, std::vector<double> values) {
  SummaryRow row;
  row.name = std::move(name);
  row.n = values.size();
  if (values.empty()) return row;
  double sum = 0.0;
  for (double v : values) sum += v;
  const double mean = sum / static_cast<double>(values.size());
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  // Divides by n - 1, the usual estimate from a sample. A single value has no spread to estimate,
  // so its interval has zero width.
  const double sd = values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0.0;
  row.value = mean;
  row.standardError = sd / std::sqrt(static_cast<double>(values.size()));
  row.low = mean - kZ95 * row.standardError;
  row.high = mean + kZ95 * row.standardError;
  // Sorted here because Quantile relies on it.
  std::sort(values.begin(), values.end());
  row.median = Quantile(values, 0.5);
  row.p10 = Quantile(values, 0.1);
  row.p90 = Quantile(values, 0.9);
  return row;
}

// A share of sessions or games. The interval is Wilson's, while the plain standard error is kept
// beside it for Differences, which combines the errors of two summaries.
SummaryRow Rate(std::string name, std::size_t hits, std::size_t n) {
  SummaryRow row;
  row.name = std::move(name);
  row.isRate = true;
  row.n = n;
  const Interval i = WilsonInterval(hits, n);
  row.value = i.value;
  row.low = i.low;
  row.high = i.high;
  row.standardError = n ? std::sqrt(i.value * (1.0 - i.value) / static_cast<double>(n)) : 0.0;
  return row;
}

// Per-session values of one figure, 0 for sessions that lack it.
template <class Get>
std::vector<double> Each(const SweepResults& results, Get get) {
  // One value for each session, so a mean taken over the result is per session and not per session
  // that had the figure.
  std::vector<double> values;
  values.reserve(results.bySeed.size());
  for (const auto& [seed, record] : results.bySeed) values.push_back(get(record.report));
  return values;
}

// Builds the rows of survival sessions. Power-ups, ad formats and currencies are not known
// beforehand, so a first pass collects the names that occur and a second makes rows for them.
void SummarisePlay(const SweepResults& results, Summary& s) {
  const std::size_t n = results.bySeed.size();
  // The two usual outcomes start at zero so that their rows appear even when no session ended that
  // way; other outcomes get a row when they occur. A session without an outcome still counts in n,
  // so the shares need not add up to 100 %.
  std::map<std::string, std::size_t> outcomes{{"died", 0}, {"time limit", 0}};
  for (const auto& [seed, record] : results.bySeed) {
    const auto it = record.report.find("outcome");
    if (it != record.report.end() && it->is_string()) ++outcomes[it->get<std::string>()];
  }
  for (const auto& [outcome, count] : outcomes) s.rows.push_back(Rate("outcome: " + outcome, count, n));
  s.rows.push_back(Quantity("minutes survived", Each(results, [](const nlohmann::json& r) {
                              return Number(r, "level_seconds") / 60.0;
                            })));
  s.rows.push_back(Quantity("kills", Each(results, [](const nlohmann::json& r) { return Number(r, "enemies_killed"); })));
  s.rows.push_back(
      Quantity("diamonds", Each(results, [](const nlohmann::json& r) { return Number(r, "diamonds_collected"); })));

  // Every power-up and every network and format any session saw, in name order.
  std::set<std::string> powerUps;
  // Pairs of network and format. Collecting them over all sessions first means that a session
  // which never used one still adds a zero to its mean.
  std::set<std::pair<std::string, std::string>> formats;
  std::set<std::string> currencies;
  for (const auto& [seed, record] : results.bySeed) {
    if (const auto u = record.report.find("upgrades"); u != record.report.end() && u->is_object())
      for (const auto& [name, level] : u->items()) powerUps.insert(name);
    if (const auto a = record.report.find("ads"); a != record.report.end() && a->is_object())
      for (const auto& [network, byFormat] : a->items())
        if (byFormat.is_object())
          for (const auto& [format, row] : byFormat.items()) {
            formats.emplace(network, format);
            if (const auto c = row.find("currency"); c != row.end() && c->is_string() && !c->get<std::string>().empty())
              currencies.insert(c->get<std::string>());
          }
  }
  for (const std::string& p : powerUps)
    s.rows.push_back(Quantity("upgrades: " + p, Each(results, [&p](const nlohmann::json& r) {
                                // A session without this power-up gives 0, so the figure is the
                                // mean level over all sessions.
                                const auto u = r.find("upgrades");
                                return u != r.end() && u->is_object() ? Number(*u, p.c_str()) : 0.0;
                              })));
  s.rows.push_back(Quantity("damage taken", Each(results, [](const nlohmann::json& r) { return Number(r, "damage_taken"); })));

  // Walks from network to format and gives an empty object when a step is absent, from which
  // Number then reads 0. It returns a copy, because a reference could not point to that temporary
  // object.
  const auto adRow = [](const nlohmann::json& r, const std::string& network, const std::string& format) {
    const auto a = r.find("ads");
    if (a == r.end() || !a->is_object()) return nlohmann::json::object();
    const auto n = a->find(network);
    if (n == a->end() || !n->is_object()) return nlohmann::json::object();
    const auto f = n->find(format);
    return f != n->end() && f->is_object() ? *f : nlohmann::json::object();
  };
  for (const auto& [network, format] : formats) {
    // PrintSummary takes this name apart again, so the prefix "ads ", the colon with one space and
    // the word after it must match what it looks for.
    const std::string name = "ads " + network + " " + format;
    s.rows.push_back(Quantity(name + ": shown", Each(results, [&](const nlohmann::json& r) {
                                return Number(adRow(r, network, format), "shows");
                              })));
    s.rows.push_back(Quantity(name + ": failed", Each(results, [&](const nlohmann::json& r) {
                                // Failures to load and failures to show are added up into one
                                // figure.
                                const nlohmann::json row = adRow(r, network, format);
                                return Number(row, "load_failures") + Number(row, "show_failures");
                              })));
    s.rows.push_back(Quantity(name + ": fallbacks", Each(results, [&](const nlohmann::json& r) {
                                return Number(adRow(r, network, format), "fallbacks");
                              })));
    s.rows.push_back(Quantity(name + ": rewards", Each(results, [&](const nlohmann::json& r) {
                                return Number(adRow(r, network, format), "rewards");
                              })));
  }
  for (const std::string& currency : currencies)
    s.rows.push_back(Quantity("revenue per session (" + currency + ")", Each(results, [&](const nlohmann::json& r) {
                                // Adds up only the rows in this currency, so amounts in different
                                // currencies are never mixed. The reports hold millionths: 2500000
                                // becomes 2.5.
                                double micros = 0.0;
                                const auto a = r.find("ads");
                                if (a == r.end() || !a->is_object()) return 0.0;
                                for (const auto& [network, byFormat] : a->items())
                                  if (byFormat.is_object())
                                    for (const auto& [format, row] : byFormat.items())
                                      if (row.value("currency", std::string()) == currency)
                                        micros += Number(row, "revenue_micros");
                                return micros / 1e6;
                              })));
}

// A skirmish's teams, by index, from its report.
const nlohmann::json* Team(const nlohmann::json& report, std::size_t index) {
  // Returns a pointer into `report`, valid as long as that document is unchanged, or null when the
  // team is absent or not an object. Callers take null as a team without figures.
  const auto teams = report.find("teams");
  if (teams == report.end() || !teams->is_array() || teams->size() <= index || !(*teams)[index].is_object())
    return nullptr;
  return &(*teams)[index];
}

// The brain is part of the label, so in merged files the same team playing with another brain gets
// a row of its own.
std::string TeamLabel(const nlohmann::json& team) {
  return team.value("name", std::string("team")) + " (" + team.value("brain", std::string("?")) + ")";
}

// Builds the rows of skirmishes: wins by team and by brain, undecided matches, then the figures of
// each side by its index.
void SummariseSkirmish(const SweepResults& results, Summary& s) {
  const std::size_t n = results.bySeed.size();
  // Wins per team and per brain; a brain that played both sides counts each
  // side it played.
  std::map<std::string, std::size_t> teamWins, brainWins, brainGames;
  std::set<std::string> teams;
  std::size_t undecided = 0;
  // One match adds at most one win but up to two games, one for each team present. Ten matches of
  // X against Y and five of X against X give X twenty games and Y ten.
  for (const auto& [seed, record] : results.bySeed) {
    const nlohmann::json& r = record.report;
    // The winning team, by its index or its name; -1 for none.
    int w = -1;
    if (const auto winner = r.find("winner"); winner != r.end()) {
      if (winner->is_number_integer()) w = winner->get<int>();
      for (std::size_t t = 0; t < 2 && winner->is_string(); ++t)
        if (const nlohmann::json* team = Team(r, t); team && team->value("name", std::string()) == *winner)
          w = static_cast<int>(t);
    }
    // A report without a winner, or with a name that fits neither team, also counts as undecided.
    if (w < 0) ++undecided;
    for (std::size_t t = 0; t < 2; ++t) {
      const nlohmann::json* team = Team(r, t);
      if (!team) continue;
      teams.insert(TeamLabel(*team));
      const std::string brain = team->value("brain", std::string("?"));
      ++brainGames[brain];
      if (static_cast<int>(t) == w) {
        ++teamWins[TeamLabel(*team)];
        ++brainWins[brain];
      }
    }
  }
  // Goes through the teams seen and not the wins, so a team that never won still gets a row with 0
  // %. The divisor is the number of all sessions, undecided ones included.
  for (const std::string& t : teams) s.rows.push_back(Rate("win: " + t, teamWins[t], n));
  // With a single brain there is nothing to compare, so the rows per brain are left out. The
  // divisor here is the games a brain played, not the sessions.
  if (brainGames.size() > 1)
    for (const auto& [brain, games] : brainGames) s.rows.push_back(Rate("win per game: " + brain, brainWins[brain], games));
  s.rows.push_back(Rate("outcome: undecided", undecided, n));
  s.rows.push_back(Quantity("match minutes", Each(results, [](const nlohmann::json& r) {
                              return Number(r, "simulated_seconds") / 60.0;
                            })));
  for (std::size_t t = 0; t < 2; ++t) {
    const std::string name = t == 0 ? "team one" : "team two";
    // Reads one number of team t in each session, giving 0 where the team is absent. The inner
    // function copies `t` and `key`, so it does not depend on the loop.
    const auto figure = [&](const char* key) {
      return Each(results, [t, key](const nlohmann::json& r) {
        const nlohmann::json* team = Team(r, t);
        return team ? Number(*team, key) : 0.0;
      });
    };
    s.rows.push_back(Quantity(name + ": kills", figure("kills")));
    s.rows.push_back(Quantity(name + ": covers taken", figure("covers_taken")));
    // The share is worked out per session and then averaged, so a long match weighs no more than a
    // short one: 30 of 60 seconds and 10 of 100 give 0.3, not 40 / 160 = 0.25. A team with no time
    // alive gives 0.
    s.rows.push_back(Quantity(name + ": share of time in cover", Each(results, [t](const nlohmann::json& r) {
                                const nlohmann::json* team = Team(r, t);
                                const double alive = team ? Number(*team, "seconds_alive") : 0.0;
                                return alive > 0.0 ? Number(*team, "seconds_in_cover") / alive : 0.0;
                              })));
  }
}

// Two decimals, or four for small figures (revenue per session in dollars).
std::string Fixed(double v, int decimals) {
  // Small values would round away to almost nothing, so they override the requested decimals:
  // 0.0375 stays "0.0375". An exact zero keeps the short form.
  if (v != 0.0 && std::abs(v) < 0.1) decimals = 4;
  std::ostringstream o;
  o << std::fixed << std::setprecision(decimals) << v;
  return o.str();
}

// Takes a fraction. The small-value rule applies after the multiplication, so 0.4 gives "40.0 %"
// but 0.0005 gives "0.0500 %".
std::string Percent(double v) { return Fixed(100.0 * v, 1) + " %"; }

}  // namespace

// Deals the seeds out in turn: seeds 1-10 with shard 2 of 3 give 2, 5 and 8. The shards are
// disjoint, together cover the range and differ by at most one seed in size. An invalid shard or
// range gives an empty list.
std::vector<std::uint64_t> ShardSeeds(std::uint64_t first, std::uint64_t last, int shard, int shards) {
  std::vector<std::uint64_t> seeds;
  if (shards < 1 || shard < 1 || shard > shards || last < first) return seeds;
  const std::uint64_t count = last - first + 1;
  for (std::uint64_t i = static_cast<std::uint64_t>(shard - 1); i < count; i += static_cast<std::uint64_t>(shards))
    seeds.push_back(first + i);
  return seeds;
}

// Wilson's score interval, which stays meaningful for rates near 0 or 1. For 0 hits in 10 it runs
// from 0 to about 0.28, where the plain normal interval would have no width at all. The reported
// value remains hits / n and not the centre of the interval.
Interval WilsonInterval(std::size_t hits, std::size_t n) {
  Interval i;
  if (n == 0) return i;
  const double nn = static_cast<double>(n);
  const double p = static_cast<double>(hits) / nn;
  const double z2 = kZ95 * kZ95;
  const double centre = (p + z2 / (2.0 * nn)) / (1.0 + z2 / nn);
  const double half = kZ95 * std::sqrt(p * (1.0 - p) / nn + z2 / (4.0 * nn * nn)) / (1.0 + z2 / nn);
  i.value = p;
  // The bounds are limited to 0 and 1 because rounding can carry them slightly past.
  i.low = std::max(0.0, centre - half);
  i.high = std::min(1.0, centre + half);
  return i;
}

// The one test of what counts as a session line, used when reading a file and when the sweep
// rewrites one, so that both keep the same lines. `record` is filled only after the checks have
// passed; otherwise `reason` says what was wrong.
bool ParseSweepLine(const std::string& line, SweepRecord& record, std::string& reason) {
  // The last argument turns exceptions off, so a line cut short gives a discarded value that can
  // be reported and skipped.
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded()) {
    reason = "not valid JSON (a session cut short?)";
    return false;
  }
  if (!j.is_object() || j.value("format", std::string()) != "holdout.sweep/1") {
    reason = "expected an object with \"format\": \"holdout.sweep/1\"";
    return false;
  }
  const auto seed = j.find("seed");
  // The parser marks whole numbers without a sign as unsigned, so -3 and 3.0 are both refused.
  if (seed == j.end() || !seed->is_number_unsigned()) {
    reason = "expected \"seed\" as a whole number";
    return false;
  }
  const auto report = j.find("report");
  if (report == j.end() || !report->is_object()) {
    reason = "expected \"report\" as an object";
    return false;
  }
  record.kind = j.value("kind", std::string());
  record.seed = seed->get<std::uint64_t>();
  record.seeds = j.value("seeds", std::string());
  // A line without a usable shard entry counts as the only shard of its sweep.
  record.shard = 1;
  record.shards = 1;
  if (const auto shard = j.find("shard"); shard != j.end() && shard->is_array() && shard->size() == 2 &&
                                          (*shard)[0].is_number_integer() && (*shard)[1].is_number_integer()) {
    record.shard = (*shard)[0].get<int>();
    record.shards = (*shard)[1].get<int>();
  }
  record.report = *report;
  return true;
}

// Adds to `into`, so calling it for several files merges them. It returns false only when the file
// cannot be opened; a bad line is noted in `problems` with its place and reading goes on.
bool ReadSweepFile(const std::string& path, SweepResults& into) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    into.problems.push_back(path + ": cannot be read");
    return false;
  }
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    // Blank lines are counted before they are skipped, so the number in a message matches the line
    // in the file.
    ++number;
    if (line.empty()) continue;
    SweepRecord record;
    std::string reason;
    if (!ParseSweepLine(line, record, reason)) {
      into.problems.push_back(path + ":" + std::to_string(number) + ": " + reason + "; line skipped");
      continue;
    }
    // The seed alone is the key, across files too. The first record read for a seed stays, and
    // later ones only raise the count of duplicates.
    if (!into.bySeed.emplace(record.seed, std::move(record)).second) ++into.duplicates;
  }
  return true;
}

std::vector<std::string> SweepResults::MissingShards() const {
  // Every sweep the lines declare (range and shard count), and the shards
  // that have at least one session here.
  std::map<std::pair<std::string, int>, std::set<int>> seen;
  for (const auto& [seed, r] : bySeed)
    if (!r.seeds.empty()) seen[{r.seeds, r.shards}].insert(r.shard);
  std::vector<std::string> missing;
  for (const auto& [sweep, shards] : seen)
    for (int k = 1; k <= sweep.second; ++k)
      if (!shards.contains(k))
        missing.push_back(std::to_string(k) + "/" + std::to_string(sweep.second) + " (seeds " + sweep.first + ")");
  return missing;
}

// Returns a pointer into `rows`, valid until the rows change, or null when no figure has that
// name.
const SummaryRow* Summary::Find(const std::string& name) const {
  for (const SummaryRow& r : rows)
    if (r.name == name) return &r;
  return nullptr;
}

// The first record decides the kind for the whole set, and anything other than "skirmish" gets the
// play figures. An empty set is summarised as play, with its fixed rows at zero sessions.
Summary Summarise(const SweepResults& results) {
  Summary s;
  s.sessions = results.bySeed.size();
  s.kind = results.bySeed.empty() ? "play" : results.bySeed.begin()->second.kind;
  if (s.kind == "skirmish")
    SummariseSkirmish(results, s);
  else
    SummarisePlay(results, s);
  return s;
}

void PrintSummary(const Summary& s, const SweepResults& results, std::ostream& out) {
  out << "sessions           " << s.sessions << " (" << s.kind << ")";
  if (results.duplicates) out << ", " << results.duplicates << " duplicate lines counted once";
  out << "\n";
  for (const std::string& m : results.MissingShards()) out << "missing shard      " << m << "\n";
  for (const std::string& p : results.problems) out << "skipped            " << p << "\n";
  out << std::left << std::setw(40) << "figure" << std::right << std::setw(10) << "value" << std::setw(24)
      << "95 % interval" << std::setw(10) << "median" << std::setw(10) << "p10" << std::setw(10) << "p90" << "\n";
  // The ad figures ("ads NETWORK FORMAT: what") read better as a table of
  // their own, one line per network and format, means per session.
  std::vector<std::pair<std::string, std::map<std::string, double>>> ads;
  for (const SummaryRow& r : s.rows) {
    if (r.name.starts_with("ads ")) {
      const auto colon = r.name.find(": ");
      // Splits the name again: "ads net banner: shown" gives "net banner" and "shown". The 4 skips
      // the prefix and the 2 skips the colon and the space.
      const std::string which = r.name.substr(4, colon - 4);
      // Comparing with the last entry is enough because SummarisePlay adds the rows of one network
      // and format directly after one another.
      if (ads.empty() || ads.back().first != which) ads.emplace_back(which, std::map<std::string, double>{});
      ads.back().second[r.name.substr(colon + 2)] = r.value;
      continue;
    }
    out << std::left << std::setw(40) << r.name << std::right;
    if (r.isRate) {
      out << std::setw(10) << Percent(r.value) << std::setw(24) << (Percent(r.low) + " - " + Percent(r.high)) << "\n";
    } else {
      out << std::setw(10) << Fixed(r.value, 2) << std::setw(24) << (Fixed(r.low, 2) + " - " + Fixed(r.high, 2))
          << std::setw(10) << Fixed(r.median, 2) << std::setw(10) << Fixed(r.p10, 2) << std::setw(10)
          << Fixed(r.p90, 2) << "\n";
    }
  }
  if (ads.empty()) return;
  out << "\nads per session (mean)  " << std::setw(16) << "shown" << std::setw(10) << "failed" << std::setw(11)
      << "fallbacks" << std::setw(9) << "rewards" << "\n";
  for (const auto& [which, figures] : ads) {
    const auto at = [&figures](const char* k) {
      const auto it = figures.find(k);
      return it == figures.end() ? 0.0 : it->second;
    };
    out << "  " << std::left << std::setw(30) << which << std::right << std::setw(8) << Fixed(at("shown"), 2)
        << std::setw(10) << Fixed(at("failed"), 2) << std::setw(11) << Fixed(at("fallbacks"), 2) << std::setw(9)
        << Fixed(at("rewards"), 2) << "\n";
  }
}

namespace {
// Keeps full precision and leaves rates as fractions between 0 and 1, unlike the printed table.
// Median, p10 and p90 are given only for means, since a rate has none.
nlohmann::json RowJson(const SummaryRow& r) {
  nlohmann::json j = {{"name", r.name}, {"n", r.n}, {"value", r.value}, {"low", r.low}, {"high", r.high}};
  if (r.isRate) {
    j["kind"] = "rate";
  } else {
    j["kind"] = "mean";
    j["median"] = r.median;
    j["p10"] = r.p10;
    j["p90"] = r.p90;
  }
  return j;
}
}  // namespace

nlohmann::json SummaryJson(const Summary& s, const SweepResults& results) {
  nlohmann::json rows = nlohmann::json::array();
  for (const SummaryRow& r : s.rows) rows.push_back(RowJson(r));
  return {{"format", "holdout.sweep_summary/1"},
          {"kind", s.kind},
          {"sessions", s.sessions},
          {"duplicates", results.duplicates},
          {"missing_shards", results.MissingShards()},
          {"skipped", results.problems},
          {"figures", rows}};
}

namespace {
// One figure in two summaries: `diff` is b - a, and `low` and `high` bound that difference, not
// either value.
struct Difference {
  std::string name;
  bool isRate = false;
  double a = 0.0, b = 0.0, diff = 0.0, low = 0.0, high = 0.0;
};
// Pairs the figures by name in the order of `a` and drops those that only one side has, such as a
// power-up seen in one file alone.
std::vector<Difference> Differences(const Summary& a, const Summary& b) {
  std::vector<Difference> out;
  for (const SummaryRow& ra : a.rows) {
    const SummaryRow* rb = b.Find(ra.name);
    if (!rb) continue;
    Difference d;
    d.name = ra.name;
    d.isRate = ra.isRate;
    d.a = ra.value;
    d.b = rb->value;
    d.diff = rb->value - ra.value;
    // Treats the two sides as independent samples, whose squared errors add up. Rates of 0.40 and
    // 0.50 with errors of 0.05 each differ by 0.10 with an error of 0.071, so the interval runs
    // from about -0.04 to 0.24; as it contains 0, the difference may be chance.
    const double se = std::sqrt(ra.standardError * ra.standardError + rb->standardError * rb->standardError);
    d.low = d.diff - kZ95 * se;
    d.high = d.diff + kZ95 * se;
    out.push_back(d);
  }
  return out;
}
}  // namespace

void PrintComparison(const Summary& a, const Summary& b, std::ostream& out) {
  out << "sessions           A " << a.sessions << ", B " << b.sessions << "\n";
  out << std::left << std::setw(44) << "figure" << std::right << std::setw(10) << "A" << std::setw(10) << "B"
      << std::setw(10) << "B - A" << std::setw(26) << "95 % interval" << "\n";
  for (const Difference& d : Differences(a, b)) {
    // For a rate the difference is in percentage points: from 0.40 to 0.50 it shows "10.0 %", not
    // 25 %.
    const auto show = [&d](double v) { return d.isRate ? Percent(v) : Fixed(v, 2); };
    out << std::left << std::setw(44) << d.name << std::right << std::setw(10) << show(d.a) << std::setw(10)
        << show(d.b) << std::setw(10) << show(d.diff) << std::setw(26) << (show(d.low) + " - " + show(d.high)) << "\n";
  }
}

// Uses the same Differences as the printed table, so both forms list the same figures. Rates stay
// fractions here, and `sessions` holds the two counts in the order A, B.
nlohmann::json ComparisonJson(const Summary& a, const Summary& b) {
  nlohmann::json rows = nlohmann::json::array();
  for (const Difference& d : Differences(a, b))
    rows.push_back({{"name", d.name}, {"kind", d.isRate ? "rate" : "mean"}, {"a", d.a}, {"b", d.b},
                    {"difference", d.diff}, {"low", d.low}, {"high", d.high}});
  return {{"format", "holdout.sweep_comparison/1"}, {"sessions", {a.sessions, b.sessions}}, {"figures", rows}};
}

}  // namespace HoldoutApp
