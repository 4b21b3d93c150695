// The agent's values: built-ins, references, scratch arrays, positions,
// directions and facings.
#include <cmath>

#include "runtime_fixture.h"

namespace Flintmarch::AI::RuntimeTest {
namespace {

using Values = BrainFixture;

// Compares within 1e-5 because rotated and normalised vectors carry rounding. Tests that expect a
// vector to come back untouched use EXPECT_EQ instead.
bool Near(Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 1e-5f; }

// Zero, a number past the table and a negative one must each give an empty value, both when read
// and when asked for their type, rather than index out of the table.
TEST_F(Values, BuiltinsOutsideTheTableAreEmpty) {
  for (int n : {0, 22, -3}) {
    const AI::Value v = state.GetBuiltin(static_cast<BuiltinValue>(n));
    EXPECT_EQ(v.Type, ValueType::Unknown) << n;
    EXPECT_EQ(v.ID, 0) << n;
    EXPECT_EQ(State::GetBuiltinValueType(static_cast<BuiltinValue>(n)), ValueType::Unknown) << n;
  }
  EXPECT_EQ(State::GetBuiltinValueType(BuiltinValue::AimTarget), ValueType::Vector3);
  EXPECT_EQ(State::GetBuiltinValueType(BuiltinValue::EquipppedWeaponType), ValueType::Weapon);
}

TEST_F(Values, BuiltinsWithoutABodyReadTheRecordAndFalse) {
  state.ViewDistance = 33.0f;
  state.TargetPosition = Vector3(1, 2, 3);
  // Evaluate takes a built-in as its negated enum number, so one int can address both built-ins
  // (negative) and the brain's variables (positive).
  EXPECT_FLOAT_EQ(state.Evaluate(-static_cast<int>(BuiltinValue::ViewDistance)).Float(), 33.0f);
  EXPECT_EQ(state.GetBuiltin(BuiltinValue::TargetPosition).Vector, Vector3(1, 2, 3));
  // Setting TargetPosition above does not by itself give the agent a target: HasNoTarget stays
  // true.
  EXPECT_TRUE(state.GetBuiltin(BuiltinValue::HasNoTarget).Bool());
  EXPECT_FALSE(state.GetBuiltin(BuiltinValue::HasTarget).Bool());
  EXPECT_FALSE(state.GetBuiltin(BuiltinValue::IsAlive).Bool());
  EXPECT_FALSE(state.GetBuiltin(BuiltinValue::IsInCover).Bool());
  EXPECT_EQ(state.GetBuiltin(BuiltinValue::EquipppedWeaponType).Weapon(), WeaponType::Fist);
  // The aim point of a target without an actor, not seen and not near a
  // cover: 4 ahead along world forward, raised 1.5.
  EXPECT_TRUE(Near(state.GetBuiltin(BuiltinValue::AimTarget).Vector, Vector3(1, 3.5f, 7)));
  // Once the target is seen the 4 ahead is dropped and only the raise of 1.5 stays: (1, 2, 3)
  // becomes (1, 3.5, 3).
  state.IsTargetVisible = true;
  EXPECT_TRUE(Near(state.GetBuiltin(BuiltinValue::AimTarget).Vector, Vector3(1, 3.5f, 3)));
}

// Lookup order for a variable: the agent's own stored value first, then the initial value in the
// brain, then an empty value. Start does not have to store anything for the initial 2 to be
// readable.
TEST_F(Values, EvaluateLooksAtStoredValuesBeforeTheBrainsInitialValue) {
  const int v = brain.AddVariable(ValueType::Float, "Speed", VariableClass::Listed);
  brain.GetVariable(v)->Value = AI::Value(2.0f);
  Start();
  EXPECT_FLOAT_EQ(state.Evaluate(v).Float(), 2.0f);
  EXPECT_FLOAT_EQ(state.Dereference(AI::Value::Variable(ValueType::Float, v)).Float(), 2.0f);
  // A stored 5 now hides the brain's 2 for this agent.
  state.Values[v] = AI::Value(5.0f);
  EXPECT_FLOAT_EQ(state.Evaluate(v).Float(), 5.0f);
  EXPECT_EQ(state.GetValue(v + 1000).Type, ValueType::Unknown);
  EXPECT_EQ(state.Evaluate(v + 1000).Type, ValueType::Unknown);
  // Dereference follows only references; a plain value comes back as it is.
  const AI::Value constant(9.0f);
  EXPECT_FLOAT_EQ(state.Dereference(constant).Float(), 9.0f);
}

// A request no longer than the stored array returns that array unchanged, so its size can exceed
// what was asked for: asking for 5 after 8 still gives 8 elements. Callers have to keep their own
// count and must expect old contents in the elements.
TEST_F(Values, GetArrayKeepsALongerArrayAndReplacesAShorterOne) {
  ValueList& eight = state.GetArray(4, 8);
  ASSERT_EQ(eight.size(), 8u);
  eight[7] = AI::Value(1.0f);
  ValueList& again = state.GetArray(4, 5);
  EXPECT_EQ(&again, &eight);
  EXPECT_EQ(again.size(), 8u);
  EXPECT_FLOAT_EQ(again[7].Float(), 1.0f) << "contents kept";
  // Ten exceeds the stored eight, so the array starts over. Element 7, which held 1, is empty
  // again, and nothing is carried across.
  ValueList& ten = state.GetArray(4, 10);
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(ten[7].Type, ValueType::Unknown) << "a new array of empty values";
}

// A value that holds an array shares its storage with the agent's table. The storage must
// therefore stay at one address while the table grows, or a result handed to another node would
// lose its elements.
TEST_F(Values, AnArrayHandedOutKeepsItsElementsWhileOtherArraysComeAndGo) {
  ValueArray found = state.GetSharedArray(3, 2);
  (*found)[1] = AI::Value(7.0f);
  // The count of 2 travels with the value, apart from the length of the array it points to.
  const AI::Value held(found, 2, ValueType::Float);
  // Many more arrays: the table that keeps them grows and moves its entries.
  for (int id = 100; id < 400; ++id) state.GetArray(id, 4);
  EXPECT_EQ(&state.GetArray(3, 2), found.get()) << "the same storage, not a copy";
  EXPECT_FLOAT_EQ((*held.Array)[1].Float(), 7.0f);
  // A longer request starts the node's array afresh in the same storage.
  EXPECT_EQ(&state.GetArray(3, 16), held.Array.get());
  EXPECT_EQ(held.Array->size(), 16u);
}

TEST_F(Values, GetDirectionFollowsTheRelativeTable) {
  // Each component of a unit vector halfway between two axes, about 0.7071.
  const float h = std::sqrt(0.5f);
  struct Case {
    AI::Direction d;
    Vector3 expected;
  };
  // Without a body the forward is world forward (0, 0, 1); right is up × forward = (1, 0, 0).
  for (const Case& c : {Case{AI::Direction::Forward, {0, 0, 1}}, Case{AI::Direction::ForwardRight, {h, 0, h}},
                        Case{AI::Direction::Right, {1, 0, 0}}, Case{AI::Direction::BackwardRight, {h, 0, -h}},
                        Case{AI::Direction::Backward, {0, 0, -1}}, Case{AI::Direction::BackwardLeft, {-h, 0, -h}},
                        Case{AI::Direction::Left, {-1, 0, 0}}, Case{AI::Direction::ForwardLeft, {-h, 0, h}}})
    EXPECT_TRUE(Near(state.GetDirection(AI::Value(c.d)), c.expected)) << static_cast<int>(c.d);
  // SetInt changes the number but leaves the type a direction, which gives a direction value that
  // no table entry covers.
  AI::Value outside(AI::Direction::Forward);
  outside.SetInt(42);
  EXPECT_TRUE(Near(state.GetDirection(outside), Vector3(0, 0, 1))) << "outside the table: forward";
  // A vector is passed through without being normalised: (3, 0, 4) keeps its length of 5.
  EXPECT_EQ(state.GetDirection(AI::Value(Vector3(3, 0, 4), ValueType::Vector3)), Vector3(3, 0, 4));
}

// A facing names the side of the body turned toward the forward f, so Left gives +x, the same
// vector as the relative direction Right. The two signs are opposite on purpose of the table, and
// Left here must not be read as "look left".
TEST_F(Values, GetFacingByFacingAndRelativeDirection) {
  const Vector3 f(0, 0, 1);
  struct Case {
    AI::Value value;
    bool handled;
    Vector3 expected;
  };
  AI::Value outside(CharacterFacing::Front);
  outside.SetInt(9);
  for (const Case& c : {Case{AI::Value(CharacterFacing::Front), true, {0, 0, 1}},
                        Case{AI::Value(CharacterFacing::Back), true, {0, 0, -1}},
                        Case{AI::Value(CharacterFacing::Left), true, {1, 0, 0}},
                        Case{AI::Value(CharacterFacing::Right), true, {-1, 0, 0}},
                        Case{AI::Value(CharacterFacing::None), false, {}}, Case{outside, false, {}},
                        Case{AI::Value(AI::Direction::Right), true, {1, 0, 0}},
                        Case{AI::Value(3.0f), false, {}},
                        // A point or object needs a body to face from.
                        Case{AI::Value(Vector3(5, 0, 0), ValueType::Vector3), false, {}}}) {
    // Filled with nines so that the refused cases prove something: GetFacing has to write zero to
    // the output even when it returns false.
    Vector3 out(9, 9, 9);
    EXPECT_EQ(state.GetFacing(c.value, f, out), c.handled) << static_cast<int>(c.value.Type) << " " << c.value.Int();
    EXPECT_TRUE(Near(out, c.expected)) << static_cast<int>(c.value.Type) << " " << c.value.Int();
  }
}

// Evaluating the node gives a reference to the node, which would be evaluated again without end.
// Evaluate has to break the ring and return an empty value before the stack runs out.
TEST_F(Values, ExpressionRingsStopInsteadOfRecursing) {
  // An expression node whose stand-in returns a reference to itself.
  class Self : public BaseExpression {
   public:
    int id = 0;
    AI::Value Evaluate(int, State&) override { return AI::Value::Variable(ValueType::Float, id); }
    ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
    const AttachmentClass& GetAttachmentClass() const override {
      // Static because the method returns a reference, which has to outlive the call.
      static AttachmentClass c;
      return c;
    }
  };
  AddLayer();
  auto expression = std::make_unique<Self>();
  // Taken before the move below. Moving the unique_ptr hands over ownership but leaves the object
  // where it is, so the reference still reaches it afterwards.
  Self& self = *expression;
  const int id = brain.AddExpression(0, 0, std::move(expression), {0, 0});
  // The id exists only once the brain has added the node, so the ring can be closed only here,
  // before Start.
  self.id = id;
  Start();
  EXPECT_EQ(state.Evaluate(id).Type, ValueType::Unknown);
}

}  // namespace
}  // namespace Flintmarch::AI::RuntimeTest
