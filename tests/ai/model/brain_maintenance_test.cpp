/*
 * Checks the upkeep of a brain after edits: collecting items that nothing places any more, telling
 * whether a variable is in use, and rebuilding the record of which saves depend on which triggers.
 * Add calls with layer -1 create items outside every layer, and CollectGarbage removes such
 * leftovers and what hangs on them. RebuildSaveDatabase follows each save's value through nested
 * expressions: if it reaches a trigger's argument, the save goes on that trigger, otherwise on the
 * layer's GlobalSaves. The stored lists change only on a rebuild, so the tests edit first and
 * rebuild before looking.
 */
#include <gtest/gtest.h>

#include "ai/model/brain.h"
#include "ai/model/test_attachments.h"

namespace Flintmarch::AI {
namespace {

using Testing::TestAimExtension;
using Testing::TestFindAction;
using Testing::TestMultiply;
using Testing::TestProbe;
using Testing::TestSave;
using Testing::TestWaitAction;

// An action nested in an unplaced super action goes with it, although it has a parent. One call is
// enough to clear such chains, and the second call returns false because it removed nothing.
TEST(GarbageCollection, RemovesUnplacedActionsWithTheirNestedNodesThenReportsNothingLeft) {
  Brain brain;
  brain.AddLayer("Main");
  const int placed = brain.AddAction(0, 0, std::make_unique<TestWaitAction>(), {});
  const int loose = brain.AddSuperAction(-1, 0, {});
  const int nested = brain.AddAction(-1, loose, std::make_unique<TestFindAction>(), {});
  const int other = brain.AddAction(-1, 0, std::make_unique<TestWaitAction>(), {});
  EXPECT_FALSE(brain.IsActionPlaced(loose));
  EXPECT_TRUE(brain.CollectGarbage());
  EXPECT_NE(brain.GetAction(placed), nullptr);
  for (int id : {loose, nested, other}) EXPECT_EQ(brain.GetAction(id), nullptr) << id;
  // The outcome triggers of the removed actions and their argument variables went too.
  EXPECT_EQ(brain.NodeTriggers.Count(), 1u);
  EXPECT_EQ(brain.Variables.Count(), 0u);
  EXPECT_FALSE(brain.CollectGarbage());
}

TEST(GarbageCollection, AfterRemoveLayerCollectsItsExpressionsTriggersAndInitButNotComments) {
  Brain brain;
  brain.AddLayer("Keep");
  brain.AddLayer("Drop");
  // Identifiers are read before the layer goes, since afterwards there is no layer or trigger left
  // to read them from.
  const int init = brain.Layers[1].Entry.Init;
  const int action = brain.AddAction(1, 0, std::make_unique<TestFindAction>(), {});
  const int success = brain.GetAction(action)->SuccessTrigger;
  const std::vector<int> args = brain.GetNodeTrigger(success)->Values;
  const int own = brain.AddNodeTrigger("Hit", AIEvent::GetHit);
  brain.GetAction(action)->AddTrigger(own);
  // AddExtension only stores the extension in the brain; the next line attaches it to the action.
  const int ext = brain.AddExtension(1, action, std::make_unique<TestAimExtension>());
  brain.GetAction(action)->AddExtension(ext);
  const int expr = brain.AddExpression(1, 0, std::make_unique<TestMultiply>(), {});
  const int comment = brain.AddComment(1, 0, {});
  const int user = brain.AddVariable(ValueType::Float, "Kept", VariableClass::Listed);
  const int custom = brain.AddTrigger("Kept");

  brain.RemoveLayer(1);
  EXPECT_TRUE(brain.CollectGarbage());
  EXPECT_EQ(brain.GetExpression(expr), nullptr);
  EXPECT_EQ(brain.GetExtension(ext), nullptr);
  for (int t : {init, success, own}) EXPECT_EQ(brain.GetNodeTrigger(t), nullptr) << t;
  for (int v : args) EXPECT_EQ(brain.GetVariable(v), nullptr);
  // Comments, user variables and custom triggers outlive the layer: not being referred to does not
  // make them garbage.
  EXPECT_NE(brain.GetComment(comment), nullptr);
  EXPECT_NE(brain.GetVariable(user), nullptr);
  EXPECT_NE(brain.GetTrigger(custom), nullptr);
  EXPECT_NE(brain.GetNodeTrigger(brain.Layers[0].Entry.Init), nullptr);
  EXPECT_FALSE(brain.CollectGarbage());
}

// The flag picks the strictness. With false it is enough that some stored action holds the
// trigger; with true that action must itself be in a layer.
TEST(Placement, ATriggerOnlyOnASuperActionsExitIsPlacedWhileTheSuperActionLives) {
  Brain brain;
  brain.AddLayer("Main");
  const int super = brain.AddSuperAction(-1, 0, {});
  const int t = brain.AddNodeTrigger("Out");
  brain.GetAction(super)->Exit->AddTrigger(t);
  EXPECT_TRUE(brain.IsNodeTriggerPlaced(t, false));
  EXPECT_FALSE(brain.IsNodeTriggerPlaced(t, true));
  brain.Layers[0].AddAction(super);
  EXPECT_TRUE(brain.IsNodeTriggerPlaced(t, true));
  // The trigger's only holder is the Exit pseudo node, so a collector that looked just at the
  // action's own list would wrongly delete it here.
  EXPECT_FALSE(brain.CollectGarbage());
  EXPECT_NE(brain.GetNodeTrigger(t), nullptr);
  brain.RemoveAction(super);
  EXPECT_TRUE(brain.CollectGarbage());
  EXPECT_EQ(brain.GetNodeTrigger(t), nullptr);
}

TEST(Placement, ChecksCoverEveryPlaceAnIdentifierCanSit) {
  Brain brain;
  // With no layers at all the checks simply answer false.
  EXPECT_FALSE(brain.IsActionPlaced(1));
  EXPECT_FALSE(brain.IsExpressionPlaced(1));
  brain.AddLayer("Main");
  const int a = brain.AddAction(-1, 0, std::make_unique<TestWaitAction>(), {});
  const int x = brain.AddExtension(0, a, std::make_unique<TestAimExtension>());
  EXPECT_FALSE(brain.IsExtensionPlaced(x, false));
  brain.GetAction(a)->AddExtension(x);
  EXPECT_TRUE(brain.IsExtensionPlaced(x, false));
  EXPECT_FALSE(brain.IsExtensionPlaced(x, true));
  const int any = brain.AddNodeTrigger("Any");
  brain.Layers[0].Any.AddTrigger(any);
  EXPECT_TRUE(brain.IsNodeTriggerPlaced(any, true));
  // Init counts as placed by being the Entry's Init, without being added to a trigger list.
  EXPECT_TRUE(brain.IsNodeTriggerPlaced(brain.Layers[0].Entry.Init, true));
  const int e = brain.AddExpression(0, 0, std::make_unique<TestMultiply>(), {});
  EXPECT_TRUE(brain.IsExpressionPlaced(e));
}

// The variable sits in the condition, the arguments and the target at once, yet none counts until
// the type is Expression. Variables that serve only as arguments or targets are therefore reported
// as unused.
TEST(VariableUse, NodeTriggersCountOnlyTheirExpressionCondition) {
  Brain brain;
  const int v = brain.AddVariable(ValueType::Boolean, "Flag", VariableClass::Visible);
  const int t = brain.AddNodeTrigger("Plain");
  brain.GetNodeTrigger(t)->Expression = Value::Variable(ValueType::Boolean, v);
  brain.GetNodeTrigger(t)->Values = {v};
  brain.GetNodeTrigger(t)->Target = v;
  EXPECT_FALSE(brain.IsUsingVariable(v));
  brain.GetNodeTrigger(t)->Type = NodeTriggerType::Expression;
  EXPECT_TRUE(brain.IsUsingVariable(v));
}

// A reference inside an array such as Values goes unseen, while a VariableReference like Tag
// counts. The expressions are in no layer, so use is judged over all stored expressions and not
// only placed ones.
TEST(VariableUse, ValueArrayParametersAreNotExamined) {
  Brain brain;
  const int v = brain.AddVariable(ValueType::Float, "n", VariableClass::Listed);
  auto multiply = std::make_unique<TestMultiply>();
  multiply->Values = {Value::Variable(ValueType::Float, v)};
  brain.AddExpression(-1, 0, std::move(multiply), {});
  EXPECT_FALSE(brain.IsUsingVariable(v));
  auto probe = std::make_unique<TestProbe>();
  probe->Tag.ID = v;
  brain.AddExpression(-1, 0, std::move(probe), {});
  EXPECT_TRUE(brain.IsUsingVariable(v));
}

// One action in layer 0 holds a trigger for the Investigate event. Saves and products are added to
// the same layer, and each test decides whether they lead back to that trigger's argument.
class SaveDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    brain.AddLayer("Main");
    target = brain.AddVariable(ValueType::Vector3, "Seen At", VariableClass::Visible);
    action = brain.AddAction(0, 0, std::make_unique<TestWaitAction>(), {});
    hit = brain.AddNodeTrigger("Investigate", AIEvent::Investigate);
    brain.GetAction(action)->AddTrigger(hit);
    // Adding a trigger for an event also creates variables for its arguments and lists their
    // identifiers in Values. Referring to this one ties an expression to the trigger.
    position = brain.GetNodeTrigger(hit)->Values[0];
  }

