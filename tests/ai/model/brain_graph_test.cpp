/*
 * Pins down the rules of a brain's data model: how identifiers are handed out, how nested actions
 * find their root and pseudo nodes, how arguments and value slots are numbered, and how attachment
 * classes are found by name. The brain tests build a graph through the Add calls, keep the int
 * identifiers these return, and pass them back to the queries. A lookup that finds nothing is
 * expected to give a neutral result such as 0, null, an Unknown type or the text None.
 */
#include <gtest/gtest.h>

#include "ai/model/brain.h"
#include "ai/model/test_attachments.h"

namespace Flintmarch::AI {
namespace {

using Testing::TestFindAction;
using Testing::TestMultiply;
using Testing::TestProbe;
using Testing::TestWaitAction;

// Removing 3 and 2 leaves gaps: the next identifier is 4, so a stale reference to a removed item
// can't come to mean a newer one.
TEST(BrainIdentifiers, OneCounterServesEveryKindAndIsNeverLowered) {
  Brain brain;
  EXPECT_EQ(brain.AddVariable(ValueType::Float, "a", VariableClass::Listed), 1);
  EXPECT_EQ(brain.AddNodeTrigger("t"), 2);
  EXPECT_EQ(brain.AddComment(-1, 0, {}), 3);
  brain.RemoveComment(3);
  brain.RemoveNodeTrigger(2);
  EXPECT_EQ(brain.AddTrigger("custom"), 4);
  EXPECT_EQ(brain.AddExpression(-1, 0, std::make_unique<TestMultiply>(), {}), 5);
  // The counter holds the last identifier given out, not the next one.
  EXPECT_EQ(brain._id, 5);
}

TEST(BrainDefaults, EverySwitchIsOnAndTheNumbersHaveTheirDefaults) {
  const Brain b;
  EXPECT_TRUE(b.TriggerInvestigation && b.HandleReceivedHits && b.SearchIfFindDeathWithNoTarget &&
              b.HearSoundSearchIfNoEnemies && b.ContinueOnResurrection && b.StopOnDeath);
  EXPECT_EQ(b.CoverInvestigationTimer, 8.0f);
  EXPECT_EQ(b.UncoveredInvestigationTimer, 1.0f);
  EXPECT_EQ(b.CoverCheckRange, 2.0f);
  EXPECT_EQ(b.SetCloseTargetThreshold, 8.0f);
  EXPECT_EQ(b.TargetTooCloseThreshold, 4.0f);
  EXPECT_EQ(b.CommunicationDistance, 20.0f);
  EXPECT_EQ(b.CommunicateDelay, 1.0f);
  EXPECT_EQ(b._id, 0);
  // The pseudo node identifiers are negative, so they can't collide with counter values, which
  // start at 1.
  EXPECT_EQ(EntryID, -1);
  EXPECT_EQ(AnyID, -2);
  EXPECT_EQ(ExitID, -3);
  EXPECT_EQ(FailID, -4);
}

// A three-level tree in layer 0: outer contains inner, inner contains leaf, and top sits beside
// outer. The second argument of the Add calls is the parent, with 0 meaning directly in the layer.
class NestedActions : public ::testing::Test {
 protected:
  void SetUp() override {
    brain.AddLayer("Main");
    outer = brain.AddSuperAction(0, 0, {});
    inner = brain.AddSuperAction(0, outer, {});
    leaf = brain.AddAction(0, inner, std::make_unique<TestWaitAction>(), {});
    top = brain.AddAction(0, 0, std::make_unique<TestWaitAction>(), {});
  }
  Brain brain;
  int outer = 0, inner = 0, leaf = 0, top = 0;
};

// The climb follows Parent until it reaches 0, so leaf goes through inner to outer. A node without
// a parent is its own root.
TEST_F(NestedActions, RootActionIsTheOutermostContainer) {
  EXPECT_EQ(brain.GetRootActionId(top), top);
  EXPECT_EQ(brain.GetRootActionId(leaf), outer);
  EXPECT_EQ(brain.GetRootActionId(outer), outer);
  EXPECT_EQ(brain.GetRootActionId(0), 0);
}

// Climbs from the first identifier to the ancestor, or the node itself, whose parent is the
// second. From leaf till outer the answer is inner, since inner is the node directly inside outer.
// The result is 0 when the container isn't on the path, when both arguments are the same node, or
// when the start is unknown.
TEST_F(NestedActions, RootActionTillFindsTheNodeDirectlyInsideAContainer) {
  EXPECT_EQ(brain.GetRootActionIdTill(inner, inner), 0);
  EXPECT_EQ(brain.GetRootActionIdTill(inner, outer), inner);
  EXPECT_EQ(brain.GetRootActionIdTill(leaf, outer), inner);
  EXPECT_EQ(brain.GetRootActionIdTill(leaf, 0), outer);
  EXPECT_EQ(brain.GetRootActionIdTill(leaf, top), 0);
  EXPECT_EQ(brain.GetRootActionIdTill(12345, 0), 0);
}

TEST_F(NestedActions, RootQueriesEndOnAParentCycle) {
  // The parents now run leaf, inner, outer and back to leaf, so no climb reaches 0. The queries
  // must bound their walk or this test would hang. Which node counts as the root is left open;
  // only a nonzero answer is required.
  brain.GetAction(outer)->Parent = leaf;
  EXPECT_NE(brain.GetRootActionId(leaf), 0);
  EXPECT_EQ(brain.GetRootActionIdTill(leaf, 999), 0);
}

TEST_F(NestedActions, PseudoNodesComeFromTheSuperActionOrTheLayer) {
  EXPECT_EQ(brain.GetEntry(0, 0), &brain.Layers[0].Entry);
  EXPECT_EQ(brain.GetAny(0, 0), &brain.Layers[0].Any);
  EXPECT_EQ(brain.GetEntry(0, inner), brain.GetAction(inner)->Entry.get());
  EXPECT_EQ(brain.GetAny(0, inner), brain.GetAction(inner)->Any.get());
  // A plain action has no pseudo nodes of its own, so the query falls back to those of the layer.
  EXPECT_EQ(brain.GetEntry(0, top), &brain.Layers[0].Entry);
  // Exit and Fail have no such fallback: outside a super action the answer is null.
  EXPECT_EQ(brain.GetExit(0), nullptr);
  EXPECT_EQ(brain.GetFail(top), nullptr);
  EXPECT_EQ(brain.GetExit(inner), brain.GetAction(inner)->Exit.get());
  EXPECT_EQ(brain.GetEntry(3, 0), nullptr);
  EXPECT_EQ(brain.GetLayer(1), nullptr);
  EXPECT_EQ(brain.GetLayer(-1), nullptr);
}

// Arguments are numbered from 0 for each event. GetHit has three, so index 3 is the first one past
// the end, and it fails in the same way as -1 or an event value without arguments.
TEST(EventArguments, GetInfoFollowsTheEventTable) {
  struct Case {
    AIEvent e;
    int index;
    bool found;
    const char* name;
    ValueType type;
  };
  const Case cases[] = {
      {AIEvent::GetHit, 0, true, "Position", ValueType::Vector3},
      {AIEvent::GetHit, 1, true, "Normal", ValueType::Vector3},
      {AIEvent::GetHit, 2, true, "Attacker", ValueType::SceneObject},
      {AIEvent::GetHit, 3, false, "", ValueType::Unknown},
      {AIEvent::SelfDead, 0, false, "", ValueType::Unknown},
      {AIEvent::SelfSpawned, 0, true, "Object", ValueType::SceneObject},
      {AIEvent::HearFriendTarget, 2, true, "Is Visible", ValueType::Boolean},
      {AIEvent::HearFriendTarget, 3, true, "Sender", ValueType::SceneObject},
      {AIEvent::HearFriendTarget, 4, false, "", ValueType::Unknown},
      {AIEvent::Trigger, 0, false, "", ValueType::Unknown},
      {AIEvent::Search, 0, true, "Position", ValueType::Vector3},
      {AIEvent::HearEnemySound, 1, true, "Object", ValueType::SceneObject},
      {static_cast<AIEvent>(77), 0, false, "", ValueType::Unknown},
      {AIEvent::GetHit, -1, false, "", ValueType::Unknown},
  };
  for (const Case& c : cases) {
    // No case expects these starting values, so a failed lookup that left its outputs untouched
    // would be caught.
    std::string name = "stale";
    ValueType type = ValueType::Text;
    EXPECT_EQ(Brain::GetInfo(c.e, c.index, name, type), c.found) << EnumText(c.e) << " " << c.index;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(type, c.type);
  }
}

// The list may hold duplicates: 4, 7, 4 becomes 7, 4 after one removal, so 4 is still contained.
// Removing an absent identifier changes nothing.
TEST(LayerLists, RemoveTakesOnlyTheFirstOccurrence) {
  Layer layer;
  layer.AddAction(4);
  layer.AddAction(7);
  layer.AddAction(4);
  layer.RemoveAction(4);
  EXPECT_EQ(layer.Actions, (std::vector<int>{7, 4}));
  layer.RemoveAction(99);
  EXPECT_EQ(layer.Actions, (std::vector<int>{7, 4}));
  EXPECT_TRUE(layer.ContainsAction(4));
  layer.AddExpression(3, true);
  EXPECT_TRUE(layer.ContainsExpression(3));
  EXPECT_FALSE(layer.ContainsComment(3));
}

// Slots number single values and array elements in one run. Here 0 is Position, 1 is Radius, and 2
// and 3 are the targets, so the numbering shifts when an array changes size.
TEST(NodeValueSlots, SlotsRunAcrossValueAndValueArrayParameters) {
  auto action = std::make_unique<TestFindAction>();
  action->Position = Value(Holdout::Vector3(1, 2, 3), ValueType::Vector3);
  action->Radius = Value(9.0f);
  action->Targets = {Value("a"), Value("b")};
  ActionNode node(std::move(action));
  // Position, Radius, then the two targets.
  EXPECT_EQ(node.ValueSlotCount(), 4);
  EXPECT_EQ(node.GetValue(0).Vector.z, 3.0f);
  EXPECT_EQ(node.GetValue(1).Float(), 9.0f);
  EXPECT_EQ(node.GetValue(3).Text, "b");
  EXPECT_EQ(node.GetValue(4).Type, ValueType::Unknown);
  // Slot 2 minus the two single values gives Targets[0]. Writing past the last slot is ignored and
  // doesn't grow the array.
  node.SetValue(2, Value("c"));
  node.SetValue(9, Value("ignored"));
  EXPECT_EQ(static_cast<TestFindAction*>(node.Action())->Targets[0].Text, "c");
  EXPECT_EQ(ActionNode().GetValue(0).Type, ValueType::Unknown);
}

// A slot number is not a parameter index: B is the last of the probe's six parameters, yet it is
// slot 1.
TEST(NodeValueSlots, SettingsAndReferencesTakeNoSlot) {
  ExpressionNode node(std::make_unique<TestProbe>());
  // A and B are the only Value parameters of the probe.
  EXPECT_EQ(node.ValueSlotCount(), 2);
  EXPECT_EQ(node.GetValue(1).Type, ValueType::Vector3);
}

TEST(ActionNodes, ConstructorsSetNameTimeLimitAndPseudoNodes) {
  ActionNode plain(std::make_unique<TestWaitAction>());
  EXPECT_EQ(plain.Name, "TestWaitAction");
  EXPECT_EQ(plain.TimeLimit.Type, ValueType::Float);
  EXPECT_EQ(plain.TimeLimit.Float(), 1.0f);
  EXPECT_FALSE(plain.Entry);
  EXPECT_TRUE(plain.IsImmediate());
  EXPECT_FALSE(ActionNode(std::make_unique<TestFindAction>()).IsImmediate());

  Brain brain;
  // This constructor makes a super action. It needs the brain because the Init trigger of its
  // Entry is stored there and the node keeps only the identifier.
  ActionNode super(brain);
  ASSERT_TRUE(super.Entry && super.Any && super.Exit && super.Fail);
  EXPECT_EQ(super.Entry->EditorPosition, Holdout::Vector2(0, 200));
  EXPECT_EQ(super.Any->EditorPosition, Holdout::Vector2(0, 100));
  EXPECT_EQ(super.Exit->EditorPosition, Holdout::Vector2(0, 0));
  EXPECT_EQ(super.Fail->EditorPosition, Holdout::Vector2(0, -100));
  EXPECT_EQ(brain.GetNodeTrigger(super.Entry->Init)->Name, "Init");
  EXPECT_FALSE(super.IsImmediate());
  EXPECT_EQ(super.TimeLimit.Float(), 1.0f);
}

// The search compares identifiers without resolving them, so made-up numbers will do. Init is held
// apart from the Entry's trigger list and must be found as well.
TEST(ActionNodes, ContainsTriggerSeesOutcomesPseudoNodesAndOwnList) {
  Brain brain;
  ActionNode node(brain);
  node.SuccessTrigger = 10;
  node.FailureTrigger = 11;
  node.TimeOutTrigger = 12;
  node.Triggers = {13};
  node.Any->Triggers = {14};
  node.Exit->Triggers = {15};
  node.Fail->Triggers = {16};
  node.Entry->Triggers = {17};
  for (int id : {10, 11, 12, 13, 14, 15, 16, 17, node.Entry->Init}) EXPECT_TRUE(node.ContainsTrigger(id)) << id;
  EXPECT_FALSE(node.ContainsTrigger(18));
}

// The order of descriptors on an action class matters: the first one that covers a kind of
// extension settles it, and moving one can change what the action allows.
TEST(ActionNodes, ExtensionAllowancesFollowTheFirstDescriptor) {
  const TestFindAction find;
  EXPECT_TRUE(find.AllowMoveExtension());
  // AllowAimAndFire comes before AllowAim(false), so it decides aiming.
  EXPECT_TRUE(find.AllowAimExtension());
  EXPECT_TRUE(find.AllowFireExtension());
  EXPECT_FALSE(find.AllowCrouchExtension());
  const TestWaitAction wait;
  EXPECT_FALSE(wait.AllowMoveExtension());
}

TEST(Extensions, ClassAndNameComeFromTheDescriptor) {
  const Testing::TestAimExtension aim;
  EXPECT_EQ(aim.Class(), ExtensionClass::Aim);
  EXPECT_EQ(aim.Name(), "TestAim");
  // With no descriptor to read, the name falls back to that of the class and the kind to Move.
  AttachmentClass bare;
  bare.Name = "Extension";
  EXPECT_EQ(BaseExtension::GetName(bare), "Extension");
  EXPECT_EQ(BaseExtension::GetClass(bare), ExtensionClass::Move);
}

TEST(BrainQueries, TextAndValueTypeOfIdentifiers) {
  Brain brain;
  const int v = brain.AddVariable(ValueType::Vector3, "Spot", VariableClass::Visible);
  auto save = std::make_unique<Testing::TestSave>();
  save->Value = Value::Variable(ValueType::Vector3, v);
  const int e = brain.AddExpression(-1, 0, std::move(save), {});
  const int bare = brain.AddExpression(-1, 0, nullptr, {});
  EXPECT_EQ(brain.GetText(v), "Spot");
  // The text is built by following references: the expression's own name, then the name of the
  // variable it saves.
  EXPECT_EQ(brain.GetText(e), "SaveValue(Spot)");
  EXPECT_EQ(brain.GetText(bare), "None");
  // Builtin values share the identifier space as negated enumerators, so the sign tells them apart
  // from stored items.
  EXPECT_EQ(brain.GetText(-static_cast<int>(BuiltinValue::IsInCover)), "IsInCover");
  EXPECT_EQ(brain.GetText(0), "None");
  EXPECT_EQ(brain.GetValueType(Value(2.0f)), ValueType::Float);
  // The type comes from what the identifier refers to. The Float declared in the value is
  // overruled by the variable's Vector3.
  EXPECT_EQ(brain.GetValueType(Value::Variable(ValueType::Float, v)), ValueType::Vector3);
  // A save takes the type of the value it saves, here again the Vector3 of Spot.
  EXPECT_EQ(brain.GetValueType(Value::Variable(ValueType::Float, e)), ValueType::Vector3);
  EXPECT_EQ(brain.GetValueType(Value::Builtin(BuiltinValue::SelfPosition)), ValueType::Unknown);
  EXPECT_EQ(brain.GetValueType(Value::Variable(ValueType::Float, 404)), ValueType::Unknown);
}

TEST(Attachments, CreatedByPersistedTypeNameThroughTheClassRegistry) {
  const AttachmentClass* c = FindAttachmentClass("Flintmarch.AI.TestFindAction");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Name, "TestFindAction");
  EXPECT_EQ(c->Folder, "Find");
  ASSERT_EQ(c->Parameters.size(), 3u);
  EXPECT_EQ(c->Parameters[2].Kind, ParameterKind::ValueArray);
  EXPECT_TRUE(c->Parameters[2].ValueTypes[0].AcceptArrays);
  auto action = Holdout::CreateByName<BaseAction>("Flintmarch.AI.TestFindAction");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->ClassName(), "TestFindAction");
  // Creation checks the requested base, so a name of the wrong family gives null instead of a
  // badly typed object.
  EXPECT_EQ(Holdout::CreateByName<BaseExpression>("Flintmarch.AI.TestFindAction"), nullptr);
  EXPECT_EQ(Holdout::CreateByName<BaseAction>("Flintmarch.AI.BaseAction"), nullptr);
  EXPECT_EQ(FindAttachmentClass("Flintmarch.AI.NoSuchThing"), nullptr);
  const auto expressions = AttachmentClassesDerivedFrom(BaseExpression::StaticClass());
  // A lower bound, so that registering further expression classes doesn't break the test.
  EXPECT_GE(expressions.size(), 4u);
}

