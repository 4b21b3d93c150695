// data/brains/sentry.brain.json and watchman.brain.json are these
// generators' output. To regenerate them after changing a generator or the
// file format, run
//   HOLDOUT_WRITE_BRAINS=1 ai_tests --gtest_filter='GeneratedBrains.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"
#include "ai/runtime/actions/aim_extensions.h"
#include "ai/runtime/actions/fire_extensions.h"
#include "ai/runtime/actions/flow_actions.h"
#include "ai/runtime/actions/layer_actions.h"
#include "ai/runtime/actions/move_extensions.h"
#include "ai/runtime/actions/signal_actions.h"
#include "ai/runtime/actions/target_actions.h"
#include "ai/runtime/actions/value_actions.h"

namespace Flintmarch::AI {
namespace {

// A guard that patrols out from where it starts and back, shoots what it
// sees, keeps aiming where it lost its target, goes to look when that takes
// too long (or when it hears an enemy), and gives up after a while.
Brain MakeSentryBrain() {
  // The saved text of this brain is compared exactly with the committed file, so a change here to
  // a name, number or canvas position that reaches that text means regenerating the file.
  Brain b;
  b.CommunicationDistance = 25.0f;
  // The id ties two places together: the start action writes this variable and Walk Back reads it
  // through homeRef.
  const int home = b.AddVariable(ValueType::Vector3, "Home", VariableClass::Listed);
  const Value homeRef = Value::Variable(ValueType::Vector3, home);
  const Value aimTarget = Value::Builtin(BuiltinValue::AimTarget);
  const Value targetPosition = Value::Builtin(BuiltinValue::TargetPosition);

  const int layer = b.AddLayer("Sentry");
  // Parent 0 puts the node directly in the layer, while a super action's id makes it a child of
  // that super action. The helper returns the id, which the wiring further down needs.
  auto action = [&](int parent, const char* name, std::unique_ptr<BaseAction> a, Holdout::Vector2 at) {
    const int id = b.AddAction(layer, parent, std::move(a), at);
    b.GetAction(id)->Name = name;
    return id;
  };
  // Duration is set before the move, because w is empty once the action has been handed to the
  // brain.
  auto wait = [&](int parent, const char* name, float seconds, Holdout::Vector2 at) {
    auto w = std::make_unique<Wait>();
    w->Duration = Value(seconds);
    return action(parent, name, std::move(w), at);
  };
  // This takes two steps: the brain stores the extension and gives back an id, then the node lists
  // that id.
  auto extend = [&](int node, std::unique_ptr<BaseExtension> e) { b.GetAction(node)->AddExtension(b.AddExtension(layer, node, std::move(e))); };
  auto target = [&](int trigger, int to) { b.GetNodeTrigger(trigger)->Target = to; };
  // Node 0 stands for the layer itself, so the trigger goes on the layer's Any list instead of on
  // one node.
  auto on = [&](int node, const char* name, AIEvent e, int to) {
    const int t = b.AddNodeTrigger(name, e);
    target(t, to);
    if (node) b.GetAction(node)->AddTrigger(t);
    else b.Layers[layer].Any.AddTrigger(t);
  };

  // Home has to be written before Patrol is entered, since Walk Back steers to it. That is why
  // this node is the layer's entry and Patrol only follows on its success.
  auto remember = std::make_unique<SetValue>();
  remember->Variable = {home};
  remember->Value = Value::Builtin(BuiltinValue::SelfPosition);
  const int start = action(0, "Remember Home", std::move(remember), {0, 0});

  // The four steps below pass this id as their parent, so a trigger placed on Patrol covers the
  // whole lap.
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
  // The lap closes on itself: 4 s out, 2 s looking, 5 s back and 2 s rest make 13 s before Walk
  // Out starts again. No step leads out of Patrol, so leaving it takes a trigger on Patrol or on
  // the layer's Any.
  target(b.GetAction(patrol)->Entry->Init, out);
  target(b.GetAction(out)->SuccessTrigger, look);
  target(b.GetAction(look)->SuccessTrigger, back);
  target(b.GetAction(back)->SuccessTrigger, rest);
  target(b.GetAction(rest)->SuccessTrigger, out);

  // Nothing is wired to this node's success. It is left through Lost Sight or Gone.
  const int engage = action(0, "Shoot", std::make_unique<Hold>(), {300, 300});
  auto aim = std::make_unique<AimExtension>();
  aim->Target = aimTarget;
  extend(engage, std::move(aim));
  auto fire = std::make_unique<BurstFireExtension>();
  fire->Target = aimTarget;
  extend(engage, std::move(fire));

  // It aims at TargetPosition where Shoot uses AimTarget, and it has no fire extension, so the
  // guard watches the spot without shooting.
  const int lost = action(0, "Lost", std::make_unique<Hold>(), {600, 300});
  auto watch = std::make_unique<AimExtension>();
  watch->Target = targetPosition;
  extend(lost, std::move(watch));
  ActionNode& l = *b.GetAction(lost);
  // The time limit bounds the wait: after 12 s without another trigger the guard gives up.
  // AddTimeOutTrigger comes before the wiring that reads TimeOutTrigger.
  l.HasLimitedTime = true;
  l.TimeLimit = Value(12.0f);
  l.AddTimeOutTrigger(b);

  // The 8 s wait, not arrival, ends the search. Its success leads to Give Up, while the run to the
  // target position goes on beside it as an extension.
  const int investigate = wait(0, "Investigate", 8.0f, {900, 300});
  auto run = std::make_unique<MoveToExtension>();
  run->Position = targetPosition;
  run->Speed = Value(CharacterSpeed::Run);
  extend(investigate, std::move(run));
  const int giveUp = action(0, "Give Up", std::make_unique<UnsetTarget>(), {900, 0});

  // Links are made last because they need the ids of nodes on both ends.
  target(b.Layers[layer].Entry.Init, start);
  target(b.GetAction(start)->SuccessTrigger, patrol);
  // Being on Any, this one trigger takes the guard to Shoot from Patrol, Lost or Investigate
  // alike.
  on(0, "Seen", AIEvent::TargetVisible, engage);
  on(patrol, "Heard", AIEvent::HearEnemySound, investigate);
  on(patrol, "Go Look", AIEvent::Investigate, investigate);
  on(lost, "Heard", AIEvent::HearEnemySound, investigate);
  on(engage, "Lost Sight", AIEvent::TargetInvisible, lost);
  // With no target left there is nothing to forget, so this goes straight to Patrol and skips Give
  // Up.
  on(engage, "Gone", AIEvent::NoTarget, patrol);
  on(lost, "Go Look", AIEvent::Investigate, investigate);
  on(lost, "Gone", AIEvent::NoTarget, patrol);
  // Both ways of running out of time, 12 s in Lost and 8 s in Investigate, pass through Give Up so
  // that the target is unset before patrolling resumes.
  target(l.TimeOutTrigger, giveUp);
  target(b.GetAction(investigate)->SuccessTrigger, giveUp);
  target(b.GetAction(giveUp)->SuccessTrigger, patrol);
  b.GetComment(b.AddComment(layer, 0, {0, -300}))->Text =
      "Sentries patrol out and back until they see or hear an enemy; they shoot what they see and look for what they lose.";
  // Rebuilt once the graph is complete, so that the action saving Home is already there to be
  // found.
  b.RebuildSaveDatabase();
  return b;
}

// A watchman on two layers. "Rounds" walks out, scans and rests inside a
// super action that leaves through ExitID when a chance says the round is
// done. "Alarm" watches for a seen target or a raised alarm, then freezes
// the rounds and fights inside a super action (its children climb out
// through ExitID when the chase ends and FailID when the target is gone).
// Standing down sets off the custom trigger "All Clear", which the frozen
// rounds find queued and rest on, and restarts the alarm layer, whose entry
// lets the rounds run again.
Brain MakeWatchmanBrain() {
  Brain b;
  // Custom triggers belong to the brain and not to a layer, which lets one layer signal another.
  // All Clear is set off by Stand Down; Alarm is only listened for here, and nothing in this brain
  // sets it off.
  const int allClear = b.AddTrigger("All Clear");
  const int alarm = b.AddTrigger("Alarm");
  const Value aimTarget = Value::Builtin(BuiltinValue::AimTarget);
  const Value targetPosition = Value::Builtin(BuiltinValue::TargetPosition);

  // The order of these two calls matters: the alarm layer freezes the layers above it, so Rounds
  // has to be added first.
  const int rounds = b.AddLayer("Rounds");
  const int alert = b.AddLayer("Alarm");
  b.Layers[alert].IsFreezingLayersAbove = true;
  auto action = [&](int layer, int parent, const char* name, std::unique_ptr<BaseAction> a, Holdout::Vector2 at) {
    const int id = b.AddAction(layer, parent, std::move(a), at);
    b.GetAction(id)->Name = name;
    return id;
  };
  auto wait = [&](int layer, int parent, const char* name, float seconds, Holdout::Vector2 at) {
    auto w = std::make_unique<Wait>();
    w->Duration = Value(seconds);
    return action(layer, parent, name, std::move(w), at);
  };
  auto super = [&](int layer, const char* name, Holdout::Vector2 at) {
    const int id = b.AddSuperAction(layer, 0, at);
    b.GetAction(id)->Name = name;
    return id;
  };
  auto extend = [&](int layer, int node, std::unique_ptr<BaseExtension> e) {
    b.GetAction(node)->AddExtension(b.AddExtension(layer, node, std::move(e)));
  };
  auto target = [&](int trigger, int to) { b.GetNodeTrigger(trigger)->Target = to; };
  // These read the trigger id from the node when called, so the node must exist by then.
  auto success = [&](int node) { return b.GetAction(node)->SuccessTrigger; };
  auto failure = [&](int node) { return b.GetAction(node)->FailureTrigger; };

  // Rounds.
  const int round = super(rounds, "Round", {0, 0});
  const int out = wait(rounds, round, "Step Out", 3.0f, {0, 0});
  extend(rounds, out, std::make_unique<MoveExtension>());
  const int scan = wait(rounds, round, "Scan", 2.0f, {200, 0});
  auto turn = std::make_unique<TurnExtension>();
  turn->Direction = Value(Direction::Left);
  extend(rounds, scan, std::move(turn));
  // Success leaves the round and failure starts another pass. With 0.3 as the chance of success, a
  // round averages 1 / 0.3, about 3.3 passes of 3 + 2 s, or roughly 17 s before Rest.
  auto chance = std::make_unique<ChanceIf>();
  chance->Fraction = Value(0.3f);
  const int done = action(rounds, round, "Round Done?", std::move(chance), {400, 0});
  target(b.GetAction(round)->Entry->Init, out);
  target(success(out), scan);
  target(success(scan), done);
  // ExitID ends the super action with success, which the link from Round to Rest below picks up.
  target(success(done), ExitID);
  target(failure(done), out);
  const int rest = wait(rounds, 0, "Rest", 3.0f, {300, 0});
  target(b.Layers[rounds].Entry.Init, round);
  target(success(round), rest);
  target(success(rest), round);
  // The id allClear ties this to the signal, not the matching name. On Any, it sends the rounds to
  // Rest from whichever step they were frozen in.
  const int cleared = b.AddNodeCustomTrigger("All Clear", allClear);
  target(cleared, rest);
  b.Layers[rounds].Any.AddTrigger(cleared);

  // Alarm.
  const int fight = super(alert, "Fight", {0, 0});
  const int shoot = action(alert, fight, "Shoot", std::make_unique<Hold>(), {0, 0});
  auto aim = std::make_unique<AimExtension>();
  aim->Target = aimTarget;
  extend(alert, shoot, std::move(aim));
  auto fire = std::make_unique<BurstFireExtension>();
  fire->Target = aimTarget;
  extend(alert, shoot, std::move(fire));
  const int chase = wait(alert, fight, "Chase", 6.0f, {200, 0});
  auto run = std::make_unique<MoveToExtension>();
  run->Position = targetPosition;
  run->Speed = Value(CharacterSpeed::Run);
  extend(alert, chase, std::move(run));
  target(b.GetAction(fight)->Entry->Init, shoot);
  // Lost Sight and Seen Again form a loop between Shoot and Chase. A chase that lasts its full 6 s
  // without a new sighting leaves by ExitID.
  const int lostSight = b.AddNodeTrigger("Lost Sight", AIEvent::TargetInvisible);
  target(lostSight, chase);
  b.GetAction(shoot)->AddTrigger(lostSight);
  const int seenAgain = b.AddNodeTrigger("Seen Again", AIEvent::TargetVisible);
  target(seenAgain, shoot);
  b.GetAction(chase)->AddTrigger(seenAgain);
  target(success(chase), ExitID);
  // Placed on the super action's own Any, so it ends the fight from Shoot and from Chase alike.
  const int gone = b.AddNodeTrigger("Gone", AIEvent::NoTarget);
  target(gone, FailID);
  b.GetAction(fight)->Any->AddTrigger(gone);

  auto signal = std::make_unique<SetOff>();
  signal->Trigger = {allClear};
  const int standDown = action(alert, 0, "Stand Down", std::move(signal), {300, 0});
  const int drop = action(alert, 0, "Forget Target", std::make_unique<UnsetTarget>(), {300, 200});
  const int back = action(alert, 0, "Back To Entry", std::make_unique<RestartLayer>(), {600, 0});
  // A finished chase still has a target, so it goes through Forget Target first. A failed fight
  // has already lost it and goes directly to Stand Down.
  target(success(fight), drop);
  target(failure(fight), standDown);
  target(success(drop), standDown);
  // The signal goes out before the restart, while the rounds are still frozen. The restart then
  // reaches Calm, which unfreezes them.
  target(success(standDown), back);

  // The layer always has a node, so the freeze override decides: calm
  // lets the rounds run, raising the alarm freezes them.
  const int calm = action(alert, 0, "Calm", std::make_unique<UnfreezeAboveLayers>(), {0, 300});
  // The resting state of the layer: its success is not wired, so a sighting or the alarm has to
  // end it.
  const int watch = action(alert, 0, "Watch", std::make_unique<Hold>(), {200, 300});
  const int raise = action(alert, 0, "Raise", std::make_unique<FreezeAboveLayers>(), {400, 300});
  target(b.Layers[alert].Entry.Init, calm);
  target(success(calm), watch);
  // Raise sits between Watch and Fight so that the rounds are frozen before the first shot.
  target(success(raise), fight);
  const int seen = b.AddNodeTrigger("Seen", AIEvent::TargetVisible);
  target(seen, raise);
  b.GetAction(watch)->AddTrigger(seen);
  const int raised = b.AddNodeCustomTrigger("Alarm Raised", alarm);
  target(raised, raise);
  b.GetAction(watch)->AddTrigger(raised);
  b.GetComment(b.AddComment(alert, 0, {0, -300}))->Text =
      "Watch until a target is seen or the alarm is raised, freeze the rounds, fight, then stand down.";
  b.RebuildSaveDatabase();
  return b;
}

// Binary mode keeps line endings as they are on disk, so the comparison is exact. A file that
// can't be opened reads as an empty string and then fails the comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The generator is kept as a function so that each use builds a fresh brain.
struct Generated {
  const char* file;
  Brain (*make)();
  std::size_t layers;
};
// Both tests loop over this table, so a new generator needs an entry here to be covered.
const Generated kGenerated[] = {{"sentry.brain.json", MakeSentryBrain, 1}, {"watchman.brain.json", MakeWatchmanBrain, 2}};

// The path lies in the source tree, so regenerating overwrites the committed file itself.
std::string PathOf(const Generated& g) { return std::string(HOLDOUT_SOURCE_DIR) + "/data/brains/" + g.file; }

TEST(GeneratedBrains, CommittedFilesAreTheGeneratorsOutput) {
  for (const Generated& g : kGenerated) {
    const std::string generated = SaveBrain(g.make());
    // Being set is enough, whatever the value, even 0. The file is written before the comparison
    // below, which then checks what reached the disk.
    if (std::getenv("HOLDOUT_WRITE_BRAINS")) {
      std::string error;
      ASSERT_TRUE(SaveBrainFile(g.make(), PathOf(g), error)) << error;
    }
    EXPECT_EQ(ReadFile(PathOf(g)), generated) << g.file << ": regenerate with HOLDOUT_WRITE_BRAINS=1";
  }
}

TEST(GeneratedBrains, CommittedFilesLoadRoundTripAndValidateClean) {
  for (const Generated& g : kGenerated) {
    std::string error;
    auto brain = LoadBrainFile(PathOf(g), error);
    // An assertion stops the whole test, so later brains are not looked at after a failed load. It
    // also guards the dereferences below.
    ASSERT_TRUE(brain) << error;
    // Saving what was loaded must give the same bytes, which shows up a field that is written but
    // not read back.
    EXPECT_EQ(SaveBrain(*brain), ReadFile(PathOf(g))) << g.file;
    for (const BrainProblem& p : Validate(*brain)) ADD_FAILURE() << g.file << ": " << p.text;
    EXPECT_EQ(brain->Layers.size(), g.layers) << g.file;
    // Expects no garbage: generators must not leave parts behind that nothing refers to. It runs
    // last because collecting may change the brain.
    EXPECT_FALSE(brain->CollectGarbage()) << g.file;
  }
}

}  // namespace
}  // namespace Flintmarch::AI
