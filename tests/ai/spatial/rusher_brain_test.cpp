// data/brains/rusher.brain.json is this generator's output: a fighting style
// to pit against the soldier brain in `holdout skirmish --brains soldier,rusher`.
// To regenerate it after changing the generator or the file format, run
//   HOLDOUT_WRITE_BRAINS=1 ai_tests --gtest_filter='RusherBrain.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"
#include "ai/runtime/actions/aim_extensions.h"
#include "ai/runtime/actions/approach.h"
#include "ai/runtime/actions/attack_actions.h"
#include "ai/runtime/actions/fire_extensions.h"
#include "ai/runtime/actions/flow_actions.h"
#include "ai/runtime/actions/move_extensions.h"
#include "ai/runtime/actions/random_move_actions.h"
#include "ai/runtime/actions/target_actions.h"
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
  // `node` 0: from anywhere in the layer.
  void On(int node, const char* name, AIEvent e, int to) {
    const int t = b_.AddNodeTrigger(name, e);
    Go(t, to);
    if (node)
      b_.GetAction(node)->AddTrigger(t);
    else
      b_.Layers[static_cast<std::size_t>(layer_)].Any.AddTrigger(t);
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

// "Rally Point", as the soldier brain names it: where to go looking for the
// enemy (the middle of the level unless the level sets it).
Value RallyPoint(Brain& b) {
  return Value::Variable(ValueType::Vector3, b.AddVariable(ValueType::Vector3, "Rally Point", VariableClass::Visible));
}

// A rusher: it runs at whatever it sees, firing as it comes, throws grenades
// from close range and keeps in the enemy's face; it never takes cover.
Brain MakeRusherBrain() {
  Brain b;
  b.CommunicationDistance = 30.0f;
  const Value rally = RallyPoint(b);
  LayerBuilder l(b, "Assault");
  const int advance = l.Action("Advance", SearchFrom(rally));
  const int search = l.Action("Search Around", SearchFrom(Value::Builtin(BuiltinValue::SelfPosition)));
  const int roam = l.Action("Roam", Roam());

  auto approach = std::make_unique<Approach>();
  approach->Position = Value::Builtin(BuiltinValue::TargetPosition);
  approach->StopDistance = Value(9.0f);
  approach->WalkDistance = Value(0.0f);
  const int charge = l.Action("Charge", std::move(approach));
  l.AimAndFire(charge, 0.6f, 0.3f);
  auto grenade = std::make_unique<ThrowGrenade>();
  grenade->Target = Value::Builtin(BuiltinValue::TargetPosition);
  const int throwGrenade = l.Action("Throw Grenade", std::move(grenade));
  const int close = l.Hold("Close In");
  auto keep = std::make_unique<MaintainDistanceExtension>();
  keep->Position = Value::Builtin(BuiltinValue::TargetPosition);
  keep->MinDistance = Value(4.0f);
  keep->MaxDistance = Value(8.0f);
  keep->ChargeDistance = Value(14.0f);
  l.Extend(close, std::move(keep));
  l.AimAndFire(close, 1.0f, 0.3f);
  const int hunt = l.Action("Hunt", SearchFrom(Value::Builtin(BuiltinValue::TargetPosition)));

  l.Start(advance);
  l.OnSuccess(advance, search);
  l.OnSuccess(search, roam);
  l.OnSuccess(roam, advance);
  for (int node : {advance, search, roam, hunt}) {
    l.On(node, "Seen", AIEvent::TargetVisible, charge);
    l.On(node, "Hit", AIEvent::GetHit, charge);
    l.On(node, "Friend Saw", AIEvent::HearFriendTarget, charge);
  }
  l.OnSuccess(charge, throwGrenade);
  l.OnSuccess(throwGrenade, close);
  // A rusher with no grenade left does not stand about waiting to throw one.
  l.TimeLimit(throwGrenade, 2.0f, close);
  l.TimeLimit(close, 6.0f, throwGrenade);
  l.On(close, "Lost Sight", AIEvent::TargetInvisible, charge);
  l.TimeLimit(charge, 10.0f, hunt);
  l.OnSuccess(hunt, advance);
  l.On(0, "No Target", AIEvent::NoTarget, advance);
  l.Note("Rushers run at what they see, firing as they come, throw grenades from close range and stay in "
         "the enemy's face; they never take cover.");
  b.RebuildSaveDatabase();
  return b;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kRusherPath = BrainPath("rusher.brain.json");

TEST(RusherBrain, CommittedFileIsTheGeneratorsOutput) {
  const std::string generated = SaveBrain(MakeRusherBrain());
  if (std::getenv("HOLDOUT_WRITE_BRAINS")) {
    std::string error;
    ASSERT_TRUE(SaveBrainFile(MakeRusherBrain(), kRusherPath, error)) << error;
  }
  EXPECT_EQ(ReadFile(kRusherPath), generated) << "regenerate with HOLDOUT_WRITE_BRAINS=1";
}

TEST(RusherBrain, CommittedFileLoadsRoundTripsAndValidatesClean) {
  std::string error;
  auto brain = LoadBrainFile(kRusherPath, error);
  ASSERT_TRUE(brain) << error;
  EXPECT_EQ(SaveBrain(*brain), ReadFile(kRusherPath));
  for (const BrainProblem& p : Validate(*brain)) ADD_FAILURE() << p.text;
  EXPECT_EQ(brain->Layers.size(), 1u);
  EXPECT_FALSE(brain->CollectGarbage());
}

}  // namespace
}  // namespace Flintmarch::AI
