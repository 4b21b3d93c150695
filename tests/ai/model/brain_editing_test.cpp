/*
 * Exercises the operations that edit a Brain in memory and pins down which identifiers they give
 * out, which names they choose and what they change or leave behind. One counter, _id, numbers
 * nodes, triggers and variables alike, so many expected numbers depend on the order of the calls
 * before them. Nodes refer to one another by identifier, with 0 for no reference, and the removal
 * tests check which references are reset. Of the two fixtures, one edits an outcome descriptor
 * that lives outside the brain, and the other stores a single variable's identifier in many kinds
 * of field.
 */
#include <gtest/gtest.h>

#include "ai/model/brain.h"
#include "ai/model/test_attachments.h"

namespace Flintmarch::AI {
namespace {

using Testing::TestAimExtension;
using Testing::TestFindAction;
using Testing::TestMutableAction;
using Testing::TestMultiply;
using Testing::TestProbe;
using Testing::TestSave;
using Testing::TestWaitAction;

// Lists argument names in the order of Values. An identifier with no variable behind it gives
// "<missing>" instead of a null dereference, so a dangling argument shows up in the failure text.
std::vector<std::string> ArgumentNames(const Brain& brain, const NodeTrigger& t) {
  std::vector<std::string> names;
  for (int id : t.Values) names.push_back(brain.GetVariable(id) ? brain.GetVariable(id)->Name : "<missing>");
  return names;
}

// AddLayer returns the layer's index, 0, but also spends identifier 1 on the Init trigger of its
// Entry. The super action then takes 2 for its own Init, 3 for the node, and 4 and 5 for its
// outcome triggers. _id ends at 5: it holds the last identifier given out, not the next one.
TEST(EditingIdentifiers, LayerAndSuperActionConsumeIdentifiersInTheirOrder) {
  Brain brain;
  EXPECT_EQ(brain.AddLayer("Main"), 0);
  EXPECT_EQ(brain.Layers[0].Entry.Init, 1);
  EXPECT_EQ(brain.GetNodeTrigger(1)->Name, "Init");
  const int super = brain.AddSuperAction(0, 0, {10, 20});
  EXPECT_EQ(super, 3);
  const ActionNode& node = *brain.GetAction(super);
  EXPECT_EQ(node.Entry->Init, 2);
  EXPECT_EQ(node.SuccessTrigger, 4);
  EXPECT_EQ(node.FailureTrigger, 5);
  EXPECT_EQ(brain.GetNodeTrigger(4)->Name, "Done");
  EXPECT_EQ(brain.GetNodeTrigger(5)->Name, "Failure");
  EXPECT_EQ(node.Name, "Super Action");
  EXPECT_EQ(node.EditorPosition, Holdout::Vector2(10, 20));
  EXPECT_EQ(brain.Layers[0].Actions, (std::vector<int>{3}));
  EXPECT_EQ(brain._id, 5);
}

// The three arguments of GetHit become variables 1, 2 and 3 before the trigger itself gets 4.
// Outcome triggers work the other way round and take their own identifier ahead of their
// arguments.
TEST(EditingIdentifiers, EventTriggerArgumentsTakeIdentifiersBeforeTheTrigger) {
  Brain brain;
  const int hit = brain.AddNodeTrigger("Hit", AIEvent::GetHit);
  EXPECT_EQ(hit, 4);
  const NodeTrigger& t = *brain.GetNodeTrigger(hit);
  EXPECT_EQ(t.Type, NodeTriggerType::Event);
  EXPECT_EQ(t.Event, AIEvent::GetHit);
  EXPECT_EQ(t.Values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ArgumentNames(brain, t), (std::vector<std::string>{"Position", "Normal", "Attacker"}));
  EXPECT_EQ(brain.GetVariable(3)->Value.Type, ValueType::SceneObject);
  EXPECT_EQ(brain.GetVariable(1)->Class, VariableClass::Parameter);
  EXPECT_TRUE(brain.GetNodeTrigger(brain.AddNodeTrigger("Lost", AIEvent::NoTarget))->Values.empty());
}

// The reference custom is read again after two more triggers were added, so adding a node trigger
// must not move those already in the brain.
TEST(EditingIdentifiers, NodeTriggerFlavoursSetTypeAndCondition) {
  Brain brain;
  const NodeTrigger& custom = *brain.GetNodeTrigger(brain.AddNodeCustomTrigger("Go", 12));
  EXPECT_EQ(custom.Type, NodeTriggerType::Custom);
  EXPECT_EQ(custom.ID, 12);
  const NodeTrigger& expr = *brain.GetNodeTrigger(brain.AddNodeExpressionTrigger("If", true));
  EXPECT_EQ(expr.Type, NodeTriggerType::Expression);
  EXPECT_TRUE(expr.ExpressionValue);
  EXPECT_EQ(brain.GetNodeTrigger(brain.AddNodeTrigger("Typed", NodeTriggerType::Custom))->Type,
            NodeTriggerType::Custom);
  EXPECT_EQ(custom.LabelWidth, 100.0f);
  EXPECT_EQ(custom.PropertyWidth, 200.0f);
}

// A taken name gets the lowest free number. With "Move" and "Move (1)" present, another "Move"
// finds (1) used and becomes "Move (2)"; the one after that becomes "Move (3)".
TEST(UniqueNames, NewNamesGetTheFirstFreeNumberedSuffix) {
  Brain brain;
  EXPECT_EQ(brain.Layers.size(), 0u);
  brain.AddLayer("Move");
  brain.AddLayer("Move (1)");
  brain.AddLayer("Move");
  EXPECT_EQ(brain.Layers[2].Name, "Move (2)");
  brain.AddLayer("Move");
  EXPECT_EQ(brain.Layers[3].Name, "Move (3)");

  // Listed and Visible variables compete for the same names, so the second "Speed" is numbered. A
  // Parameter variable stays out of that contest and keeps the plain name.
  const int a = brain.AddVariable(ValueType::Float, "Speed", VariableClass::Listed);
  const int b = brain.AddVariable(ValueType::Float, "Speed", VariableClass::Visible);
  const int p = brain.AddVariable(ValueType::Float, "Speed", VariableClass::Parameter);
  EXPECT_EQ(brain.GetVariable(a)->Name, "Speed");
  EXPECT_EQ(brain.GetVariable(b)->Name, "Speed (1)");
  EXPECT_EQ(brain.GetVariable(p)->Name, "Speed");
  EXPECT_EQ(brain.GetVariable(brain.AddVariable(ValueType::Float, "Speed", VariableClass::Listed))->Name, "Speed (2)");

  const int t1 = brain.AddTrigger("Alarm");
  const int t2 = brain.AddTrigger("Alarm");
  EXPECT_EQ(brain.GetTrigger(t1)->Name, "Alarm");
  EXPECT_EQ(brain.GetTrigger(t2)->Name, "Alarm (1)");
}

// Moves that would leave the list do nothing, and neither do the indexes 7 and -1, which name no
// layer. A valid move swaps two neighbours: moving 2 up turns ABC into ACB, and moving 0 down then
// gives CAB.
TEST(LayerOrder, MovesSwapNeighboursAndIgnoreTheEnds) {
  Brain brain;
  brain.AddLayer("A");
  brain.AddLayer("B");
  brain.AddLayer("C");
  auto names = [&] {
    std::string s;
    for (const Layer& l : brain.Layers) s += l.Name;
    return s;
  };
  brain.MoveLayerUp(0);
  brain.MoveLayerDown(2);
  brain.MoveLayerUp(7);
  brain.MoveLayerDown(-1);
  EXPECT_EQ(names(), "ABC");
  brain.MoveLayerUp(2);
  EXPECT_EQ(names(), "ACB");
  brain.MoveLayerDown(0);
  EXPECT_EQ(names(), "CAB");
}

// With 1 spent on the layer's Init, the action gets 2, its success trigger 3, the two arguments 4
// and 5, and the failure trigger 6. The arguments are ordinary brain variables of class Parameter.
TEST(OutcomeTriggers, ActionWithOutcomeDescriptorsGetsTriggersAndArgumentVariables) {
  Brain brain;
  brain.AddLayer("Main");
  const int id = brain.AddAction(0, 0, std::make_unique<TestFindAction>(), {});
  EXPECT_EQ(id, 2);
  const ActionNode& node = *brain.GetAction(id);
  EXPECT_EQ(node.Name, "TestFindAction");
  // The success trigger first, then its two arguments, then the failure trigger.
  EXPECT_EQ(node.SuccessTrigger, 3);
  const NodeTrigger& found = *brain.GetNodeTrigger(node.SuccessTrigger);
  EXPECT_EQ(found.Name, "Found");
  EXPECT_EQ(found.Values, (std::vector<int>{4, 5}));
  EXPECT_EQ(ArgumentNames(brain, found), (std::vector<std::string>{"Closest", "Average Position"}));
  EXPECT_EQ(brain.GetVariable(4)->Value.Type, ValueType::SceneObject);
  EXPECT_EQ(brain.GetVariable(5)->Value.Type, ValueType::Vector3);
  EXPECT_EQ(brain.GetVariable(5)->Class, VariableClass::Parameter);
  EXPECT_EQ(node.FailureTrigger, 6);
  EXPECT_EQ(brain.GetNodeTrigger(6)->Name, "Not Found");
  EXPECT_TRUE(brain.GetNodeTrigger(6)->Values.empty());
}

TEST(OutcomeTriggers, ActionWithoutFailureDescriptorHasNoFailureTrigger) {
  Brain brain;
  brain.AddLayer("Main");
  const int id = brain.AddAction(0, 0, std::make_unique<TestWaitAction>(), {});
  EXPECT_EQ(brain.GetAction(id)->FailureTrigger, 0);
  EXPECT_EQ(brain.GetAction(id)->SuccessTrigger, 0);
  EXPECT_EQ(brain.NodeTriggers.Count(), 1u);  // the layer's Init only
}

// Lets each test change the outcome descriptor of an action that already exists and then call a
// Manage method. The descriptor belongs to the class, not to the action, so it is reset before
// AddAction builds triggers from it, and again afterwards so that no edit reaches a later test.
class MutableDescriptor : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMutableAction::ResetDescriptor();
    brain.AddLayer("Main");
    id = brain.AddAction(0, 0, std::make_unique<TestMutableAction>(), {});
  }
  void TearDown() override { TestMutableAction::ResetDescriptor(); }
  // Both accessors look their node up afresh, because a Manage call can replace or remove the
  // trigger. success() may be used only while SuccessTrigger names an existing trigger.
  ActionNode& node() { return *brain.GetAction(id); }
  NodeTrigger& success() { return *brain.GetNodeTrigger(node().SuccessTrigger); }
  Brain brain;
  int id = 0;
};

