// data/brains/cover_soldier.brain.json is this generator's output: a soldier
// that fights from cover, calls its friends, grenades and flanks a target
// that hides, and falls back when badly hurt. To regenerate it after changing
// the generator or the file format, run
//   HOLDOUT_WRITE_BRAINS=1 ai_tests --gtest_filter='CoverSoldierBrain.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"
#include "ai/model/expressions/boolean_expressions.h"
#include "ai/model/expressions/comparison_expressions.h"
#include "ai/model/expressions/cover_expressions.h"
#include "ai/model/expressions/object_expressions.h"
#include "ai/model/expressions/position_expressions.h"
#include "ai/model/expressions/random_expressions.h"
#include "ai/runtime/actions/attack_actions.h"
#include "ai/runtime/actions/aim_extensions.h"
#include "ai/runtime/actions/approach.h"
#include "ai/runtime/actions/cover_actions.h"
#include "ai/runtime/actions/flow_actions.h"
#include "ai/runtime/actions/random_move_actions.h"
#include "ai/runtime/actions/signal_actions.h"
#include "ai/runtime/actions/target_actions.h"
#include "ai/runtime/actions/weapon_actions.h"
#include "ai/spatial/actions/find_cover.h"
#include "ai/spatial/actions/search.h"

namespace Flintmarch::AI {
namespace {

const std::string kSoldierPath = std::string(HOLDOUT_SOURCE_DIR) + "/data/brains/cover_soldier.brain.json";

// Builds the brain with the editing operations, one small helper per kind of
// piece so that each node below reads as what it does.
class CoverSoldierBuilder {
 public:
  Brain b;
  int layer = b.AddLayer("Soldier");