  // A save of `value` into the target variable, placed in layer 0.
  int AddSave(Value value) {
    auto save = std::make_unique<TestSave>();
    save->Variable.ID = target;
    save->Value = value;
    return brain.AddExpression(0, 0, std::move(save), {});
  }
  int AddMultiply(ValueList values) {
    auto m = std::make_unique<TestMultiply>();
    m->Values = std::move(values);
    return brain.AddExpression(0, 0, std::move(m), {});
  }
  const NodeTrigger& trigger() { return *brain.GetNodeTrigger(hit); }

  Brain brain;
  int target = 0, action = 0, hit = 0, position = 0;
};

// The path runs from save to product to position. Only the save is registered; the product in
// between is not.
TEST_F(SaveDatabase, ASaveFedByATriggerArgumentThroughANestedExpressionIsRegisteredOnThatTrigger) {
  const int product = AddMultiply({Value::Variable(ValueType::Vector3, position), Value(2.0f)});
  const int save = AddSave(Value::Variable(ValueType::Vector3, product));
  brain.RebuildSaveDatabase();
  EXPECT_EQ(trigger().Saves, (std::vector<int>{save}));
  EXPECT_TRUE(brain.Layers[0].GlobalSaves.empty());
}

TEST_F(SaveDatabase, ASaveOfABuiltinOrUserVariableIsGlobal) {
  const int builtin = AddSave(Value::Builtin(BuiltinValue::SelfPosition));
  const int user = AddSave(Value::Variable(ValueType::Vector3, target));
  const int constant = AddSave(Value(3.0f));
  // This product uses the trigger's argument, but no save refers to it, so it registers nothing.
  AddMultiply({Value::Variable(ValueType::Vector3, position)});
  brain.RebuildSaveDatabase();
  EXPECT_EQ(brain.Layers[0].GlobalSaves, (std::vector<int>{builtin, user, constant}));
  EXPECT_TRUE(trigger().Saves.empty());
}