// Arguments are matched to the descriptor by position. When the list shrinks from two to one, the
// first keeps its variable and the surplus one is deleted from the brain as well as from Values.
TEST_F(MutableDescriptor, OneParameterFewerRemovesTheLastArgumentVariable) {
  const std::vector<int> before = success().Values;
  ASSERT_EQ(before.size(), 2u);
  TestMutableAction::Descriptor().SuccessParameters.pop_back();
  node().ManageSuccessTrigger(brain);
  EXPECT_EQ(success().Values, (std::vector<int>{before[0]}));
  EXPECT_EQ(brain.GetVariable(before[1]), nullptr);
}

// An empty parameter list differs from having no outcome: the trigger keeps its identifier and
// name, and just its argument variables go.
TEST_F(MutableDescriptor, NoParametersKeepsTheTriggerNameAndDropsEveryArgument) {
  const int trigger = node().SuccessTrigger;
  const std::vector<int> before = success().Values;
  TestMutableAction::Descriptor().SuccessParameters.clear();
  node().ManageSuccessTrigger(brain);
  EXPECT_EQ(node().SuccessTrigger, trigger);
  EXPECT_EQ(success().Name, "Done Moving");
  EXPECT_TRUE(success().Values.empty());
  for (int v : before) EXPECT_EQ(brain.GetVariable(v), nullptr);
}