  template <class A>
  int Action(int parent, const char* name, std::unique_ptr<A> action, Holdout::Vector2 at) {
    const int id = b.AddAction(layer, parent, std::move(action), at);
    b.GetAction(id)->Name = name;
    return id;
  }
  int Super(int parent, const char* name, Holdout::Vector2 at) {
    const int id = b.AddSuperAction(layer, parent, at);
    b.GetAction(id)->Name = name;
    return id;
  }
  void Note(int parent, const char* text, Holdout::Vector2 at) {
    b.GetComment(b.AddComment(layer, parent, at))->Text = text;
  }
  void Link(int trigger, int to) { b.GetNodeTrigger(trigger)->Target = to; }
  int Success(int node) { return b.GetAction(node)->SuccessTrigger; }
  int Failure(int node) { return b.GetAction(node)->FailureTrigger; }
  int Init(int super) { return b.GetAction(super)->Entry->Init; }
  // The variable that receives argument `index` of the node's success.
  Value Found(int node, int index, ValueType type) {
    return Value::Variable(type, b.GetNodeTrigger(Success(node))->Values[static_cast<std::size_t>(index)]);
  }
  // A node trigger that fires while `condition` reads `value`.
  void When(int node, const char* name, Value condition, bool value, int to) {
    const int t = b.AddNodeExpressionTrigger(name, value);
    b.GetNodeTrigger(t)->Expression = condition;
    Link(t, to);
    b.GetAction(node)->AddTrigger(t);
  }
  template <class E>
  Value Compare(int parent, Value a, float threshold, Holdout::Vector2 at) {
    auto e = std::make_unique<E>();
    e->Values = {a, Value(threshold)};
    return Value::Variable(ValueType::Boolean, b.AddExpression(layer, parent, std::move(e), at));
  }
  // An expression node under `parent`; the value that stands for it.
  template <class E>
  Value Expression(int parent, std::unique_ptr<E> e, ValueType type, Holdout::Vector2 at) {
    return Value::Variable(type, b.AddExpression(layer, parent, std::move(e), at));
  }
  template <class X>
  void Extend(int node, std::unique_ptr<X> extension) {
    b.GetAction(node)->AddExtension(b.AddExtension(layer, node, std::move(extension)));
  }
  void TimeLimit(int node, float seconds, int to) {
    ActionNode& n = *b.GetAction(node);
    n.HasLimitedTime = true;
    n.TimeLimit = Value(seconds);
    n.AddTimeOutTrigger(b);
    Link(n.TimeOutTrigger, to);
  }
};

const Value kTarget = Value::Builtin(BuiltinValue::Target);
const Value kTargetPosition = Value::Builtin(BuiltinValue::TargetPosition);
const Value kAimTarget = Value::Builtin(BuiltinValue::AimTarget);

template <class A>
std::unique_ptr<A> Make() {
  return std::make_unique<A>();
}

// Fights from cover: bursts of fire, reloading in between. Returns the
// burst node, where the caller hangs what interrupts the fight.
int FightFromCover(CoverSoldierBuilder& s, int parent) {
  auto burst = Make<BurstFire>();
  burst->Target = kAimTarget;
  burst->Count = Value(2.0f);
  burst->Wait = Value(0.6f);
  burst->Duration = Value(0.8f);
  const int fire = s.Action(parent, "Burst From Cover", std::move(burst), {0, 0});
  const int reload = s.Action(parent, "Reload In Cover", Make<Reload>(), {200, 0});
  s.Link(s.Init(parent), fire);
  s.Link(s.Success(fire), reload);
  s.Link(s.Success(reload), fire);
  s.Link(s.Failure(reload), fire);
  s.Link(s.Failure(fire), reload);
  return fire;
}

Brain MakeCoverSoldierBrain() {
  CoverSoldierBuilder s;
  Brain& b = s.b;
  b.CommunicationDistance = 25.0f;

  // --- Patrol until a target turns up (seen, heard, or told by a friend):
  // advance to the rally point (the middle of the level unless the level
  // sets it) and look around there.
  const int rally = b.AddVariable(ValueType::Vector3, "Rally Point", VariableClass::Visible);
  b.GetVariable(rally)->Value = Value(Holdout::Vector3(), ValueType::Vector3);
  const Value rallyPoint = Value::Variable(ValueType::Vector3, rally);
  const int idle = s.Super(0, "Patrol", {0, 0});
  auto advance = Make<Approach>();
  advance->Position = rallyPoint;
  advance->StopDistance = Value(4.0f);
  const int advanceNode = s.Action(idle, "Advance", std::move(advance), {0, 0});
  s.TimeLimit(advanceNode, 30.0f, advanceNode);
  auto wander = Make<MoveToRandomAgainst>();
  wander->SightGround = rallyPoint;
  wander->MaintainSight = Value(false);
  wander->MinDistance = Value(3.0f);
  wander->MaxDistance = Value(8.0f);
  const int wanderNode = s.Action(idle, "Look Around", std::move(wander), {200, 0});
  s.TimeLimit(wanderNode, 6.0f, wanderNode);
  auto pause = Make<Wait>();
  pause->Duration = Value(1.5f);
  const int pauseNode = s.Action(idle, "Pause", std::move(pause), {400, 0});
  s.Link(s.Init(idle), advanceNode);
  s.Link(s.Success(advanceNode), wanderNode);
  s.Link(s.Success(wanderNode), pauseNode);
  s.Link(s.Success(pauseNode), wanderNode);

  // --- Engage: arm, call the friends, take cover against the target and fight from it.
  const int engage = s.Super(0, "Engage", {300, 0});
  auto arm = Make<ArmGun>();
  arm->Weapon = Value(WeaponType::Rifle);
  const int armNode = s.Action(engage, "Arm", std::move(arm), {0, 0});
  auto call = Make<SendEventInArea>();
  call->Event = AIEvent::HearFriendTarget;
  call->Radius = Value(25.0f);
  call->Value0 = kTarget;
  call->Value1 = kTargetPosition;
  call->Value2 = Value::Builtin(BuiltinValue::IsTargetVisible);
  const int callNode = s.Action(engage, "Call Friends", std::move(call), {200, 0});
  auto find = Make<FindCoverAgainst>();
  find->EnemyPosition = kTargetPosition;
  find->MaxDistance = Value(20.0f);
  find->MinEnemyDistance = Value(6.0f);
  const int findNode = s.Action(engage, "Find Cover", std::move(find), {400, 0});
  // No cover to fight from: at least one that hides it from the target.
  auto hideFrom = Make<FindCoverFrom>();
  hideFrom->EnemyPosition = kTargetPosition;
  hideFrom->MaxDistance = Value(15.0f);
  hideFrom->MinEnemyDistance = Value(6.0f);
  const int hideFromNode = s.Action(engage, "Find Any Cover", std::move(hideFrom), {400, -200});
  // Both searches hand their cover to the same variable, the one Take Cover reads.
  b.GetNodeTrigger(s.Success(hideFromNode))->Values = b.GetNodeTrigger(s.Success(findNode))->Values;
  auto take = Make<TakeCover>();
  take->Cover = s.Found(findNode, 0, ValueType::SceneObject);
  take->Speed = Value(CharacterSpeed::Run);
  const int takeNode = s.Action(engage, "Take Cover", std::move(take), {600, 0});
  auto aimWhileMoving = Make<AimExtension>();
  aimWhileMoving->Target = kAimTarget;
  s.Extend(takeNode, std::move(aimWhileMoving));
  s.TimeLimit(takeNode, 8.0f, findNode);
  const int cover = s.Super(engage, "Fight From Cover", {800, 0});
  const int burst = FightFromCover(s, cover);

  // No cover to be had: shoot from where it stands for a while, then look again.
  auto open = Make<Fire>();
  open->Target = kAimTarget;
  const int openNode = s.Action(engage, "Fire In The Open", std::move(open), {400, 200});
  s.TimeLimit(openNode, 3.0f, findNode);

  // A target that stays hidden behind its cover gets a grenade, then is flanked.
  auto grenade = Make<ThrowGrenade>();
  grenade->Target = kTargetPosition;
  const int grenadeNode = s.Action(engage, "Grenade", std::move(grenade), {800, 200});
  auto flank = Make<Approach>();
  flank->Position = kTargetPosition;
  flank->StopDistance = Value(8.0f);
  flank->CoverSideDistance = Value(4.0f);
  const int flankNode = s.Action(engage, "Flank", std::move(flank), {1000, 200});
  auto watch = Make<AimExtension>();
  watch->Target = kAimTarget;
  s.Extend(flankNode, std::move(watch));
  s.TimeLimit(flankNode, 10.0f, findNode);

  s.Link(s.Init(engage), armNode);
  s.Link(s.Success(armNode), callNode);
  s.Link(s.Failure(armNode), callNode);
  s.Link(s.Success(callNode), findNode);
  s.Link(s.Failure(callNode), findNode);
  s.Link(s.Success(findNode), takeNode);
  s.Link(s.Failure(findNode), hideFromNode);
  s.Link(s.Success(hideFromNode), takeNode);
  s.Link(s.Failure(hideFromNode), openNode);
  s.Link(s.Success(takeNode), cover);
  s.Link(s.Failure(takeNode), openNode);
  s.Link(s.Success(grenadeNode), flankNode);
  s.Link(s.Success(flankNode), findNode);
  // A hidden target gets a grenade now and then, when one can reach it; else it is flanked.
  auto think = Make<Wait>();
  think->Duration = Value(0.0f);
  const int decideNode = s.Action(engage, "Grenade Or Flank", std::move(think), {800, 300});
  s.Link(s.Success(decideNode), flankNode);
  auto reach = Make<CanThrowAt>();
  reach->Target = kTargetPosition;
  reach->ExplosionRadius = Value(3.0f);
  auto chance = Make<Chance>();
  chance->Fraction = Value(0.6f);
  auto throwIt = Make<And>();
  throwIt->Values = {s.Expression(engage, std::move(reach), ValueType::Boolean, {1000, 400}),
                     s.Expression(engage, std::move(chance), ValueType::Boolean, {1000, 500})};
  s.When(decideNode, "Throw", s.Expression(engage, std::move(throwIt), ValueType::Boolean, {800, 500}), true,
         grenadeNode);
  // Two sides trading fire across covers settle nothing: after a while in
  // one cover the soldier moves on its target.
  s.TimeLimit(cover, 15.0f, flankNode);
  s.When(burst, "Target Hidden",
         s.Compare<Greater>(engage, Value::Builtin(BuiltinValue::TargetInvisibleTime), 4.0f, {800, 400}), true,
         decideNode);
  // The cover no longer protects against the target, or the target came too close: another cover.
  auto useful = Make<IsCoverValidAgainst>();
  useful->Cover = s.Found(findNode, 0, ValueType::SceneObject);
  useful->PositionInCover = s.Found(findNode, 1, ValueType::Vector3);
  useful->Enemy = kTargetPosition;
  useful->MinDistance = Value(3.0f);
  useful->MaxDistance = Value(40.0f);
  s.When(cover, "Cover Useless", s.Expression(engage, std::move(useful), ValueType::Boolean, {800, -200}), false,
         findNode);
  auto closeness = Make<DistanceTo>();
  closeness->Target = kTargetPosition;
  s.When(cover, "Too Close",
         s.Compare<Less>(engage, s.Expression(engage, std::move(closeness), ValueType::Float, {1000, -300}), 4.0f,
                         {800, -300}),
         true, findNode);

  // --- Fall back: at low health take cover away from the target.
  const int fallBack = s.Super(0, "Fall Back", {300, 400});
  auto away = Make<FindCoverFrom>();
  away->EnemyPosition = kTargetPosition;
  away->MinEnemyDistance = Value(12.0f);
  const int awayNode = s.Action(fallBack, "Find Cover Away", std::move(away), {0, 0});
  auto hide = Make<TakeCover>();
  hide->Cover = s.Found(awayNode, 0, ValueType::SceneObject);
  hide->Speed = Value(CharacterSpeed::Sprint);
  const int hideNode = s.Action(fallBack, "Run To Cover", std::move(hide), {200, 0});
  s.TimeLimit(hideNode, 8.0f, awayNode);
  auto run = Make<MoveToRandomFrom>();
  run->Target = kTargetPosition;
  run->MinDistance = Value(6.0f);
  run->MaxDistance = Value(14.0f);
  const int runNode = s.Action(fallBack, "Run Away", std::move(run), {0, 200});
  s.TimeLimit(runNode, 6.0f, awayNode);
  const int defend = s.Super(fallBack, "Defend Cover", {400, 0});
  FightFromCover(s, defend);
  s.Link(s.Init(fallBack), awayNode);
  s.Link(s.Success(awayNode), hideNode);
  s.Link(s.Failure(awayNode), runNode);
  s.Link(s.Success(hideNode), defend);
  s.Link(s.Failure(hideNode), runNode);
  s.Link(s.Success(runNode), awayNode);
  s.Link(s.Failure(runNode), awayNode);

  // --- Search: a target out of sight for a while, or forgotten, is looked for from where it was last
  // seen, over the covers' corners and the search zones; seen again, it is fought.
  auto search = Make<Search>();
  search->InitialPosition = kTargetPosition;
  const int searchNode = s.Action(0, "Search", std::move(search), {600, 400});
  // Nothing found: the target is given up, and the patrol goes on.
  const int giveUpNode = s.Action(0, "Give Up", Make<UnsetTarget>(), {800, 400});
  s.Link(s.Success(searchNode), giveUpNode);
  s.Link(s.Success(giveUpNode), idle);
  s.When(searchNode, "Found", Value::Builtin(BuiltinValue::IsTargetVisible), true, engage);

  // --- Moving between the four.
  Layer& l = b.Layers[static_cast<std::size_t>(s.layer)];
  s.Link(l.Entry.Init, idle);
  s.When(idle, "Enemy Spotted", Value::Builtin(BuiltinValue::HasTarget), true, engage);
  s.When(engage, "Lost Target", Value::Builtin(BuiltinValue::HasNoTarget), true, searchNode);
  s.When(engage, "Out Of Sight",
         s.Compare<Greater>(0, Value::Builtin(BuiltinValue::TargetInvisibleTime), 12.0f, {600, 200}), true,
         searchNode);
  s.When(engage, "Badly Hurt", s.Compare<Less>(0, Value::Builtin(BuiltinValue::HealthFraction), 0.3f, {300, 200}),
         true, fallBack);
  s.When(fallBack, "Lost Target", Value::Builtin(BuiltinValue::HasNoTarget), true, idle);
  s.Note(0,
         "Soldiers take cover against their target and fight from it; badly hurt, they fall back; a target "
         "lost from sight is searched for.",
         {0, -300});
  b.RebuildSaveDatabase();
  return std::move(b);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CoverSoldierBrain, CommittedFileIsTheGeneratorsOutput) {
  const std::string generated = SaveBrain(MakeCoverSoldierBrain());
  if (std::getenv("HOLDOUT_WRITE_BRAINS")) {
    std::string error;
    ASSERT_TRUE(SaveBrainFile(MakeCoverSoldierBrain(), kSoldierPath, error)) << error;
  }
  EXPECT_EQ(ReadFile(kSoldierPath), generated) << "regenerate with HOLDOUT_WRITE_BRAINS=1";
}

TEST(CoverSoldierBrain, CommittedFileLoadsRoundTripsAndValidatesClean) {
  std::string error;
  auto brain = LoadBrainFile(kSoldierPath, error);
  ASSERT_TRUE(brain) << error;
  EXPECT_EQ(SaveBrain(*brain), ReadFile(kSoldierPath));
  for (const BrainProblem& p : Validate(*brain)) ADD_FAILURE() << p.text;
  EXPECT_FALSE(brain->CollectGarbage());
}

}  // namespace
}  // namespace Flintmarch::AI