// Position in the table identifies a parameter, so the order of names and kinds is part of what is
// checked.
TEST(Attachments, ParameterTableGivesTypedAccessByPosition) {
  TestProbe probe;
  const ParameterTable& table = probe.Parameters();
  ASSERT_EQ(table.size(), 6u);
  const char* names[] = {"A", "Threshold", "Tag", "Signal", "Event", "B"};
  const ParameterKind kinds[] = {ParameterKind::Value,           ParameterKind::Other,
                                 ParameterKind::VariableReference, ParameterKind::TriggerReference,
                                 ParameterKind::Event,           ParameterKind::Value};
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].Name, names[i]);
    EXPECT_EQ(table[i].Kind, kinds[i]);
  }
  *table[2].Get<VariableReference>(probe) = VariableReference{42};
  // Get returns a pointer into the object itself, so the write above reaches the field.
  EXPECT_EQ(probe.Tag.ID, 42);
  // Asking for a type other than the one the field is held as gives null, which callers must check
  // before using the pointer.
  EXPECT_EQ(table[2].Get<Value>(probe), nullptr);
  EXPECT_EQ(table[1].Get<float>(probe), nullptr);
  EXPECT_EQ(table[5].ValueTypes.size(), 2u);
}

}  // namespace
}  // namespace Flintmarch::AI
