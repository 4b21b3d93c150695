/*
 * Tests the recorder by feeding it samples by hand and comparing the document it builds. A sample
 * is opened with BeginSample, and the entities, details, shots, marks and status reported after it
 * belong to it until the next one opens. Document turns them into whole-number tracks and event
 * lists, and ReplayHtml or WriteHtml puts those into a page. DataOfPage reads the data back out,
 * so the page tests can compare it with the source.
 */
#include "replay_recorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using Holdout::Vector3;
using HoldoutApp::ReplayRecorder;

// The recording as a page carries it: the text of its data block, parsed.
nlohmann::json DataOfPage(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"replay-data\">";
  const std::size_t from = page.find(open);
  // If the opening tag is absent, from is npos and this search finds nothing either, so both
  // failures give a null value. Otherwise the first closing tag ends the block, which is why names
  // inside the data must not contain one literally.
  const std::size_t to = page.find("</script>", from);
  if (from == std::string::npos || to == std::string::npos) return nlohmann::json();
  return nlohmann::json::parse(page.substr(from + open.size(), to - from - open.size()), nullptr, false);
}

// Runs `seconds` of frames at `fps`, sampling one entity moving along x.
ReplayRecorder RecordWalk(double seconds, double fps, double rate) {
  ReplayRecorder r(rate);
  // Adding 0.5 rounds to the nearest frame, so a product that falls just short of a whole number
  // does not lose one.
  const int frames = static_cast<int>(seconds * fps + 0.5);
  for (int i = 0; i < frames; ++i) {
    // Time is computed from the frame index, not summed up, so rounding errors do not build up and
    // shift a sample.
    const double t = i / fps;
    // Due is asked on each frame, but a sample is opened only when it agrees; frames in between
    // leave no trace.
    if (!r.Due(t)) continue;
    r.BeginSample(t);
    r.Entity(1, "walker", "agent", Vector3(static_cast<float>(t), 0, 0), 90.0f, 50.0f, 100.0f);
  }
  return r;
}

TEST(ReplayRecorder, SamplesAtItsOwnRateWhateverTheFrameRate) {
  struct Case {
    double fps, rate, seconds;
    int samples;
  };
  // At 144 fps and 10 samples a second a sample falls due every 14.4 frames, which is not whole,
  // yet 2 seconds must still give 20. At 5 fps there are only 10 frames in 2 seconds, so 10
  // samples.
  for (const Case& c : {Case{60, 10, 3, 30}, Case{30, 10, 3, 30}, Case{144, 10, 2, 20}, Case{60, 4, 5, 20},
                        // Frames slower than the rate: one sample a frame, never two.
                        Case{5, 10, 2, 10}}) {
    const ReplayRecorder r = RecordWalk(c.seconds, c.fps, c.rate);
    EXPECT_EQ(r.frames(), c.samples) << c.fps << " fps at " << c.rate << " per second";
    const nlohmann::json d = r.Document("walk");
    ASSERT_EQ(d["entities"].size(), 1u);
    EXPECT_EQ(d["entities"][0]["x"].size(), static_cast<std::size_t>(c.samples));
    EXPECT_EQ(d["times_ms"].size(), static_cast<std::size_t>(c.samples));
  }
}

TEST(ReplayRecorder, StoresCentimetresWholeDegreesAndTenthsOfHealth) {
  ReplayRecorder r;
  r.BeginSample(0.0);
  struct Case {
    float facing;
    int stored;
  };
  // Facing is rounded and wrapped into 0 to 359: 359.6 rounds to 360 and becomes 0, -90 becomes
  // 270, 450 becomes 90, and -720.4 is two full turns and -0.4, which rounds to 0.
  const Case cases[] = {{0.0f, 0}, {359.6f, 0}, {-90.0f, 270}, {450.0f, 90}, {-720.4f, 0}, {179.5f, 180}};
  // The index serves as id, so the cases become separate entities in one sample. An x of 1.234 is
  // 123.4 centimetres and is stored as 123; health of 12.34 is 123.4 tenths, also 123.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    r.Entity(i, "e", "agent", Vector3(1.234f, 7.0f, -0.005f), cases[i].facing, 12.34f, 80.0f);
  const nlohmann::json d = r.Document("units");
  ASSERT_EQ(d["entities"].size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const nlohmann::json& e = d["entities"][i];
    EXPECT_EQ(e["facing"][0], cases[i].stored) << cases[i].facing;
    EXPECT_EQ(e["x"][0], 123);
    EXPECT_EQ(e["z"][0], -1) << "rounded to the nearest centimetre, y dropped";
    EXPECT_EQ(e["health"][0], 123);
    EXPECT_EQ(e["max_health"], 800);
  }
}

