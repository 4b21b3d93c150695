// data/brains/soldier.brain.json is this generator's output: the soldier
// `holdout skirmish` runs by default. To regenerate it after changing the
// generator or the file format, run
//   HOLDOUT_WRITE_BRAINS=1 ai_tests --gtest_filter='SkirmishSoldierBrain.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"
#include "ai/runtime/actions/aim_extensions.h"
#include "ai/runtime/actions/cover_actions.h"
#include "ai/runtime/actions/fire_extensions.h"
#include "ai/runtime/actions/flow_actions.h"
#include "ai/runtime/actions/move_extensions.h"
#include "ai/runtime/actions/random_move_actions.h"
#include "ai/runtime/actions/target_actions.h"
#include "ai/spatial/actions/find_cover.h"
#include "ai/spatial/actions/search.h"

namespace Flintmarch::AI {
namespace {

std::string BrainPath(const char* name) { return std::string(HOLDOUT_SOURCE_DIR) + "/data/brains/" + name; }

// Builds one layer of a brain: nodes with names, their extensions, and the
// edges between them.
class LayerBuilder {
 public:
  LayerBuilder(Brain& brain, const char* name) : b_(brain), layer_(brain.AddLayer(name)) {}

  int Action(const char* name, std::unique_ptr<BaseAction> a) {
    const int id = b_.AddAction(layer_, 0, std::move(a), {static_cast<float>(300 * (count_ % 4)),
                                                          static_cast<float>(250 * (count_ / 4))});
    ++count_;
    b_.GetAction(id)->Name = name;
    return id;
  }
  int Hold(const char* name) { return Action(name, std::make_unique<AI::Hold>()); }
  int Wait(const char* name, float seconds) {
    auto w = std::make_unique<AI::Wait>();
    w->Duration = Value(seconds);
    return Action(name, std::move(w));
  }
  void Extend(int node, std::unique_ptr<BaseExtension> e) {
    b_.GetAction(node)->AddExtension(b_.AddExtension(layer_, node, std::move(e)));
  }
  // Aims at and fires bursts at what the agent aims at.
  void AimAndFire(int node, float burst, float pause) {
    auto aim = std::make_unique<AimExtension>();
    aim->Target = Value::Builtin(BuiltinValue::AimTarget);
    Extend(node, std::move(aim));
    auto fire = std::make_unique<BurstFireExtension>();
    fire->Target = Value::Builtin(BuiltinValue::AimTarget);
    fire->Duration = Value(burst);
    fire->Wait = Value(pause);
    Extend(node, std::move(fire));
  }
  void TimeLimit(int node, float seconds, int to) {
    ActionNode& n = *b_.GetAction(node);
    n.HasLimitedTime = true;
    n.TimeLimit = Value(seconds);
    n.AddTimeOutTrigger(b_);
    Go(n.TimeOutTrigger, to);
  }
  void Go(int trigger, int to) {
    NodeTrigger* t = b_.GetNodeTrigger(trigger);
    ASSERT_NE(t, nullptr) << "the action has no such outcome";
    t->Target = to;
  }
  void OnSuccess(int node, int to) { Go(b_.GetAction(node)->SuccessTrigger, to); }
  void OnFailure(int node, int to) { Go(b_.GetAction(node)->FailureTrigger, to); }
  // `node` 0: from anywhere in the layer.
  void On(int node, const char* name, AIEvent e, int to) {
    const int t = b_.AddNodeTrigger(name, e);
    Go(t, to);
    if (node)
      b_.GetAction(node)->AddTrigger(t);
    else
      b_.Layers[static_cast<std::size_t>(layer_)].Any.AddTrigger(t);
  }
  // The success trigger's first result (its first Parameter variable), as
  // a value other nodes read.
  Value FirstResult(int node, ValueType type) {
    const NodeTrigger& t = *b_.GetNodeTrigger(b_.GetAction(node)->SuccessTrigger);
    EXPECT_FALSE(t.Values.empty()) << "the action gives no result";
    return Value::Variable(type, t.Values.empty() ? 0 : t.Values.front());
  }
  void Start(int node) { Go(b_.Layers[static_cast<std::size_t>(layer_)].Entry.Init, node); }
  void Note(const char* text) { b_.GetComment(b_.AddComment(layer_, 0, {0, -300}))->Text = text; }

