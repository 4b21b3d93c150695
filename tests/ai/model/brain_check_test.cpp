/*
 * Checks Validate, which goes through a brain and returns problems sorted into kinds, and
 * PrintBrainTree, which writes a brain out as indented text. The Validate tests start from a sound
 * brain, break it through its public lists and fields, and compare the messages of one kind,
 * including their order. Actions, triggers, variables, expressions, extensions and comments draw
 * their identifiers from one running counter. The numbers written into the expected texts
 * therefore depend on the exact order of the Add calls, and inserting or moving such a call shifts
 * the ones after it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"
#include "ai/model/test_attachments.h"

namespace Flintmarch::AI {
namespace {

using Testing::TestAimExtension;
using Testing::TestFindAction;
using Testing::TestMultiply;
using Testing::TestProbe;
using Testing::TestSave;
using Testing::TestWaitAction;

// Keeps Validate's own order, and drops other kinds so that a side effect of the same edit does
// not disturb the comparison.
std::vector<std::string> Texts(const std::vector<BrainProblem>& problems, BrainProblem::Kind kind) {
  std::vector<std::string> out;
  for (const BrainProblem& p : problems)
    if (p.kind == kind) out.push_back(p.text);
  return out;
}

// A small brain with nothing wrong: the entry leads to an action whose
// parameters fit their descriptors.
class CheckedBrain : public ::testing::Test {
 protected:
  // Identifiers after this: 1 is the layer entry's Init trigger, 2 the action, 3 its Found
  // trigger, 4 and 5 the two variables Found passes on, and 6 the Not Found trigger. The first
  // node a test adds without creating others on the way is therefore 7.
  void SetUp() override {
    brain.AddLayer("Main");
    action = brain.AddAction(0, 0, std::make_unique<TestFindAction>(), {});
    brain.GetNodeTrigger(brain.Layers[0].Entry.Init)->Target = action;
  }
  std::vector<BrainProblem> Problems() { return Validate(brain); }
  // The cast holds because SetUp created this action as a TestFindAction. The reference points
  // into the brain, so a change made through it is seen by the next Validate.
  TestFindAction& find() { return *static_cast<TestFindAction*>(brain.GetAction(action)->Action()); }
  Brain brain;
  int action = 0;
};

TEST_F(CheckedBrain, ACleanBrainHasNoProblems) { EXPECT_TRUE(Problems().empty()); }

// The identifiers 77 to 82 lie far above the running counter, so nothing in the brain carries
// them. Each is planted in a different kind of list or reference, and each message must name the
// owner as well as the missing identifier.
TEST_F(CheckedBrain, StaleIdentifiersAreNamedWithTheirOwner) {
  brain.Layers[0].Actions.push_back(77);
  brain.GetAction(action)->Triggers.push_back(78);
  brain.GetAction(action)->Extensions.push_back(79);
  find().Radius = Value::Variable(ValueType::Float, 80);
  brain.GetNodeTrigger(brain.GetAction(action)->SuccessTrigger)->Values.push_back(81);
  // Naming a custom trigger that does not exist is accepted when the node trigger is created; only
  // Validate reports it.
  const int custom = brain.AddNodeCustomTrigger("Wait", 82);
  brain.Layers[0].Any.AddTrigger(custom);
  brain.GetNodeTrigger(custom)->Target = action;
  const auto stale = Texts(Problems(), BrainProblem::Kind::StaleIdentifier);
  const std::vector<std::string> expected = {
      "layer 0 \"Main\" lists action 77, which does not exist",
      "action 2 \"TestFindAction\" lists trigger 78, which does not exist",
      "action 2 \"TestFindAction\" lists extension 79, which does not exist",
      "action 2 \"TestFindAction\" parameter \"Radius\" refers to 80, which is no variable or expression",
      "trigger 3 \"Found\" lists argument variable 81, which does not exist",
      "trigger 7 \"Wait\" waits for custom trigger 82, which does not exist",
  };
  EXPECT_EQ(stale, expected);
}

// A trigger made by AddNodeTrigger belongs to nothing until AddTrigger places it on a layer or an
// action. The three here, 7 to 9, show the three ways to lead nowhere: no target at all, an exit
// outside a super action, and an action that does not exist.
TEST_F(CheckedBrain, PlacedTriggersThatLeadNowhereAreReported) {
  const int any = brain.AddNodeTrigger("Stuck");
  brain.Layers[0].Any.AddTrigger(any);
  const int exit = brain.AddNodeTrigger("Out");
  brain.GetNodeTrigger(exit)->Target = ExitID;
  brain.GetAction(action)->AddTrigger(exit);
  const int gone = brain.AddNodeTrigger("Gone");
  brain.GetNodeTrigger(gone)->Target = 404;
  brain.GetAction(action)->AddTrigger(gone);
  // An outcome trigger without target keeps the action running: no problem.
  EXPECT_EQ(brain.GetNodeTrigger(brain.GetAction(action)->FailureTrigger)->Target, 0);
  const auto nowhere = Texts(Problems(), BrainProblem::Kind::LeadsNowhere);
  const std::vector<std::string> expected = {
      "trigger 7 \"Stuck\" on layer 0 \"Main\" any leads nowhere (nowhere)",
      "trigger 8 \"Out\" on action 2 \"TestFindAction\" leads to the exit of no super action",
      "trigger 9 \"Gone\" on action 2 \"TestFindAction\" leads to action 404, which does not exist",
  };
  EXPECT_EQ(nowhere, expected);
}

TEST_F(CheckedBrain, ExitInsideASuperActionIsFine) {
  const int super = brain.AddSuperAction(0, 0, {});
  // ExitID has a meaning here because the trigger sits inside the super action, whose exit it
  // takes. The same target on a top-level action is reported in the test above.
  brain.GetNodeTrigger(brain.GetAction(super)->Entry->Init)->Target = ExitID;
  EXPECT_TRUE(Texts(Problems(), BrainProblem::Kind::LeadsNowhere).empty());
}

TEST_F(CheckedBrain, UnplacedActionsAndExpressionsAreReported) {
  // A layer of -1 creates the node without placing it in a layer. The expression gets 8 straight
  // after action 7, so TestWaitAction brings no triggers or variables that would use up
  // identifiers.
  brain.AddAction(-1, 0, std::make_unique<TestWaitAction>(), {});
  brain.AddExpression(-1, 0, std::make_unique<TestMultiply>(), {});
  const auto unplaced = Texts(Problems(), BrainProblem::Kind::Unplaced);
  const std::vector<std::string> expected = {"action 7 \"TestWaitAction\" is placed in no layer",
                                             "expression 8 \"Multiply()\" is placed in no layer"};
  EXPECT_EQ(unplaced, expected);
}

// Expressions 7 and 8 refer to each other, and 8 also refers to 9, which holds only constants. The
// ring could be entered from 7 or from 8 but must be reported once, and 9 is not part of it.
TEST_F(CheckedBrain, ExpressionRingsAreReportedOnce) {
  const int a = brain.AddExpression(0, 0, std::make_unique<TestMultiply>(), {});
  const int b = brain.AddExpression(0, 0, std::make_unique<TestMultiply>(), {});
  const int c = brain.AddExpression(0, 0, std::make_unique<TestMultiply>(), {});
  // The return type is spelled out because a plain lambda would return a copy of the list, and the
  // assignments below would be lost.
  auto values = [&](int id) -> ValueList& { return static_cast<TestMultiply*>(brain.GetExpression(id)->Attachment())->Values; };
  values(a) = {Value::Variable(ValueType::Float, b), Value(1.0f)};
  values(b) = {Value::Variable(ValueType::Float, a), Value::Variable(ValueType::Float, c)};
  values(c) = {Value(2.0f), Value(3.0f)};
  const auto rings = Texts(Problems(), BrainProblem::Kind::ExpressionCycle);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0], "expressions 7 -> 8 -> 7 refer to one another in a ring");
  // Captions and types cut the ring instead of recursing forever.
  EXPECT_EQ(brain.GetText(a), "... * 2 * 3 * 1");
  // The reference is passed with type Unknown, so the answer has to come from the expression's own
  // values despite the ring.
  EXPECT_EQ(brain.GetValueType(Value::Variable(ValueType::Unknown, a)), ValueType::Float);
}

TEST_F(CheckedBrain, ParameterValuesThatTheirDescriptorsRejectAreReported) {
  // Only what is in place when Problems runs counts. Position ends up as a Vector3 variable, which
  // fits its descriptor, so it has no line among the expected messages.
  find().Radius = Value("far");
  find().Position = Value(Holdout::Vector2(1, 2));
  find().Targets = {Value(true)};
  const int v = brain.AddVariable(ValueType::Vector3, "Where", VariableClass::Listed);
  find().Position = Value::Variable(ValueType::Vector3, v);
  auto save = std::make_unique<TestSave>();
  // This parameter takes only a reference, so a constant is rejected whatever its type.
  save->Value = Value(1.0f);
  const int s = brain.AddExpression(0, 0, std::move(save), {});
  auto multiply = std::make_unique<TestMultiply>();
  // One text value breaks two rules at once, the minimum of two values and the accepted types, and
  // both are reported.
  multiply->Values = {Value("x")};
  const int m = brain.AddExpression(0, 0, std::move(multiply), {});
  const auto mismatches = Texts(Problems(), BrainProblem::Kind::ParameterMismatch);
  const std::vector<std::string> expected = {
      "action 2 \"TestFindAction\" parameter \"Radius\" is Text; expected Float",
      "action 2 \"TestFindAction\" parameter \"Targets\"[0] is Boolean; expected SceneObject (or an array of them)",
      "expression " + std::to_string(s) + " \"SaveValue(1)\" parameter \"Value\" must be a reference, not a constant",
      "expression " + std::to_string(m) + " \"x\" parameter \"Values\" has 1 values; at least 2 are needed",
      "expression " + std::to_string(m) + " \"x\" parameter \"Values\"[0] is Text; only Float, Vector2 and Vector3 are accepted",
  };
  EXPECT_EQ(mismatches, expected);
}

// The list is empty, so the fit can only be decided by the element type the value declares,
// SceneObject.
TEST_F(CheckedBrain, AnArrayOfAnAcceptedElementTypeFits) {
  find().Targets = {Value(std::make_shared<ValueList>(), 0, ValueType::SceneObject)};
  EXPECT_TRUE(Texts(Problems(), BrainProblem::Kind::ParameterMismatch).empty());
}

TEST_F(CheckedBrain, NodesOfClassesThisProgramLacksAreReported) {
  const std::string text = SaveBrain(brain);
  std::string changed = text;
  // 28 is the length of the class name being replaced and must change along with it. Should the
  // name not occur in the saved text, find returns npos and replace throws.
  changed.replace(changed.find("Flintmarch.AI.TestFindAction"), 28, "Flintmarch.AI.Teleport");
  std::string error;
  // An unknown class does not make loading fail; the brain loads and keeps the class name, so
  // Validate can report it. The action is still called "TestFindAction" in the message because
  // only its class was changed.
  const auto loaded = LoadBrain(changed, "changed", error);
  ASSERT_TRUE(loaded) << error;
  const auto unknown = Texts(Validate(*loaded), BrainProblem::Kind::UnknownAttachment);
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0], "action 2 \"TestFindAction\" has class \"Flintmarch.AI.Teleport\", which this program does not have");
}

// Plants numbers that match no enumerator in a variable's type, class and value, in a trigger's
// event and type, and in a list's element type.
TEST_F(CheckedBrain, EnumerationValuesThatNameNothingAreReported) {
  const int typed = brain.AddVariable(ValueType::Float, "Odd", VariableClass::Listed);
  brain.GetVariable(typed)->Value.Type = static_cast<ValueType>(99999);
  const int classed = brain.AddVariable(ValueType::Float, "Lost", VariableClass::Listed);
  brain.GetVariable(classed)->Class = static_cast<VariableClass>(7);
  const int team = brain.AddVariable(ValueType::Team, "Side", VariableClass::Listed);
  brain.GetVariable(team)->Value.SetInt(9);
  // The counterpart to the team above: a stored number that does name a weapon must produce no
  // message.
  const int fine = brain.AddVariable(ValueType::Weapon, "Gun", VariableClass::Listed);
  brain.GetVariable(fine)->Value.SetInt(static_cast<int>(WeaponType::Sniper));
  Value list(std::make_shared<ValueList>(), 0, static_cast<ValueType>(-4));
  find().Targets = {list};
  // Neither this trigger nor the next is placed on a layer or an action, yet both are expected
  // below, so the check covers unplaced triggers as well.
  const int event = brain.AddNodeTrigger("Hit", AIEvent::GetHit);
  brain.GetNodeTrigger(event)->Event = static_cast<AIEvent>(500);
  const int custom = brain.AddNodeTrigger("Wait");
  brain.GetNodeTrigger(custom)->Type = static_cast<NodeTriggerType>(42);
  const auto unknown = Texts(Problems(), BrainProblem::Kind::UnknownEnumValue);
  // The messages are grouped by what owns the value, not by the order of the edits: the list was
  // changed before the triggers but is reported after them.
  const std::vector<std::string> expected = {
      "variable " + std::to_string(typed) + " \"Odd\" has type 99999, which names nothing",
      "variable " + std::to_string(classed) + " \"Lost\" has class 7, which names nothing",
      "variable " + std::to_string(team) + " \"Side\" has team 9, which names nothing",
      "trigger " + std::to_string(event) + " \"Hit\" has event 500, which names nothing",
      "trigger " + std::to_string(custom) + " \"Wait\" has trigger type 42, which names nothing",
      "action 2 \"TestFindAction\" parameter \"Targets\"[0] has element type -4, which names nothing",
  };
  EXPECT_EQ(unknown, expected);
}

// Layers take no identifier; the 2 actions, 1 expression, 1 extension, 1 comment, 6 variables and
// 7 triggers account for all 18. A super action's entry trigger is numbered before the action
// itself, so the entry is 2 and the action 3.
TEST(BrainTree, PrintsLayersNodesAndTriggersWithTheirCaptions) {
  Brain brain;
  brain.AddLayer("Main");
  const int super = brain.AddSuperAction(0, 0, {});
  auto find = std::make_unique<TestFindAction>();
  find->Radius = Value(12.0f);
  const int inner = brain.AddAction(0, super, std::move(find), {});
  // Targets are set once both actions exist, since a target is the identifier that AddAction or
  // AddSuperAction returns.
  brain.GetNodeTrigger(brain.GetAction(super)->Entry->Init)->Target = inner;
  brain.GetNodeTrigger(brain.Layers[0].Entry.Init)->Target = super;
  // A trigger for GetHit creates variables for its arguments first, Position, Normal and Attacker
  // as 11 to 13, and then takes 14 itself.
  const int hit = brain.AddNodeTrigger("Hit", AIEvent::GetHit);
  brain.GetNodeTrigger(hit)->Target = super;
  brain.Layers[0].Any.AddTrigger(hit);
  const int aim = brain.AddExtension(0, inner, std::make_unique<TestAimExtension>());
  // Creating the extension gives it an identifier; this call puts it in the action's list, and it
  // is printed beneath that action.
  brain.GetAction(inner)->AddExtension(aim);
  auto multiply = std::make_unique<TestMultiply>();
  // The first argument of the hit trigger is Position, which is why the caption reads "Position *
  // 2". The expression's parent is the super action, so it is printed one level further in.
  multiply->Values = {Value::Variable(ValueType::Vector3, brain.GetNodeTrigger(hit)->Values[0]), Value(2.0f)};
  brain.AddExpression(0, super, std::move(multiply), {});
  brain.GetComment(brain.AddComment(0, 0, {}))->Text = "note";
  brain.AddVariable(ValueType::Float, "Patience", VariableClass::Listed);

  std::ostringstream out;
  PrintBrainTree(brain, out);
  // The text is compared whole, so spacing and line order count too. Variables come last in order
  // of identifier, and those made for trigger arguments are marked Parameter, while the one added
  // by hand is marked Listed.
  const std::string expected =
      "brain: 1 layers, 2 actions, 1 expressions, 1 extensions, 1 comments, 6 variables, 0 custom triggers, "
      "7 node triggers (last identifier 18)\n"
      "layer 0 \"Main\"\n"
      "  entry\n"
      "    trigger 1 \"Init\" (Basic) -> action 3 \"Super Action\" (init)\n"
      "  any\n"
      "    trigger 14 \"Hit\" (Event GetHit: Position, Normal, Attacker) -> action 3 \"Super Action\"\n"
      "  action 3 \"Super Action\"\n"
      "    on success: trigger 4 \"Done\" (Basic) -> nowhere\n"
      "    on failure: trigger 5 \"Failure\" (Basic) -> nowhere\n"
      "    entry\n"
      "      trigger 2 \"Init\" (Basic) -> action 6 \"TestFindAction\" (init)\n"
      "    action 6 \"TestFindAction\" [TestFindAction] (Position: [0, 0, 0], Radius: 12, Targets: [])\n"
      "      on success: trigger 7 \"Found\" (Basic: Closest, Average Position) -> nowhere\n"
      "      on failure: trigger 10 \"Not Found\" (Basic) -> nowhere\n"
      "      extension 15 [TestAimExtension] (Target: TargetPosition)\n"
      "    expression 16 \"Position * 2\" [TestMultiply] (Values: [Position, 2])\n"
      "  comment 17 \"note\"\n"
      "variables\n"
      "  variable 8 \"Closest\" SceneObject Parameter = Object\n"
      "  variable 9 \"Average Position\" Vector3 Parameter = [0, 0, 0]\n"
      "  variable 11 \"Position\" Vector3 Parameter = [0, 0, 0]\n"
      "  variable 12 \"Normal\" Vector3 Parameter = [0, 0, 0]\n"
      "  variable 13 \"Attacker\" SceneObject Parameter = Object\n"
      "  variable 18 \"Patience\" Float Listed = 0\n";
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
}  // namespace Flintmarch::AI