// Existing argument variables are reused by position, so references to their identifiers stay
// connected although names and types change. The third parameter has no variable yet and takes the
// next identifier, which is why _id is read before the call.
TEST_F(MutableDescriptor, ChangedParametersAreRenamedRetypedAndExtendedInOrder) {
  const std::vector<int> before = success().Values;
  auto& d = TestMutableAction::Descriptor();
  d.Success = "Arrived";
  d.SuccessParameters = {{"Where", ValueType::Vector2}, {"Who", ValueType::SceneObject}, {"When", ValueType::Float}};
  const int next = brain._id + 1;
  node().ManageSuccessTrigger(brain);
  EXPECT_EQ(success().Name, "Arrived");
  EXPECT_EQ(success().Values, (std::vector<int>{before[0], before[1], next}));
  EXPECT_EQ(ArgumentNames(brain, success()), (std::vector<std::string>{"Where", "Who", "When"}));
  EXPECT_EQ(brain.GetVariable(before[0])->Value.Type, ValueType::Vector2);
}

// Taking the variable straight out of the map leaves its identifier in Values. Resynchronising
// neither recreates it nor closes the gap, so the second argument still lines up with the second
// parameter, "Object".
TEST_F(MutableDescriptor, AMissingArgumentVariableIsSkippedNotRecreated) {
  const std::vector<int> before = success().Values;
  brain.Variables.Remove(before[0]);
  node().ManageSuccessTrigger(brain);
  EXPECT_EQ(success().Values, before);
  EXPECT_EQ(brain.GetVariable(before[1])->Name, "Object");
}