// The made-up entries 77 and 78 must vanish, and a second rebuild must give the same lists.
// AddSave also ignores an identifier already present.
TEST_F(SaveDatabase, RebuildReplacesTheOldDatabaseAndRegistersASaveOnce) {
  const int save = AddSave(Value::Variable(ValueType::Vector3, position));
  NodeTrigger& t = *brain.GetNodeTrigger(hit);
  t.Saves = {77};
  brain.Layers[0].GlobalSaves = {78};
  brain.RebuildSaveDatabase();
  brain.RebuildSaveDatabase();
  EXPECT_EQ(t.Saves, (std::vector<int>{save}));
  EXPECT_TRUE(brain.Layers[0].GlobalSaves.empty());
  t.AddSave(save);
  EXPECT_EQ(t.Saves.size(), 1u);
}

// A product of two arguments from different triggers makes the save depend on both, so it is
// listed twice, once per trigger.
TEST_F(SaveDatabase, EveryTriggerConcernedGetsTheSave) {
  const int second = brain.AddNodeTrigger("Search", AIEvent::Search);
  brain.GetAction(action)->AddTrigger(second);
  const int searchPosition = brain.GetNodeTrigger(second)->Values[0];
  const int product = AddMultiply(
      {Value::Variable(ValueType::Vector3, position), Value::Variable(ValueType::Vector3, searchPosition)});
  const int save = AddSave(Value::Variable(ValueType::Vector3, product));
  brain.RebuildSaveDatabase();
  EXPECT_EQ(trigger().Saves, (std::vector<int>{save}));
  EXPECT_EQ(brain.GetNodeTrigger(second)->Saves, (std::vector<int>{save}));
}