 private:
  Brain& b_;
  int layer_;
  int count_ = 0;
};

std::unique_ptr<BaseAction> SearchFrom(Value from) {
  auto s = std::make_unique<AI::Search>();
  s->InitialPosition = std::move(from);
  return s;
}

// Somewhere else, well away: where a lone survivor goes next.
std::unique_ptr<BaseAction> Roam() {
  auto roam = std::make_unique<MoveToRandomFrom>();
  roam->Target = Value::Builtin(BuiltinValue::SelfPosition);
  roam->MinDistance = Value(10.0f);
  roam->MaxDistance = Value(30.0f);
  roam->Speed = Value(CharacterSpeed::Run);
  return roam;
}

// "Rally Point", as the other shipped brains name it: where to go looking
// for the enemy (the middle of the level unless the level sets it).
Value RallyPoint(Brain& b) {
  return Value::Variable(ValueType::Vector3, b.AddVariable(ValueType::Vector3, "Rally Point", VariableClass::Visible));
}

// A cover shooter: it pushes forward and searches the level until it sees an
// enemy, then takes the best cover against it and fights from there, moving
// to another cover now and then; it watches where it lost its target, then
// hunts for it.
Brain MakeSoldierBrain() {
  Brain b;
  b.CommunicationDistance = 30.0f;
  const Value rally = RallyPoint(b);
  LayerBuilder l(b, "Combat");
  const int advance = l.Action("Advance", SearchFrom(rally));
  const int search = l.Action("Search Around", SearchFrom(Value::Builtin(BuiltinValue::SelfPosition)));
  const int roam = l.Action("Roam", Roam());

  auto find = std::make_unique<FindCoverAgainst>();
  find->EnemyPosition = Value::Builtin(BuiltinValue::TargetPosition);
  find->MaxDistance = Value(20.0f);
  find->MinEnemyDistance = Value(8.0f);
  find->MaxEnemyDistance = Value(40.0f);
  const int findCover = l.Action("Find Cover", std::move(find));
  const Value cover = l.FirstResult(findCover, ValueType::SceneObject);
  auto take = std::make_unique<TakeCover>();
  take->Cover = cover;
  take->Speed = Value(CharacterSpeed::Run);
  const int takeCover = l.Action("Take Cover", std::move(take));

  const int fromCover = l.Hold("Fire From Cover");
  l.AimAndFire(fromCover, 0.8f, 0.8f);
  const int inTheOpen = l.Hold("Fire In The Open");
  l.AimAndFire(inTheOpen, 0.5f, 1.0f);
  const int lost = l.Hold("Watch Last Position");
  auto watch = std::make_unique<AimExtension>();
  watch->Target = Value::Builtin(BuiltinValue::TargetPosition);
  l.Extend(lost, std::move(watch));
  const int hunt = l.Action("Hunt", SearchFrom(Value::Builtin(BuiltinValue::TargetPosition)));
  const int giveUp = l.Action("Give Up", std::make_unique<UnsetTarget>());

  l.Start(advance);
  l.OnSuccess(advance, search);
  l.OnSuccess(search, roam);
  l.OnSuccess(roam, advance);
  for (int node : {advance, search, roam, hunt, lost}) {
    l.On(node, "Seen", AIEvent::TargetVisible, findCover);
    l.On(node, "Hit", AIEvent::GetHit, findCover);
  }
  l.On(advance, "Friend Saw", AIEvent::HearFriendTarget, hunt);
  l.On(search, "Friend Saw", AIEvent::HearFriendTarget, hunt);
  l.OnSuccess(findCover, takeCover);
  l.OnFailure(findCover, inTheOpen);
  l.OnSuccess(takeCover, fromCover);
  l.OnFailure(takeCover, inTheOpen);
  // Fighting from one spot too long lets the enemy flank: move on.
  l.TimeLimit(fromCover, 12.0f, findCover);
  l.TimeLimit(inTheOpen, 3.0f, findCover);
  // A soldier on its way to cover keeps going when the target ducks away.
  for (int node : {fromCover, inTheOpen}) l.On(node, "Lost Sight", AIEvent::TargetInvisible, lost);
  l.TimeLimit(lost, 3.0f, hunt);
  l.OnSuccess(hunt, giveUp);
  l.OnSuccess(giveUp, advance);
  l.On(0, "No Target", AIEvent::NoTarget, advance);
  l.Note("Soldiers push and search until they see an enemy, then fight from the best cover against it, "
         "changing cover every few seconds; they watch where a target vanished, then hunt it.");
  b.RebuildSaveDatabase();
  return b;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kSoldierPath = BrainPath("soldier.brain.json");

TEST(SkirmishSoldierBrain, CommittedFileIsTheGeneratorsOutput) {
  const std::string generated = SaveBrain(MakeSoldierBrain());
  if (std::getenv("HOLDOUT_WRITE_BRAINS")) {
    std::string error;
    ASSERT_TRUE(SaveBrainFile(MakeSoldierBrain(), kSoldierPath, error)) << error;
  }
  EXPECT_EQ(ReadFile(kSoldierPath), generated) << "regenerate with HOLDOUT_WRITE_BRAINS=1";
}

TEST(SkirmishSoldierBrain, CommittedFileLoadsRoundTripsAndValidatesClean) {
  std::string error;
  auto brain = LoadBrainFile(kSoldierPath, error);
  ASSERT_TRUE(brain) << error;
  EXPECT_EQ(SaveBrain(*brain), ReadFile(kSoldierPath));
  for (const BrainProblem& p : Validate(*brain)) ADD_FAILURE() << p.text;
  EXPECT_EQ(brain->Layers.size(), 1u);
  EXPECT_FALSE(brain->CollectGarbage());
}

}  // namespace
}  // namespace Flintmarch::AI
