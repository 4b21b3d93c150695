// The trace's lines for a small brain: the header, a transition with its
// cause and names, an event fed, its consumption and an action result.
#include <sstream>

#include <nlohmann/json.hpp>

#include "ai/runtime/trace_writer.h"
#include "runtime_fixture.h"

namespace Flintmarch::AI::RuntimeTest {
namespace {

using nlohmann::json;

using TraceLines = BrainFixture;

// The observer is attached before Start, so the transition into the initial node is already
// traced. Frame 1 then gives the "init" transition and Guard's Hold. The fed event, its
// consumption and the move to Alarm make up the other three records.
TEST_F(TraceLines, OneJsonRecordALineWithNamesAndCauses) {
  std::ostringstream out;
  TraceWriter trace(out);
  state.SetObserver(&trace);
  const int layer = AddLayer();
  int a, b;
  Scripted& first = AddScripted(layer, 0, a, "Guard");
  AddScripted(layer, 0, b, "Alarm");
  Target(InitOf(layer), a);
  const int hit = NodeEvent(a, AIEvent::Investigate, b);
  first.Otherwise = AIResult::Hold(2.0f);
  Start();
  Frame();
  // Feeding only writes the "event" record. The event is consumed on the next Frame, which is why
  // the move to Alarm carries frame 2.
  state.Feed(AIEvent::Investigate, false);
  Frame();

  std::vector<json> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  // Six lines is exact: Alarm, entered in frame 2, adds no result line of its own.
  ASSERT_EQ(lines.size(), 6u) << out.str();
  EXPECT_EQ(lines[0], json({{"format", "holdout.trace/1"}}));
  EXPECT_EQ(lines[1]["type"], "transition");
  EXPECT_EQ(lines[1]["frame"], 1);
  // A layer that was in no node before reports id 0 with a null name.
  EXPECT_EQ(lines[1]["from"], json({{"id", 0}, {"name", nullptr}}));
  EXPECT_EQ(lines[1]["to"], json({{"id", a}, {"name", "Guard"}}));
  EXPECT_EQ(lines[1]["trigger"]["name"], "Init");
  EXPECT_EQ(lines[1]["cause"], "init");
  EXPECT_EQ(lines[2]["type"], "result");
  EXPECT_EQ(lines[2]["result"], "Hold");
  EXPECT_EQ(lines[2]["time"], 2.0);
  EXPECT_EQ(lines[3]["type"], "event");
  EXPECT_EQ(lines[3]["event"], "Investigate");
  EXPECT_EQ(lines[3]["heard"], false);
  EXPECT_EQ(lines[4]["type"], "consumed");
  EXPECT_EQ(lines[4]["trigger"]["id"], hit);
  EXPECT_EQ(lines[5]["type"], "transition");
  EXPECT_EQ(lines[5]["cause"], "event");
  EXPECT_EQ(lines[5]["to"]["name"], "Alarm");
  EXPECT_EQ(lines[5]["frame"], 2);
  EXPECT_EQ(lines[5]["agent"], json({{"id", 0}, {"name", nullptr}})) << "an agent without a body";
  // The header line is not counted, so six lines give five records.
  EXPECT_EQ(trace.Records(), 5u);
}

}  // namespace
}  // namespace Flintmarch::AI::RuntimeTest
