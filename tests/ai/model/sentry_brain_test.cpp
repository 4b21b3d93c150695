// data/brains/sentry.brain.json is this generator's output. To regenerate it
// after changing the generator or the file format, run
//   HOLDOUT_WRITE_BRAINS=1 ai_tests --gtest_filter='SentryBrain.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"

namespace Flintmarch::AI {
namespace {

const std::string kSentryPath = std::string(HOLDOUT_SOURCE_DIR) + "/data/brains/sentry.brain.json";

// A guard that patrols, investigates what it hears and engages what hits
// it. Its leaves are super actions for now; each one's comment names the
// action that belongs there.
Brain MakeSentryBrain() {
  Brain b;
  b.CommunicationDistance = 25.0f;
  const int alert = b.AddVariable(ValueType::Boolean, "Alert", VariableClass::Visible);
  const int patience = b.AddVariable(ValueType::Float, "Patience", VariableClass::Listed);
  b.GetVariable(patience)->Value = Value(4.0f);
  const int alarm = b.AddTrigger("Raise Alarm");
  b.GetTrigger(alarm)->AddValue("Where", ValueType::Vector3);

  const int layer = b.AddLayer("Sentry");
  auto super = [&](int parent, const char* name, Holdout::Vector2 at) {
    const int id = b.AddSuperAction(layer, parent, at);
    b.GetAction(id)->Name = name;
    return id;
  };
  auto note = [&](int parent, const char* text, Holdout::Vector2 at) {
    b.GetComment(b.AddComment(layer, parent, at))->Text = text;
  };
  auto leaf = [&](int parent, const char* name, const char* action, Holdout::Vector2 at) {
    const int id = super(parent, name, at);
    b.GetNodeTrigger(b.GetAction(id)->Entry->Init)->Target = ExitID;
    note(id, action, {200, 0});
    return id;
  };
  auto target = [&](int trigger, int to) { b.GetNodeTrigger(trigger)->Target = to; };

  const int patrol = super(0, "Patrol", {0, 0});
  const int walk = leaf(patrol, "Walk Route", "MoveTo the next waypoint at walking speed", {0, 0});
  const int look = leaf(patrol, "Look Around", "Turn toward each relative direction in turn", {200, 0});
  target(b.GetAction(patrol)->Entry->Init, walk);
  target(b.GetAction(walk)->SuccessTrigger, look);
  target(b.GetAction(look)->SuccessTrigger, walk);

  const int investigate = super(0, "Investigate", {300, 0});
  const int approach = leaf(investigate, "Approach", "MoveTo the heard position at running speed", {0, 0});
  target(b.GetAction(investigate)->Entry->Init, approach);
  target(b.GetAction(approach)->SuccessTrigger, ExitID);
  target(b.GetAction(approach)->FailureTrigger, FailID);
  target(b.GetAction(investigate)->SuccessTrigger, patrol);
  target(b.GetAction(investigate)->FailureTrigger, patrol);

  const int engage = leaf(0, "Engage", "Fire at the target from cover", {600, 0});
  ActionNode& e = *b.GetAction(engage);
  e.HasLimitedTime = true;
  e.TimeLimit = Value(10.0f);
  e.AddTimeOutTrigger(b);
  target(e.TimeOutTrigger, investigate);
  target(e.SuccessTrigger, patrol);
  const int lost = b.AddNodeExpressionTrigger("Lost Target", true);
  b.GetNodeTrigger(lost)->Expression = Value::Builtin(BuiltinValue::HasNoTarget);
  target(lost, investigate);
  b.GetAction(engage)->AddTrigger(lost);

  Layer& l = b.Layers[layer];
  target(l.Entry.Init, patrol);
  const int hit = b.AddNodeTrigger("Hit", AIEvent::GetHit);
  target(hit, engage);
  l.Any.AddTrigger(hit);
  const int heard = b.AddNodeTrigger("Heard", AIEvent::HearEnemySound);
  target(heard, investigate);
  l.Any.AddTrigger(heard);
  const int raised = b.AddNodeCustomTrigger("Alarm Raised", alarm);
  target(raised, engage);
  l.Any.AddTrigger(raised);
  const int calm = b.AddNodeExpressionTrigger("Stand Down", false);
  b.GetNodeTrigger(calm)->Expression = Value::Variable(ValueType::Boolean, alert);
  target(calm, patrol);
  b.GetAction(investigate)->AddTrigger(calm);
  note(0, "Sentries patrol until they hear or are hit by something.", {0, -300});
  b.RebuildSaveDatabase();
  return b;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SentryBrain, CommittedFileIsTheGeneratorsOutput) {
  const std::string generated = SaveBrain(MakeSentryBrain());
  if (std::getenv("HOLDOUT_WRITE_BRAINS")) {
    std::string error;
    ASSERT_TRUE(SaveBrainFile(MakeSentryBrain(), kSentryPath, error)) << error;
  }
  EXPECT_EQ(ReadFile(kSentryPath), generated) << "regenerate with HOLDOUT_WRITE_BRAINS=1";
}

TEST(SentryBrain, CommittedFileLoadsRoundTripsAndValidatesClean) {
  std::string error;
  auto brain = LoadBrainFile(kSentryPath, error);
  ASSERT_TRUE(brain) << error;
  EXPECT_EQ(SaveBrain(*brain), ReadFile(kSentryPath));
  for (const BrainProblem& p : Validate(*brain)) ADD_FAILURE() << p.text;
  EXPECT_EQ(brain->Layers.size(), 1u);
  EXPECT_FALSE(brain->CollectGarbage());
}

}  // namespace
}  // namespace Flintmarch::AI