TEST_F(MutableDescriptor, DroppedOrEmptyDescriptorRemovesTheTrigger) {
  const int failure = node().FailureTrigger;
  ASSERT_NE(brain.GetNodeTrigger(failure), nullptr);
  TestMutableAction::Descriptor().Failure = "";
  node().ManageFailureTrigger(brain);
  EXPECT_EQ(node().FailureTrigger, 0);
  EXPECT_EQ(brain.GetNodeTrigger(failure), nullptr);
  // Copied now, because once SuccessTrigger is 0, success() would dereference a null lookup.
  const std::vector<int> args = success().Values;
  const int successId = node().SuccessTrigger;
  TestMutableAction::Descriptor().Success.reset();
  node().ManageSuccessTrigger(brain);
  EXPECT_EQ(node().SuccessTrigger, 0);
  EXPECT_EQ(brain.GetNodeTrigger(successId), nullptr);
  for (int v : args) EXPECT_EQ(brain.GetVariable(v), nullptr);
}

// 999 names no trigger, so the action is treated as having none: a new trigger is made, with both
// arguments. It is numbered before they are, which makes its identifier _id + 1.
TEST_F(MutableDescriptor, AStaleTriggerIdentifierIsReplacedByANewTrigger) {
  node().SuccessTrigger = 999;
  const int next = brain._id + 1;
  node().ManageSuccessTrigger(brain);
  EXPECT_EQ(node().SuccessTrigger, next);
  EXPECT_EQ(success().Values.size(), 2u);
}

// A super action has fixed outcome names and no arguments, so resynchronising undoes both edits
// and deletes the added variable. The trigger itself survives, which keeps the reference done
// valid after the call.
TEST(OutcomeTriggers, SuperActionTriggersAreRenamedAndLoseTheirArguments) {
  Brain brain;
  brain.AddLayer("Main");
  const int id = brain.AddSuperAction(0, 0, {});
  ActionNode& node = *brain.GetAction(id);
  NodeTrigger& done = *brain.GetNodeTrigger(node.SuccessTrigger);
  done.Name = "Renamed";
  done.AddValue(brain, "Extra", ValueType::Float);
  const int extra = done.Values[0];
  node.ManageSuccessTrigger(brain);
  EXPECT_EQ(done.Name, "Done");
  EXPECT_TRUE(done.Values.empty());
  EXPECT_EQ(brain.GetVariable(extra), nullptr);
}

