// data/brains/sentry.brain.json is this generator's output. To regenerate it
// after changing the generator or the file format, run
//   HOLDOUT_WRITE_BRAINS=1 ai_tests --gtest_filter='SentryBrain.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"
#include "ai/runtime/actions/aim_extensions.h"
#include "ai/runtime/actions/fire_extensions.h"
#include "ai/runtime/actions/flow_actions.h"
#include "ai/runtime/actions/move_extensions.h"
#include "ai/runtime/actions/target_actions.h"
#include "ai/runtime/actions/value_actions.h"

namespace Flintmarch::AI {
namespace {

// Built from the source directory, so the tests read and rewrite the checked-in file wherever they
// are run from.
const std::string kSentryPath = std::string(HOLDOUT_SOURCE_DIR) + "/data/brains/sentry.brain.json";

// A guard that patrols out from where it starts and back, shoots what it
// sees, keeps aiming where it lost its target, goes to look when that takes
// too long (or when it hears an enemy), and gives up after a while.
Brain MakeSentryBrain() {
  Brain b;
  b.CommunicationDistance = 25.0f;
  const int home = b.AddVariable(ValueType::Vector3, "Home", VariableClass::Listed);
  const Value homeRef = Value::Variable(ValueType::Vector3, home);
  const Value aimTarget = Value::Builtin(BuiltinValue::AimTarget);
  const Value targetPosition = Value::Builtin(BuiltinValue::TargetPosition);

  const int layer = b.AddLayer("Sentry");
  // The brain takes ownership of the action, so from here on the node is reached by the returned
  // id. A parent of 0 means the top level of the layer.
  auto action = [&](int parent, const char* name, std::unique_ptr<BaseAction> a, Holdout::Vector2 at) {
    const int id = b.AddAction(layer, parent, std::move(a), at);
    b.GetAction(id)->Name = name;
    return id;
  };
  auto wait = [&](int parent, const char* name, float seconds, Holdout::Vector2 at) {
    auto w = std::make_unique<Wait>();
    w->Duration = Value(seconds);
    return action(parent, name, std::move(w), at);
  };
  // The inner call stores the extension and yields its id; the outer one attaches that id to the
  // node.
  auto extend = [&](int node, std::unique_ptr<BaseExtension> e) { b.GetAction(node)->AddExtension(b.AddExtension(layer, node, std::move(e))); };
  auto target = [&](int trigger, int to) { b.GetNodeTrigger(trigger)->Target = to; };
  // Creates, aims and attaches a trigger in one go. Passing 0 as the node attaches it to the
  // layer's Any.
  auto on = [&](int node, const char* name, AIEvent e, int to) {
    const int t = b.AddNodeTrigger(name, e);
    target(t, to);
    if (node) b.GetAction(node)->AddTrigger(t);
    else b.Layers[layer].Any.AddTrigger(t);
  };

  // Runs once as the layer's entry, so Home holds the starting position by the time Walk Back
  // reads it. No other link leads back here.
  auto remember = std::make_unique<SetValue>();
  remember->Variable = {home};
  remember->Value = Value::Builtin(BuiltinValue::SelfPosition);
  const int start = action(0, "Remember Home", std::move(remember), {0, 0});

  const int patrol = b.AddSuperAction(layer, 0, {300, 0});
  b.GetAction(patrol)->Name = "Patrol";
  const int out = wait(patrol, "Walk Out", 4.0f, {0, 0});
  auto forward = std::make_unique<MoveExtension>();
  extend(out, std::move(forward));
  const int look = wait(patrol, "Look Around", 2.0f, {200, 0});
  auto turn = std::make_unique<TurnExtension>();
  turn->Direction = Value(Direction::Right);
  extend(look, std::move(turn));
  const int back = wait(patrol, "Walk Back", 5.0f, {400, 0});
  auto toHome = std::make_unique<MoveToExtension>();
  toHome->Position = homeRef;
  extend(back, std::move(toHome));
  const int rest = wait(patrol, "Rest", 2.0f, {600, 0});
  // These links make an endless lap of 4 + 2 + 5 + 2 = 13 s. Only triggers from outside the four
  // steps break it.
  target(b.GetAction(patrol)->Entry->Init, out);
  target(b.GetAction(out)->SuccessTrigger, look);
  target(b.GetAction(look)->SuccessTrigger, back);
  target(b.GetAction(back)->SuccessTrigger, rest);
  target(b.GetAction(rest)->SuccessTrigger, out);

  // Hold keeps the node active while the two extensions aim and fire; its success has no target.
  const int engage = action(0, "Shoot", std::make_unique<Hold>(), {300, 300});
  auto aim = std::make_unique<AimExtension>();
  aim->Target = aimTarget;
  extend(engage, std::move(aim));
  auto fire = std::make_unique<BurstFireExtension>();
  fire->Target = aimTarget;
  extend(engage, std::move(fire));

  const int lost = action(0, "Lost", std::make_unique<Hold>(), {600, 300});
  auto watch = std::make_unique<AimExtension>();
  // Aims at the target's position instead of the aim target used while shooting.
  watch->Target = targetPosition;
  extend(lost, std::move(watch));
  ActionNode& l = *b.GetAction(lost);
  // Gives the open-ended Hold an end: 12 s, after which TimeOutTrigger leads to Give Up.
  l.HasLimitedTime = true;
  l.TimeLimit = Value(12.0f);
  l.AddTimeOutTrigger(b);

  // The search lasts as long as this wait, 8 s, however soon the guard gets to the position.
  const int investigate = wait(0, "Investigate", 8.0f, {900, 300});
  auto run = std::make_unique<MoveToExtension>();
  run->Position = targetPosition;
  run->Speed = Value(CharacterSpeed::Run);
  extend(investigate, std::move(run));
  const int giveUp = action(0, "Give Up", std::make_unique<UnsetTarget>(), {900, 0});

  target(b.Layers[layer].Entry.Init, start);
  target(b.GetAction(start)->SuccessTrigger, patrol);
  // The only trigger on Any, so a sighting overrides whatever the guard is doing.
  on(0, "Seen", AIEvent::TargetVisible, engage);
  // Attached to the super action, so it works during each of the four patrol steps.
  on(patrol, "Heard", AIEvent::HearEnemySound, investigate);
  on(lost, "Heard", AIEvent::HearEnemySound, investigate);
  on(engage, "Lost Sight", AIEvent::TargetInvisible, lost);
  on(engage, "Gone", AIEvent::NoTarget, patrol);
  on(lost, "Go Look", AIEvent::Investigate, investigate);
  on(lost, "Gone", AIEvent::NoTarget, patrol);
  // Timing out and searching in vain both go through Give Up, which drops the target before the
  // patrol starts over.
  target(l.TimeOutTrigger, giveUp);
  target(b.GetAction(investigate)->SuccessTrigger, giveUp);
  target(b.GetAction(giveUp)->SuccessTrigger, patrol);
  b.GetComment(b.AddComment(layer, 0, {0, -300}))->Text =
      "Sentries patrol out and back until they see or hear an enemy; they shoot what they see and look for what they lose.";
  // Comes after the last action and link, so the database reflects the finished graph.
  b.RebuildSaveDatabase();
  return b;
}

// Reads bytes unchanged, without newline translation. A missing file gives an empty string, which
// shows up as a mismatch and not as an error of its own.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SentryBrain, CommittedFileIsTheGeneratorsOutput) {
  const std::string generated = SaveBrain(MakeSentryBrain());
  // Any value of the variable turns writing on. The comparison below still runs, now against the
  // new file.
  if (std::getenv("HOLDOUT_WRITE_BRAINS")) {
    std::string error;
    // The generator is called again for the write, so it must give the same brain on each call.
    ASSERT_TRUE(SaveBrainFile(MakeSentryBrain(), kSentryPath, error)) << error;
  }
  EXPECT_EQ(ReadFile(kSentryPath), generated) << "regenerate with HOLDOUT_WRITE_BRAINS=1";
}

TEST(SentryBrain, CommittedFileLoadsRoundTripsAndValidatesClean) {
  std::string error;
  auto brain = LoadBrainFile(kSentryPath, error);
  // Must be an assertion and not an expectation, since the lines below dereference the brain.
  ASSERT_TRUE(brain) << error;
  // Compares against the file and not the generator, so this checks loading and saving on their
  // own.
  EXPECT_EQ(SaveBrain(*brain), ReadFile(kSentryPath));
  for (const BrainProblem& p : Validate(*brain)) ADD_FAILURE() << p.text;
  EXPECT_EQ(brain->Layers.size(), 1u);
  // A true result would mean the file carries parts that nothing uses.
  EXPECT_FALSE(brain->CollectGarbage());
}

}  // namespace
}  // namespace Flintmarch::AI