TEST(ReplayRecorder, AnEntityThatMissesASampleComesBackAsANewTrack) {
  ReplayRecorder r;
  for (int i = 0; i < 6; ++i) {
    r.BeginSample(i * 0.1);
    // A pooled object: present, gone for two samples, reused.
    if (i < 2 || i >= 4) r.Entity(7, i < 2 ? "first life" : "second life", "agent", Vector3(float(i), 0, 0), 0);
    r.Entity(8, "always", "agent", Vector3(0, 0, float(i)), 0);
    r.Entity(8, "always", "agent", Vector3(99, 0, 99), 0);  // twice in one sample: the first counts
  }
  const nlohmann::json e = r.Document("pool")["entities"];
  // Two ids give three tracks, listed in the order they first appeared: id 7, id 8, then id 7
  // again after its gap.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0]["name"], "first life");
  EXPECT_EQ(e[0]["first"], 0);
  EXPECT_EQ(e[0]["x"], nlohmann::json({0, 100}));
  EXPECT_EQ(e[1]["name"], "always");
  EXPECT_EQ(e[1]["z"], nlohmann::json({0, 100, 200, 300, 400, 500}));
  EXPECT_EQ(e[2]["name"], "second life");
  // A track stores the index of its first sample and then one value per sample without holes,
  // which is why a gap needs a new track.
  EXPECT_EQ(e[2]["first"], 4);
  EXPECT_EQ(e[2]["x"], nlohmann::json({400, 500}));
}

TEST(ReplayRecorder, DetailsAreBuiltAndKeptOnlyWhenTheirSignatureChanges) {
  ReplayRecorder r;
  int built = 0;
  // A signature is compared with the one before it, not with all earlier ones. The builder runs at
  // samples 0, 3 and 5, the last time because 5 returns after 6.
  const std::uint64_t signatures[] = {5, 5, 5, 6, 6, 5};
  for (int i = 0; i < 6; ++i) {
    r.BeginSample(i * 0.1);
    // Entity has to come first within a sample. Although id 3 was in the previous one, this detail
    // is dropped.
    r.Detail(3, 1, [&] { return nlohmann::json{{"never", "sampled"}}; });  // no such entity in this sample
    r.Entity(3, "agent", "agent", Vector3(), 0);
    r.Detail(3, signatures[i], [&] {
      ++built;
      return nlohmann::json{{"node", "node " + std::to_string(signatures[i])}, {"sample", i}};
    });
  }
  EXPECT_EQ(built, 3);
  const nlohmann::json details = r.Document("d")["entities"][0]["details"];
  ASSERT_EQ(details.size(), 3u);
  EXPECT_EQ(details[0], nlohmann::json::parse(R"([0, {"node": "node 5", "sample": 0}])"));
  EXPECT_EQ(details[1], nlohmann::json::parse(R"([3, {"node": "node 6", "sample": 3}])"));
  EXPECT_EQ(details[2], nlohmann::json::parse(R"([5, {"node": "node 5", "sample": 5}])"));
}