TEST(OutcomeTriggers, TimeOutTriggerIsAddedOnceAndRemoved) {
  Brain brain;
  brain.AddLayer("Main");
  ActionNode& node = *brain.GetAction(brain.AddAction(0, 0, std::make_unique<TestWaitAction>(), {}));
  node.AddTimeOutTrigger(brain);
  const int t = node.TimeOutTrigger;
  EXPECT_EQ(brain.GetNodeTrigger(t)->Name, "Time Out");
  node.AddTimeOutTrigger(brain);
  EXPECT_EQ(node.TimeOutTrigger, t);
  node.RemoveTimeOutTrigger(brain);
  EXPECT_EQ(node.TimeOutTrigger, 0);
  EXPECT_EQ(brain.GetNodeTrigger(t), nullptr);
}

// Stores one variable's identifier in plain and list parameters, in elements of nested arrays, and
// in an expression, an extension, a trigger's condition and a time limit, so that one removal can
// be checked against all of them.
class Scrubbing : public ::testing::Test {
 protected:
  void SetUp() override {
    brain.AddLayer("Main");
    variable = brain.AddVariable(ValueType::Vector3, "Spot", VariableClass::Listed);
    auto find = std::make_unique<TestFindAction>();
    find->Position = Value::Variable(ValueType::Vector3, variable);
    find->Position.Vector = {1, 2, 3};
    auto inner = std::make_shared<ValueList>(ValueList{Value::Variable(ValueType::Vector3, variable)});
    find->Radius = Value(inner, 1, ValueType::Unknown);
    find->Radius.ID = 0;
    find->Targets = {Value::Variable(ValueType::SceneObject, variable), Value(inner, 1, ValueType::Unknown)};
    action = brain.AddAction(0, 0, std::move(find), {});
    auto probe = std::make_unique<TestProbe>();
    probe->Tag.ID = variable;
    // Signal receives a variable's identifier here, although it can hold a trigger's as well.
    // Removal compares the number, not the kind of reference, so this field must be reset too.
    probe->Signal.ID = variable;
    probe->Event = AIEvent::GetHit;
    probe->A = Value::Variable(ValueType::Float, variable);
    expression = brain.AddExpression(0, 0, std::move(probe), {});
    auto aim = std::make_unique<TestAimExtension>();
    aim->Target = Value::Variable(ValueType::Vector3, variable);
    extension = brain.AddExtension(0, action, std::move(aim));
    brain.GetAction(action)->AddExtension(extension);
    trigger = brain.AddNodeExpressionTrigger("When", true);
    brain.GetNodeTrigger(trigger)->Expression = Value::Variable(ValueType::Boolean, variable);
    brain.GetAction(action)->TimeLimit = Value::Variable(ValueType::Float, variable);
  }
  TestFindAction& find() { return *static_cast<TestFindAction*>(brain.GetAction(action)->Action()); }
  TestProbe& probe() { return *static_cast<TestProbe*>(brain.GetExpression(expression)->Attachment()); }
  Brain brain;
  int variable = 0, action = 0, expression = 0, extension = 0, trigger = 0;
};

