/*
 * Checks the sweep, which plays one session per seed on several threads, writes one JSON line for
 * each and sums the lines up. Most tests call the library directly with a quick fake session, so
 * that order, shards, interruption and resuming can be tested without playing the game; the last
 * ones run real sessions through the command line. The main rule is that the result file depends
 * only on the seeds and settings: files are compared byte by byte across thread counts and between
 * a resumed and an unbroken run. The summary tests write their lines by hand, so each figure can
 * be worked out on paper.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli_test_support.h"
#include "sweep_command.h"
#include "sweep_summary.h"

namespace {

using HoldoutApp::SweepOutcome;
using HoldoutApp::SweepPlan;
using HoldoutApp::SweepResults;
using HoldoutApp::SweepSession;

// Binary mode keeps every byte as it is for the comparisons. A file that can't be opened gives an
// empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A stand-in session whose report is a function of its seed and which takes
// a seed-dependent while, so that threads finish out of seed order.
SweepSession FakeSession(std::atomic<int>* started = nullptr) {
  SweepSession s;
  s.kind = "play";
  s.options = {{"minutes", 1.0}};
  // Several threads may call this at once, so it touches nothing shared but the atomic counter.
  // The counter is held by pointer and must outlive the sweep.
  s.run = [started](std::uint64_t seed, nlohmann::json& report, std::string&, const std::function<bool()>& stop) {
    if (started) ++*started;
    // Seeds 5 to 9 wait 0, 2, 4, 1 and 3 ms, so a later seed often finishes before an earlier one.
    std::this_thread::sleep_for(std::chrono::milliseconds((seed * 7) % 5));
    // Returning false means the session was abandoned, and the report stays unfilled. The stop
    // function may be empty, so it is tested before the call.
    if (stop && stop()) return false;
    // Seed 4 gives died and 120 s, seed 6 gives time limit and 0 s. With no clock or thread in it,
    // a rerun must give the same line.
    report = {{"outcome", seed % 4 == 0 ? "died" : "time limit"},
              {"level_seconds", 30.0 * static_cast<double>(seed % 6)},
              {"enemies_killed", seed}};
    return true;
  };
  return s;
}

class Sweep : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("holdout_sweep_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  // Both ends belong to the range: 5 to 40 is 36 seeds. Progress is turned off to keep the test
  // output quiet.
  static SweepPlan Plan(std::uint64_t first, std::uint64_t last, int jobs, const std::string& out) {
    SweepPlan p;
    p.first = first;
    p.last = last;
    p.jobs = jobs;
    p.out = out;
    p.progress = false;
    return p;
  }
  // Expects the sweep to succeed and shows its error if it doesn't. An interrupted sweep counts as
  // success too; the outcome tells the two apart.
  static bool Run(const SweepSession& session, const SweepPlan& plan, const std::function<bool()>& stop = {},
                  SweepOutcome* outcome = nullptr) {
    SweepOutcome o;
    std::string error;
    std::ostringstream out;
    const bool ok = HoldoutApp::RunSweep(session, plan, stop, out, o, error);
    EXPECT_TRUE(ok) << error;
    if (outcome) *outcome = o;
    return ok;
  }
  std::filesystem::path dir_;
};

TEST_F(Sweep, SameSeedsGiveTheSameLinesInSeedOrderWhateverTheThreads) {
  // With one thread the sessions finish in seed order by themselves. With 3 and 8 the writer has
  // to hold back early finishers to give the same file.
  for (int jobs : {1, 3, 8}) Run(FakeSession(), Plan(5, 40, jobs, File("jobs" + std::to_string(jobs) + ".jsonl")));
  const std::string one = ReadAll(File("jobs1.jsonl"));
  EXPECT_EQ(ReadAll(File("jobs3.jsonl")), one);
  EXPECT_EQ(ReadAll(File("jobs8.jsonl")), one);
  SweepResults r;
  ASSERT_TRUE(HoldoutApp::ReadSweepFile(File("jobs8.jsonl"), r));
  ASSERT_EQ(r.bySeed.size(), 36u);
  EXPECT_EQ(r.bySeed.begin()->first, 5u);
  EXPECT_EQ(r.bySeed.rbegin()->first, 40u);
  // Seed order in the file itself, not only in the reader's map.
  std::istringstream lines(one);
  std::string line;
  std::uint64_t previous = 0;
  while (std::getline(lines, line)) {
    HoldoutApp::SweepRecord rec;
    std::string why;
    ASSERT_TRUE(HoldoutApp::ParseSweepLine(line, rec, why)) << why;
    // Strictly greater, so a seed written twice fails as well as one out of order. Starting from 0
    // works because the first seed is 5.
    EXPECT_GT(rec.seed, previous);
    previous = rec.seed;
  }
}

TEST_F(Sweep, ShardsSplitTheSeedsRoundRobinAndMergeIntoTheWholeRun) {
  // Shard 2 of 3 starts at the second seed and takes every third: 2, 5, 8. A shard beyond the last
  // seed, as in the next check, is empty and not an error.
  EXPECT_EQ(HoldoutApp::ShardSeeds(1, 10, 2, 3), (std::vector<std::uint64_t>{2, 5, 8}));
  EXPECT_EQ(HoldoutApp::ShardSeeds(1, 2, 3, 3), std::vector<std::uint64_t>{});

  Run(FakeSession(), Plan(1, 25, 4, File("whole.jsonl")));
  for (int k = 1; k <= 3; ++k) {
    SweepPlan p = Plan(1, 25, 2, File("shard" + std::to_string(k) + ".jsonl"));
    p.shard = k;
    p.shards = 3;
    Run(FakeSession(), p);
  }
  SweepResults whole, merged, partial;
  HoldoutApp::ReadSweepFile(File("whole.jsonl"), whole);
  // ReadSweepFile adds to the results it is given, which is how several files merge. Shard 2 comes
  // twice to show that repeated seeds are set aside.
  for (int k : {1, 2, 3, 2}) HoldoutApp::ReadSweepFile(File("shard" + std::to_string(k) + ".jsonl"), merged);
  EXPECT_EQ(merged.duplicates, 8u);  // shard 2 (seeds 2, 5 … 23) read twice: counted once
  // The shards hold 9, 8 and 8 of the 25 seeds. Together they must cover the range with nothing
  // lost to the repeat.
  ASSERT_EQ(merged.bySeed.size(), whole.bySeed.size());
  for (const auto& [seed, rec] : whole.bySeed) EXPECT_EQ(merged.bySeed.at(seed).report, rec.report) << seed;
  EXPECT_TRUE(merged.MissingShards().empty());
  EXPECT_EQ(HoldoutApp::SummaryJson(HoldoutApp::Summarise(merged), merged)["figures"],
            HoldoutApp::SummaryJson(HoldoutApp::Summarise(whole), whole)["figures"]);

  HoldoutApp::ReadSweepFile(File("shard2.jsonl"), partial);
  // Only shard 2 has been read, yet the other two are named with their range. Each file must
  // therefore record its own K/N and the seeds of the whole sweep.
  EXPECT_EQ(partial.MissingShards(), (std::vector<std::string>{"1/3 (seeds 1-25)", "3/3 (seeds 1-25)"}));
}

TEST_F(Sweep, AnInterruptedRunKeepsWholeLinesAndTheRerunResumesWithTheRest) {
  Run(FakeSession(), Plan(1, 30, 4, File("whole.jsonl")));

  // Stop once a dozen sessions have started: those still running are abandoned.
  std::atomic<int> started{0};
  SweepOutcome first;
  // The counter goes up when a session starts, so at 12 some of the four threads are still busy,
  // and their sessions are dropped without a line.
  Run(FakeSession(&started), Plan(1, 30, 4, File("resumed.jsonl")), [&] { return started.load() >= 12; }, &first);
  EXPECT_TRUE(first.interrupted);
  EXPECT_LT(first.ran, 30u);
  SweepResults half;
  HoldoutApp::ReadSweepFile(File("resumed.jsonl"), half);
  EXPECT_TRUE(half.problems.empty());
  // The number reported as run must equal the lines in the file, since the rerun relies on the
  // file to know what is left.
  EXPECT_EQ(half.bySeed.size(), first.ran);

  // A killed writer can leave a cut line at the end: it is skipped and rerun.
  { std::ofstream(File("resumed.jsonl"), std::ios::app) << "{\"format\":\"holdout.sweep/1\",\"seed\":"; }
  started = 0;
  SweepOutcome second;
  Run(FakeSession(&started), Plan(1, 30, 4, File("resumed.jsonl")), {}, &second);
  EXPECT_FALSE(second.interrupted);
  // What was kept and what is run now add up to 30. Had the first run written 9 lines, this one
  // would resume 9 and play 21.
  EXPECT_EQ(second.resumed, first.ran);
  EXPECT_EQ(second.ran, 30u - first.ran);
  // For the files to match, the cut line must be gone and the new sessions must follow in seed
  // order.
  EXPECT_EQ(ReadAll(File("resumed.jsonl")), ReadAll(File("whole.jsonl")));
}

TEST_F(Sweep, ABrokenLineIsReportedWithItsNumberAndSkipped) {
  const std::string path = File("hand.jsonl");
  {
    std::ofstream f(path);
    f << R"({"format":"holdout.sweep/1","kind":"play","seed":1,"report":{"outcome":"died"}})" << "\n"
      << "not json at all\n"
      << R"({"format":"holdout.sweep/1","kind":"play","report":{}})" << "\n"
      << R"({"format":"holdout.sweep/1","kind":"play","seed":2,"report":{"outcome":"time limit"}})" << "\n";
  }
  SweepResults r;
  // Bad lines don't make the read fail: it returns true and lists them as problems. Only a file
  // that can't be read gives false, as the last check shows.
  ASSERT_TRUE(HoldoutApp::ReadSweepFile(path, r));
  EXPECT_EQ(r.bySeed.size(), 2u);
  // Stops the test on a wrong count, since the two lookups below would otherwise reach past the
  // end.
  ASSERT_EQ(r.problems.size(), 2u);
  EXPECT_EQ(r.problems[0], path + ":2: not valid JSON (a session cut short?); line skipped");
  EXPECT_EQ(r.problems[1], path + ":3: expected \"seed\" as a whole number; line skipped");
  EXPECT_FALSE(HoldoutApp::ReadSweepFile(File("missing.jsonl"), r));
}

TEST_F(Sweep, TheSummaryGivesRatesWithWilsonIntervalsAndQuantiles) {
  const std::string path = File("hand.jsonl");
  {
    std::ofstream f(path);
    // Four sessions: one died; 1, 2, 3 and 4 minutes in the level; revenue
    // 1000 + 3000 micros in the third.
    const char* outcomes[] = {"died", "time limit", "time limit", "time limit"};
    for (int i = 0; i < 4; ++i) {
      nlohmann::json report = {{"outcome", outcomes[i]}, {"level_seconds", 60.0 * (i + 1)}, {"enemies_killed", 10 * i}};
      if (i == 2)
        report["ads"] = {{"AdMob", {{"Banner", {{"shows", 2}, {"revenue_micros", 1000}, {"currency", "USD"}}}}},
                         {"UnityAds", {{"Rewarded", {{"shows", 1}, {"rewards", 1}, {"revenue_micros", 3000},
                                                     {"currency", "USD"}}}}}};
      f << nlohmann::json{{"format", "holdout.sweep/1"}, {"kind", "play"}, {"seed", i + 1}, {"report", report}}.dump()
        << "\n";
    }
  }
  SweepResults r;
  HoldoutApp::ReadSweepFile(path, r);
  const HoldoutApp::Summary s = HoldoutApp::Summarise(r);
  EXPECT_EQ(s.sessions, 4u);

  const HoldoutApp::SummaryRow* died = s.Find("outcome: died");
  ASSERT_TRUE(died);
  // One death in four sessions is 0.25. The Wilson interval is centred at (0.25 + 3.84 / 8) / (1 +
  // 3.84 / 4), about 0.372, and reaches 0.327 to either side, so it isn't symmetric about 0.25 and
  // stays between 0 and 1.
  EXPECT_DOUBLE_EQ(died->value, 0.25);
  EXPECT_NEAR(died->low, 0.0456, 1e-4);
  EXPECT_NEAR(died->high, 0.6994, 1e-4);

  const HoldoutApp::SummaryRow* minutes = s.Find("minutes survived");
  ASSERT_TRUE(minutes);
  EXPECT_DOUBLE_EQ(minutes->value, 2.5);
  EXPECT_DOUBLE_EQ(minutes->median, 2.5);
  // Quantiles are interpolated between the sorted values 1, 2, 3, 4. The tenth percentile lies at
  // position 0.1 * 3 = 0.3, which gives 1.3; the ninetieth lies at 2.7, which gives 3.7.
  EXPECT_NEAR(minutes->p10, 1.3, 1e-12);
  EXPECT_NEAR(minutes->p90, 3.7, 1e-12);
  // sd of 1..4 is 1.291; the interval is the mean ± 1.96 sd / 2.
  EXPECT_NEAR(minutes->high - minutes->value, 1.959964 * 1.2909944 / 2.0, 1e-5);

  // Both ad networks are added together, and the three sessions without ads count as zero instead
  // of being left out. The currency is part of the row's name.
  const HoldoutApp::SummaryRow* revenue = s.Find("revenue per session (USD)");
  ASSERT_TRUE(revenue);
  EXPECT_DOUBLE_EQ(revenue->value, 0.001);  // 4000 micros over four sessions
  const HoldoutApp::SummaryRow* rewards = s.Find("ads UnityAds Rewarded: rewards");
  ASSERT_TRUE(rewards);
  EXPECT_DOUBLE_EQ(rewards->value, 0.25);

  // Edge intervals: nothing and everything.
  EXPECT_DOUBLE_EQ(HoldoutApp::WilsonInterval(0, 10).low, 0.0);
  // With no success the upper end is z² / (n + z²), that is 3.84 / 13.84 or about 0.2775. Ten
  // sessions without a case don't prove that it can't happen.
  EXPECT_NEAR(HoldoutApp::WilsonInterval(0, 10).high, 0.2775, 1e-4);
  EXPECT_DOUBLE_EQ(HoldoutApp::WilsonInterval(10, 10).high, 1.0);

  // B against itself differs by nothing.
  const nlohmann::json cmp = HoldoutApp::ComparisonJson(s, s);
  for (const auto& row : cmp["figures"]) EXPECT_DOUBLE_EQ(row["difference"].get<double>(), 0.0) << row["name"];
}

TEST_F(Sweep, TheSkirmishSummaryGivesWinRatesPerTeamAndBrainAndCoverUse) {
  const std::string path = File("skirmish.jsonl");
  {
    std::ofstream f(path);
    // Winners as the report names them; an index is read the same way.
    const nlohmann::json winners[] = {"Blue", 0, "Red", nullptr};
    // Blue wins the first by name and the second by index 0, Red wins the third, and null leaves
    // the fourth undecided. That gives 0.5, 0.25 and 0.25 below.
    for (int i = 0; i < 4; ++i) {
      const nlohmann::json blue = {{"name", "Blue"}, {"brain", "soldier.brain.json"}, {"kills", 2 * i},
                                   {"covers_taken", 3}, {"seconds_in_cover", 30.0}, {"seconds_alive", 120.0}};
      const nlohmann::json red = {{"name", "Red"}, {"brain", "rusher.brain.json"}, {"kills", 1},
                                  {"covers_taken", 0}, {"seconds_in_cover", 0.0}, {"seconds_alive", 60.0}};
      const nlohmann::json report = {{"winner", winners[i]}, {"simulated_seconds", 60.0 * (i + 1)},
                                     {"teams", {blue, red}}};
      f << nlohmann::json{{"format", "holdout.sweep/1"}, {"kind", "skirmish"}, {"seed", i + 1}, {"report", report}}
               .dump()
        << "\n";
    }
  }
  SweepResults r;
  HoldoutApp::ReadSweepFile(path, r);
  const HoldoutApp::Summary s = HoldoutApp::Summarise(r);
  EXPECT_EQ(s.kind, "skirmish");
  struct Want {
    const char* figure;
    double value;
  };
  // Blue's kills are 0, 2, 4 and 6, a mean of 3. Its share of cover is 30 of 120 seconds, or 0.25.
  // The matches last 1 to 4 minutes, a mean of 2.5.
  for (const Want& w : {Want{"win: Blue (soldier.brain.json)", 0.5}, Want{"win: Red (rusher.brain.json)", 0.25},
                        Want{"win per game: rusher.brain.json", 0.25}, Want{"outcome: undecided", 0.25},
                        Want{"match minutes", 2.5}, Want{"team one: kills", 3.0},
                        Want{"team one: share of time in cover", 0.25}, Want{"team two: covers taken", 0.0}}) {
    const HoldoutApp::SummaryRow* row = s.Find(w.figure);
    // Find gives null for a figure that isn't there, so a renamed row stops here with its name
    // instead of crashing on the next line.
    ASSERT_TRUE(row) << w.figure;
    EXPECT_DOUBLE_EQ(row->value, w.value) << w.figure;
  }
  // Two wins in four: the Wilson interval is centred at 0.5 and reaches 0.35 to either side.
  EXPECT_NEAR(s.Find("win: Blue (soldier.brain.json)")->low, 0.1500, 1e-4);
}

using HoldoutAppTest::CliResult;

// The sweep command on the program's command line.
CliResult Cli(std::vector<std::string> args) {
  args.insert(args.begin(), "sweep");
  // The full name is needed, because plain Cli would find this function again and call it without
  // end.
  return HoldoutAppTest::Cli(std::move(args));
}

TEST_F(Sweep, BadRangesAndShardsAreRefusedWithTheOptionsName) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The seed rows cover a range running backwards, a negative start and an end that isn't a
  // number. Shards count from 1, so both 4/3 and 0/3 are out of range, and 2 lacks the total. The
  // summary row has nothing to read.
  const Case cases[] = {
      {{"play", "--seeds", "9-3"}, "--seeds: expected A-B"},
      {{"play", "--seeds", "-1-3"}, "--seeds: expected A-B"},
      {{"play", "--seeds", "1-x"}, "--seeds: expected A-B"},
      {{"play", "--seeds", "1-3", "--shard", "4/3"}, "--shard: expected K/N"},
      {{"play", "--seeds", "1-3", "--shard", "0/3"}, "--shard: expected K/N"},
      {{"play", "--seeds", "1-3", "--shard", "2"}, "--shard: expected K/N"},
      {{"summary"}, "give result files, or --compare A B"},
  };
  for (const Case& c : cases) {
    const CliResult r = Cli(c.args);
    EXPECT_EQ(r.code, 2) << c.args.back();
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(Sweep, RealSessionsOnSeveralThreadsMatchThoseOnOne) {
  // Whole game sessions side by side: each world with its own pools,
  // singletons and log, and the same lines as one thread gives.
  const CliResult one = Cli({"play", "--seeds", "3-6", "--jobs", "1", "--minutes", "0.05", "--out", File("one.jsonl")});
  ASSERT_EQ(one.code, 0) << one.err;
  const CliResult four =
      Cli({"play", "--seeds", "3-6", "--jobs", "4", "--minutes", "0.05", "--out", File("four.jsonl")});
  ASSERT_EQ(four.code, 0) << four.err;
  // Equal bytes mean that nothing shared between worlds has leaked from one session into another,
  // and that no line depends on the number of threads.
  EXPECT_EQ(ReadAll(File("four.jsonl")), ReadAll(File("one.jsonl")));
  EXPECT_NE(four.out.find("sessions           4 (play)"), std::string::npos) << four.out;
  SweepResults r;
  HoldoutApp::ReadSweepFile(File("four.jsonl"), r);
  ASSERT_EQ(r.bySeed.size(), 4u);
  EXPECT_EQ(r.bySeed.at(3).report.value("outcome", std::string()), "time limit");
}

TEST_F(Sweep, SkirmishesOnSeveralThreadsMatchThoseOnOne) {
  // The options both runs share are kept in one place, so the two command lines can differ only in
  // threads and output file.
  const std::vector<std::string> match = {"--seeds", "1-3", "--team-size", "2", "--minutes", "0.3"};
  std::vector<std::string> one = {"skirmish", "--jobs", "1", "--out", File("one.jsonl")};
  std::vector<std::string> three = {"skirmish", "--jobs", "3", "--out", File("three.jsonl")};
  one.insert(one.end(), match.begin(), match.end());
  three.insert(three.end(), match.begin(), match.end());
  const CliResult a = Cli(one), b = Cli(three);
  ASSERT_EQ(a.code, 0) << a.err;
  ASSERT_EQ(b.code, 0) << b.err;
  // A skirmish's own report carries its real time and speed-up, which change from run to run. The
  // files can match only if the sweep's lines leave these out.
  EXPECT_EQ(ReadAll(File("three.jsonl")), ReadAll(File("one.jsonl")));
  EXPECT_NE(b.out.find("sessions           3 (skirmish)"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("win: Blue"), std::string::npos) << b.out;
}

}  // namespace