TEST_F(SaveDatabase, ACycleOfExpressionsContributesNothingAndEnds) {
  const int a = AddMultiply({});
  const int b = AddMultiply({Value::Variable(ValueType::Float, a)});
  // The loop has to be closed afterwards, because b needs the identifier of a, which exists only
  // once a has been added.
  static_cast<TestMultiply*>(brain.GetExpression(a)->Attachment())->Values = {Value::Variable(ValueType::Float, b)};
  const int save = AddSave(Value::Variable(ValueType::Float, a));
  brain.RebuildSaveDatabase();
  // Going round the loop meets no trigger argument, so the save is global like any other without
  // one.
  EXPECT_EQ(brain.Layers[0].GlobalSaves, (std::vector<int>{save}));
}

// The argument lies under 20001 products, beyond the depth the walk follows. The save therefore
// counts as global although a trigger's argument is at the bottom; in exchange the recursion can't
// exhaust the stack.
TEST_F(SaveDatabase, AVeryDeepChainOfExpressionsIsCutNotOverflowed) {
  int inner = AddMultiply({Value::Variable(ValueType::Vector3, position)});
  for (int i = 0; i < 20000; ++i) inner = AddMultiply({Value::Variable(ValueType::Float, inner)});
  const int save = AddSave(Value::Variable(ValueType::Float, inner));
  brain.RebuildSaveDatabase();
  EXPECT_EQ(brain.Layers[0].GlobalSaves, (std::vector<int>{save}));
  const std::string text = brain.GetText(save);
  EXPECT_EQ(text.find("SaveValue(..."), 0u);
  EXPECT_EQ(brain.GetValueType(Value::Variable(ValueType::Unknown, save)), ValueType::Float);
}

// The walk must remember visited expressions, or it would never finish in practice. The argument
// is found under 61 products, so the depth limit has to lie above that.
TEST_F(SaveDatabase, SharedSubExpressionsAreWalkedOnce) {
  // Each level refers twice to the one below: 2^60 paths, 60 expressions.
  int below = AddMultiply({Value::Variable(ValueType::Vector3, position)});
  for (int i = 0; i < 60; ++i)
    below = AddMultiply({Value::Variable(ValueType::Float, below), Value::Variable(ValueType::Float, below)});
  const int save = AddSave(Value::Variable(ValueType::Float, below));
  brain.RebuildSaveDatabase();
  EXPECT_EQ(trigger().Saves, (std::vector<int>{save}));
  // Text has no such sharing, as each reference is written out, so it must be cut short with an
  // ellipsis.
  EXPECT_NE(brain.GetText(save).find("..."), std::string::npos);
}

TEST_F(SaveDatabase, ALaterLayerClearingATriggerLosesAnEarlierLayersSave) {
  AddSave(Value::Variable(ValueType::Vector3, position));
  brain.AddLayer("Second");
  // The same action now belongs to both layers. Layers are handled in order, each clearing the
  // triggers it reaches before adding its own saves. Layer 0 registers the save, then layer 1
  // clears the shared trigger and has no save to put back.
  brain.Layers[1].AddAction(action);
  brain.RebuildSaveDatabase();
  EXPECT_TRUE(trigger().Saves.empty());
}

// A save outside every layer is skipped entirely: it lands neither on the trigger whose argument
// it uses nor among the global saves.
TEST_F(SaveDatabase, OnlySavesInTheLayerAreConsidered) {
  auto save = std::make_unique<TestSave>();
  save->Value = Value::Variable(ValueType::Vector3, position);
  brain.AddExpression(-1, 0, std::move(save), {});
  brain.RebuildSaveDatabase();
  EXPECT_TRUE(trigger().Saves.empty());
  EXPECT_TRUE(brain.Layers[0].GlobalSaves.empty());
}

}  // namespace
}  // namespace Flintmarch::AI