// A removed reference keeps its type and its own constant: the ID of Position drops to 0, while
// its Vector still reads (1, 2, 3).
TEST_F(Scrubbing, RemovingAVariableTurnsItsReferencesIntoConstants) {
  EXPECT_TRUE(brain.IsUsingVariable(variable));
  brain.RemoveVariable(variable);
  EXPECT_EQ(brain.GetVariable(variable), nullptr);
  EXPECT_EQ(find().Position.ID, 0);
  EXPECT_EQ(find().Position.Type, ValueType::Vector3);
  EXPECT_EQ(find().Position.Vector, Holdout::Vector3(1, 2, 3));
  // One level into the elements of a value's array, for plain and list parameters.
  EXPECT_EQ((*find().Radius.Array)[0].ID, 0);
  EXPECT_EQ(find().Targets[0].ID, 0);
  EXPECT_EQ(probe().Tag.ID, 0);
  EXPECT_EQ(probe().Signal.ID, 0);
  EXPECT_EQ(probe().Event, AIEvent::GetHit);
  EXPECT_EQ(probe().A.ID, 0);
  EXPECT_EQ(static_cast<TestAimExtension*>(brain.GetExtension(extension)->Attachment())->Target.ID, 0);
  EXPECT_EQ(brain.GetNodeTrigger(trigger)->Expression.ID, 0);
  // Left alone by design.
  EXPECT_EQ(brain.GetAction(action)->TimeLimit.ID, variable);
  // False although TimeLimit still holds the identifier: the usage query passes over the time
  // limit just as removal does.
  EXPECT_FALSE(brain.IsUsingVariable(variable));
}

// SetUp has attached the extension already, so this is a second attachment. Removal must empty the
// list whether or not that call added a duplicate.
TEST_F(Scrubbing, RemovingAnExtensionDetachesItFromItsAction) {
  brain.GetAction(action)->AddExtension(extension);
  brain.RemoveExtension(extension);
  EXPECT_TRUE(brain.GetAction(action)->Extensions.empty());
  EXPECT_EQ(brain.GetExtension(extension), nullptr);
}

// 0 stands for no reference, and built-in values use negative identifiers; Self has -1. If removal
// searched for such numbers, RemoveVariable(-1) would wipe the reference to Self, so identifiers
// below 1 are ignored.
TEST_F(Scrubbing, ScrubbingIdentifierZeroOrBelowChangesNothing) {
  brain.Layers[0].Entry.Triggers = {0};
  Value self = Value::Builtin(BuiltinValue::Self);
  probe().B = self;
  brain.RemoveVariable(-1);
  brain.RemoveNodeTrigger(0);
  brain.ClearValue(0);
  EXPECT_EQ(probe().B.ID, -1);
  EXPECT_EQ(brain.Layers[0].Entry.Triggers, (std::vector<int>{0}));
}

// Removing a node trigger clears it from the action's list even after two placements, deletes its
// argument variable and zeroes an outcome field that names it. Removing an action in turn zeroes
// the Target of a trigger that leads to it, as the link from a to b shows.
TEST(NodeTriggerRemoval, RemovesEveryPlacementAndOutcomeReference) {
  Brain brain;
  brain.AddLayer("Main");
  const int a = brain.AddAction(0, 0, std::make_unique<TestFindAction>(), {});
  const int b = brain.AddAction(0, 0, std::make_unique<TestWaitAction>(), {});
  const int t = brain.AddNodeTrigger("Twice", AIEvent::Investigate);
  const int arg = brain.GetNodeTrigger(t)->Values[0];
  ActionNode& node = *brain.GetAction(b);
  node.AddTrigger(t);
  node.AddTrigger(t);
  brain.GetNodeTrigger(brain.GetAction(a)->FailureTrigger)->Target = b;
  brain.RemoveNodeTrigger(t);
  EXPECT_TRUE(node.Triggers.empty());
  EXPECT_EQ(brain.GetVariable(arg), nullptr);

  const int success = brain.GetAction(a)->SuccessTrigger;
  brain.RemoveNodeTrigger(success);
  EXPECT_EQ(brain.GetAction(a)->SuccessTrigger, 0);
  brain.RemoveAction(b);
  EXPECT_EQ(brain.GetNodeTrigger(brain.GetAction(a)->FailureTrigger)->Target, 0);
}