TEST(ReplayRecorder, EventsBelongToTheOpenSampleAndStatusIsKeptOnChange) {
  ReplayRecorder r;
  // No sample is open yet, so the entry is filed under index 0 and keeps its own time, 500
  // milliseconds.
  r.Timeline(0.5, "scene", "before sampling");
  r.BeginSample(1.0);
  r.Shot(Vector3(0, 1, 0), Vector3(10, 1, 0), true, "red");
  r.Status({{"health", 100}});
  r.BeginSample(1.1);
  // Equal to the status already stored, so sample 1 adds no entry and the next one is for sample
  // 2.
  r.Status({{"health", 100}});
  r.Grenade(Vector3(1, 0, 1), Vector3(5, 0, 5), "blue");
  r.Mark(Vector3(2, 0, 3), "death", "red 1");
  r.Timeline(1.15, "death", "red 1 falls");
  r.BeginSample(1.2);
  r.Status({{"health", 40}});
  const nlohmann::json d = r.Document("events");
  // A shot is stored as sample index, start x and z, end x and z in centimetres, the flag as 0 or
  // 1, and the last argument. Height is dropped: 10 units along x become 1000.
  EXPECT_EQ(d["shots"], nlohmann::json::parse(R"([[0, 0, 0, 1000, 0, 1, "red"]])"));
  EXPECT_EQ(d["grenades"], nlohmann::json::parse(R"([[1, 100, 100, 500, 500, "blue"]])"));
  EXPECT_EQ(d["marks"], nlohmann::json::parse(R"([[1, 200, 300, "death", "red 1"]])"));
  // The second entry lies between two samples. It is filed under the open one, index 1, while the
  // exact time is kept as 1150 milliseconds.
  EXPECT_EQ(d["timeline"], nlohmann::json::parse(R"([[0, "scene", "before sampling", 500], [1, "death", "red 1 falls", 1150]])"));
  EXPECT_EQ(d["status"], nlohmann::json::parse(R"([[0, {"health": 100}], [2, {"health": 40}]])"));
}

TEST(ReplayRecorder, ThePageCarriesViewerAndDataAndNothingFromOutside) {
  ReplayRecorder r;
  r.AddStyle("agent", "#123456", 0.5f);
  r.BeginSample(0.0);
  // Names are outside text: nothing in them may end the data block or the page.
  r.Entity(1, "</script><script>alert(1)</script>", "agent", Vector3(1, 0, 2), 0);
  // Holds markup and also the text of a template marker, so filling in the page must not replace
  // anything inside a title already inserted.
  const std::string title = "<b>seed</b> & {{data}}";
  const std::string page = HoldoutApp::ReplayHtml(r.Document(title), title);
  EXPECT_EQ(page.find("alert(1)</script>"), std::string::npos);
  EXPECT_NE(page.find("<title>&lt;b&gt;seed&lt;/b&gt; &amp; {{data}}</title>"), std::string::npos)
      << "the title is escaped and not read as a marker";
  // The page has to work from a single file without a network, so it may not point to scripts,
  // styles or images elsewhere.
  for (const char* outside : {"src=", "href=", "http://", "https://", "@import"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_NE(page.find("window.replay"), std::string::npos) << "the viewer's script is inside";
  EXPECT_NE(page.find("#timeline"), std::string::npos) << "the viewer's style is inside";
  const nlohmann::json data = DataOfPage(page);
  ASSERT_FALSE(data.is_discarded());
  // Escaping may change how the data is written in the page, but not what it parses to.
  EXPECT_EQ(data, r.Document(title));
  EXPECT_EQ(data["entities"][0]["name"], "</script><script>alert(1)</script>");
}

class ReplayFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("holdout_replay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ReplayFile, IsWrittenWholeOrNotAtAll) {
  const ReplayRecorder r = RecordWalk(1.0, 60, 10);
  std::string error;
  const std::string path = (dir_ / "walk.html").string();
  ASSERT_TRUE(r.WriteHtml(path, "walk", error)) << error;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // One second at 10 samples a second.
  EXPECT_EQ(DataOfPage(text.str())["frames"], 10);

  const std::string missing = (dir_ / "no such folder" / "walk.html").string();
  EXPECT_FALSE(r.WriteHtml(missing, "walk", error));
  // The message names the full path, so the user can tell which file failed.
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no such folder"));
  // Runs after one good and one failed write, so it covers leftovers of both.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename(), "walk.html") << "no temporary file is left behind";
}

}  // namespace