// Argument names are not made unique, so both stay "x" and only the identifiers tell them apart.
// Indexes outside the list are ignored.
TEST(NodeTriggerArguments, AddRemoveAndClearValuesManageTheirVariables) {
  Brain brain;
  NodeTrigger& t = *brain.GetNodeTrigger(brain.AddNodeTrigger("Args"));
  t.AddValue(brain, "x", ValueType::Float);
  t.AddValue(brain, "x", ValueType::Float);
  const std::vector<int> values = t.Values;
  EXPECT_EQ(brain.GetVariable(values[1])->Name, "x");
  t.RemoveValueAt(brain, 5);
  t.RemoveValueAt(brain, -1);
  EXPECT_EQ(t.Values.size(), 2u);
  t.RemoveValueAt(brain, 0);
  EXPECT_EQ(t.Values, (std::vector<int>{values[1]}));
  EXPECT_EQ(brain.GetVariable(values[0]), nullptr);
  t.ClearValues(brain);
  EXPECT_TRUE(t.Values.empty());
  EXPECT_EQ(brain.Variables.Count(), 0u);
}

// Nests inner in outer, and a leaf action, an expression and a comment in inner. Removing outer
// follows the Parent links down and also takes the leaf's extension and the trigger in its
// Triggers list. An outcome trigger such as leafSuccess is held in a field instead of that list,
// and stays.
TEST(ActionRemoval, RemovesNestedActionsAndExpressionsAtEveryDepth) {
  Brain brain;
  brain.AddLayer("Main");
  const int outer = brain.AddSuperAction(0, 0, {});
  const int inner = brain.AddSuperAction(0, outer, {});
  const int leaf = brain.AddAction(0, inner, std::make_unique<TestFindAction>(), {});
  const int expr = brain.AddExpression(0, inner, std::make_unique<TestMultiply>(), {});
  const int comment = brain.AddComment(0, inner, {});
  const int keep = brain.AddAction(0, 0, std::make_unique<TestWaitAction>(), {});
  const int own = brain.AddNodeTrigger("Own");
  brain.GetAction(leaf)->AddTrigger(own);
  const int ext = brain.AddExtension(0, leaf, std::make_unique<TestAimExtension>());
  brain.GetAction(leaf)->AddExtension(ext);
  const int leafSuccess = brain.GetAction(leaf)->SuccessTrigger;

  brain.RemoveAction(outer);
  for (int id : {outer, inner, leaf}) EXPECT_EQ(brain.GetAction(id), nullptr) << id;
  EXPECT_EQ(brain.GetExpression(expr), nullptr);
  EXPECT_EQ(brain.GetNodeTrigger(own), nullptr);
  EXPECT_EQ(brain.GetExtension(ext), nullptr);
  EXPECT_EQ(brain.Layers[0].Actions, (std::vector<int>{keep}));
  EXPECT_TRUE(brain.Layers[0].Expressions.empty());
  // Left for garbage collection, or for good.
  EXPECT_NE(brain.GetNodeTrigger(leafSuccess), nullptr);
  EXPECT_NE(brain.GetComment(comment), nullptr);
  EXPECT_TRUE(brain.Layers[0].ContainsComment(comment));
  brain.RemoveAction(outer);
}

// With a inside b and b inside a, a search for children would go round forever unless it notices
// the nodes it has already taken.
TEST(ActionRemoval, AParentCycleStillEnds) {
  Brain brain;
  brain.AddLayer("Main");
  const int a = brain.AddSuperAction(0, 0, {});
  const int b = brain.AddSuperAction(0, a, {});
  brain.GetAction(a)->Parent = b;
  brain.RemoveAction(a);
  EXPECT_EQ(brain.Actions.Count(), 0u);
}

// Builds a chain of 3001 actions, so removal can't depend on a small nesting depth. Below outer
// the parents are ordinary actions, which means Parent links are followed whatever kind of action
// they name.
TEST(ActionRemoval, RemovesADeepChainOfNestedActions) {
  Brain brain;
  brain.AddLayer("Main");
  const int outer = brain.AddSuperAction(0, 0, {});
  int parent = outer;
  for (int i = 0; i < 3000; ++i) {
    const int next = brain.AddAction(0, parent, std::make_unique<TestWaitAction>(), {});
    parent = next;
  }
  brain.RemoveAction(outer);
  EXPECT_EQ(brain.Actions.Count(), 0u);
  EXPECT_TRUE(brain.Layers[0].Actions.empty());
}

// RemoveLayer reaches less far than RemoveAction: it deletes the layer's actions from the map,
// while the expression and the action's success trigger remain in the brain. An index past the end
// is ignored.
TEST(LayerRemoval, RemovesOnlyTheActionMapEntries) {
  Brain brain;
  brain.AddLayer("Keep");
  brain.AddLayer("Drop");
  const int a = brain.AddAction(1, 0, std::make_unique<TestFindAction>(), {});
  const int e = brain.AddExpression(1, 0, std::make_unique<TestMultiply>(), {});
  const int success = brain.GetAction(a)->SuccessTrigger;
  brain.RemoveLayer(1);
  EXPECT_EQ(brain.Layers.size(), 1u);
  EXPECT_EQ(brain.Layers[0].Name, "Keep");
  EXPECT_EQ(brain.GetAction(a), nullptr);
  EXPECT_NE(brain.GetExpression(e), nullptr);
  EXPECT_NE(brain.GetNodeTrigger(success), nullptr);
  brain.RemoveLayer(5);
  EXPECT_EQ(brain.Layers.size(), 1u);
}

// Creating and attaching are two steps: the brain's AddExtension records the parent, but the
// action's list stays empty until the action's own AddExtension is called. A comment enters its
// layer's list at once.
TEST(ExtensionsAndComments, AddExtensionCreatesTheNodeWithoutAttachingIt) {
  Brain brain;
  brain.AddLayer("Main");
  const int a = brain.AddAction(0, 0, std::make_unique<TestWaitAction>(), {});
  const int x = brain.AddExtension(0, a, std::make_unique<TestAimExtension>());
  EXPECT_EQ(brain.GetExtension(x)->Parent, a);
  EXPECT_EQ(brain.GetExtension(x)->EditorWidth, 100.0f);
  EXPECT_TRUE(brain.GetAction(a)->Extensions.empty());
  const int c = brain.AddComment(0, a, {3, 4});
  EXPECT_EQ(brain.GetComment(c)->Parent, a);
  EXPECT_EQ(brain.Layers[0].Comments, (std::vector<int>{c}));
  brain.RemoveComment(c);
  EXPECT_TRUE(brain.Layers[0].Comments.empty());
  // An invalid layer index only skips the layer step.
  const int loose = brain.AddComment(9, 0, {});
  EXPECT_NE(brain.GetComment(loose), nullptr);
}

// A custom Trigger holds its values directly, with names, whereas a NodeTrigger holds identifiers
// of variables. With two values, index 2 is just past the end and changes nothing, like -1.
TEST(CustomTriggers, ValuesAreAddedAndRemovedWithinBounds) {
  Brain brain;
  Trigger& t = *brain.GetTrigger(brain.AddTrigger("Alarm"));
  t.AddValue("Where", ValueType::Vector3);
  t.AddValue("Who", ValueType::SceneObject);
  t.RemoveValueAt(2);
  t.RemoveValueAt(-1);
  EXPECT_EQ(t.Values.size(), 2u);
  t.RemoveValueAt(0);
  ASSERT_EQ(t.Values.size(), 1u);
  EXPECT_EQ(t.Values[0].Name, "Who");
  const int id = brain.AddNodeCustomTrigger("On alarm", brain.AddTrigger("Other"));
  EXPECT_TRUE(brain.IsUsingTrigger(brain.GetNodeTrigger(id)->ID));
  brain.RemoveTrigger(brain.GetNodeTrigger(id)->ID);
  // The custom node trigger keeps waiting for the identifier, which now names nothing.
  EXPECT_NE(brain.GetNodeTrigger(id)->ID, 0);
}

}  // namespace
}  // namespace Flintmarch::AI
