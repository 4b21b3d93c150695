// Expressions that compute with values only: arithmetic, logic, comparison,
// clamping, chance and arrays, and the captions of every class.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ai/model/expressions/arithmetic_expressions.h"
#include "ai/model/expressions/array_expressions.h"
#include "ai/model/expressions/boolean_expressions.h"
#include "ai/model/expressions/comparison_expressions.h"
#include "ai/model/expressions/cover_expressions.h"
#include "ai/model/expressions/object_expressions.h"
#include "ai/model/expressions/position_expressions.h"
#include "ai/model/expressions/query_expressions.h"
#include "ai/model/expressions/random_expressions.h"
#include "ai/model/expressions/raycasting_expressions.h"
#include "ai/model/expressions/save_value.h"
#include "expression_fixture.h"

namespace Flintmarch::AI::ExpressionTest {
namespace {

// Holds a factory instead of a finished node, since test parameters get copied and a unique_ptr
// can't be. The name becomes the end of the test's name, so it has to be unique and may use only
// letters, digits and underscores.
struct ArithmeticCase {
  const char* name;
  std::function<std::unique_ptr<BaseExpression>()> make;
  ValueType type;
  // A Float result is expected in x with y and z at 0, a Vector2 with z at 0.
  Vector3 expected;
};

class ArithmeticTest : public ExpressionFixture, public testing::WithParamInterface<ArithmeticCase> {};

TEST_P(ArithmeticTest, TakesTheWidestKindMet) {
  // These nodes read nothing from an agent, so the state is bound without one.
  Bind(nullptr);
  auto e = GetParam().make();
  ExpectValue(Eval(*e, state), GetParam().type, GetParam().expected);
}

// Float, Vector2 and Vector3 widen in that order, and one wider element makes the whole result
// wider. Average and Add spread a float over all components: 2 and (1, 2, 3) average to (1.5, 2,
// 2.5), and 10 + (1, 2, 3) is (11, 12, 13). Subtract takes a leading float as x alone: 10 − (1, 2,
// 3) is expected as (9, −2, −3). Further elements apply in turn, so (2, 4, 6) / 2 / 0.5 comes back
// to (2, 4, 6). Text is skipped and doesn't count in the average.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ArithmeticTest,
    testing::Values(
        ArithmeticCase{"average_float_and_vector3", [] { return With<Average>({F(2), V3(1, 2, 3)}); },
                       ValueType::Vector3, {1.5f, 2, 2.5f}},
        ArithmeticCase{"average_floats", [] { return With<Average>({F(1), F(2), F(3)}); }, ValueType::Float, {2, 0, 0}},
        ArithmeticCase{"average_float_array", [] { return With<Average>({FloatArray({2, 4})}); }, ValueType::Float,
                       {3, 0, 0}},
        ArithmeticCase{"average_array_count_below_storage",
                       [] {
                         Value a = FloatArray({2, 4, 100});
                         // The count drops to 2 while the storage keeps three elements. Average
                         // goes by the count: (2 + 4) / 2 = 3, whereas all three would give about
                         // 35.3.
                         a.SetCount(2);
                         return With<Average>({a});
                       },
                       ValueType::Float, {3, 0, 0}},
        ArithmeticCase{"average_unknown_array_of_mixed", [] { return With<Average>({UnknownArray({F(1), V2(3, 3)})}); },
                       ValueType::Vector2, {2, 2, 0}},
        ArithmeticCase{"average_ignores_text", [] { return With<Average>({F(4), Value("x")}); }, ValueType::Float,
                       {4, 0, 0}},
        ArithmeticCase{"multiply_vector2_by_float", [] { return With<Multiply>({V2(2, 3), F(2)}); }, ValueType::Vector2,
                       {4, 6, 0}},
        ArithmeticCase{"multiply_nothing", [] { return With<Multiply>({}); }, ValueType::Float, {0, 0, 0}},
        ArithmeticCase{"multiply_vector3s", [] { return With<Multiply>({V3(1, 2, 3), V3(2, 2, 2)}); },
                       ValueType::Vector3, {2, 4, 6}},
        ArithmeticCase{"subtract_vector3_from_float", [] { return With<Subtract>({F(10), V3(1, 2, 3)}); },
                       ValueType::Vector3, {9, -2, -3}},
        ArithmeticCase{"subtract_floats", [] { return With<Subtract>({F(10), F(4), F(1)}); }, ValueType::Float,
                       {5, 0, 0}},
        ArithmeticCase{"add_float_and_vector3", [] { return With<Add>({F(10), V3(1, 2, 3)}); }, ValueType::Vector3,
                       {11, 12, 13}},
        ArithmeticCase{"add_vector2_and_float", [] { return With<Add>({V2(1, 2), F(1)}); }, ValueType::Vector2,
                       {2, 3, 0}},
        ArithmeticCase{"divide_vector_by_floats", [] { return With<Divide>({V3(2, 4, 6), F(2), F(0.5f)}); },
                       ValueType::Vector3, {2, 4, 6}},
        ArithmeticCase{"divide_nothing", [] { return With<Divide>({}); }, ValueType::Float, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no elements the average has no number to give, yet its type stays Float. Multiply and
// Divide of nothing give 0 instead. The check needs isnan because NaN never compares equal, not
// even to itself.
TEST_F(ExpressionFixture, AverageOfNothingIsNotANumber) {
  Bind(nullptr);
  Average e;
  const Value v = Eval(e, state);
  EXPECT_EQ(v.Type, ValueType::Float);
  EXPECT_TRUE(std::isnan(v.Float()));
}

TEST_F(ExpressionFixture, ExpressionsNestThroughReferences) {
  // (2 + 3) * (10 - 4) = 30
  const Value sum = Node(With<Add>({F(2), F(3)}), ValueType::Float);
  const Value difference = Node(With<Subtract>({F(10), F(4)}), ValueType::Float);
  // The product holds references to the other two nodes, not their results. Dereferencing it
  // evaluates them in turn: 5 and 6, then 30.
  const Value product = Node(With<Multiply>({sum, difference}), ValueType::Float);
  Bind(nullptr);
  const Value v = state.Dereference(product);
  ExpectValue(v, ValueType::Float, {30, 0, 0});
  EXPECT_EQ(brain.GetValueType(product), ValueType::Float);
  // The caption has no brackets. Read by the usual precedence it would come to 2 + 30 − 4 = 28,
  // while the node yields 30, so a caption can't stand in for the structure of the nodes.
  EXPECT_EQ(brain.GetText(product.ID), "2 + 3 * 10 - 4") << "captions nest as the texts of the references";
}

// GetReturnType works from the brain alone, before anything is evaluated, so no state is bound
// here. The widest element decides, as it does for the value.
TEST_F(ExpressionFixture, ArithmeticReturnTypesFollowTheElementsButNotArrays) {
  EXPECT_EQ(With<Add>({F(1), V2(1, 1)})->GetReturnType(brain), ValueType::Vector2);
  EXPECT_EQ(With<Add>({V3(1, 1, 1), V2(1, 1)})->GetReturnType(brain), ValueType::Vector3);
  // No elements still means Float, which agrees with the type that evaluating an empty Average
  // gives.
  EXPECT_EQ(With<Average>({})->GetReturnType(brain), ValueType::Float);
  EXPECT_EQ(With<Average>({FloatArray({1})})->GetReturnType(brain), ValueType::Float);
  const Value vector = Node(With<Add>({V3(1, 1, 1)}));
  EXPECT_EQ(With<Multiply>({F(1), vector})->GetReturnType(brain), ValueType::Vector3)
      << "a reference counts by its type";
}

// Built like ArithmeticCase, with a factory and a name that ends up in the test's name.
struct LogicCase {
  const char* name;
  std::function<std::unique_ptr<BaseExpression>()> make;
  bool expected;
};

class LogicTest : public ExpressionFixture, public testing::WithParamInterface<LogicCase> {};

TEST_P(LogicTest, Decides) {
  Bind(nullptr);
  auto e = GetParam().make();
  const Value v = Eval(*e, state);
  // The type is checked as well, so a node without elements must also answer with a real Boolean.
  EXPECT_EQ(v.Type, ValueType::Boolean);
  EXPECT_EQ(v.Bool(), GetParam().expected);
}

// These live at namespace scope so that the factories below can use them without a capture.
const Value T(true), N(false);

// Comparisons set the first element against each later one, not neighbour against neighbour: 5, 3,
// 4 passes Greater although 3 is less than 4. A single element has nothing to fail against and
// passes, while no elements at all give false. NotEqual is the exception and is true for none; it
// fails as soon as a later element equals the first, as in 1, 2, 1. A number is not greater than a
// vector. IsEmpty accepts both an Unknown value and an array without elements.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogicTest,
    testing::Values(LogicCase{"greater_than_each_later", [] { return With<Greater>({F(5), F(3), F(4)}); }, true},
                    LogicCase{"greater_fails", [] { return With<Greater>({F(5), F(6)}); }, false},
                    LogicCase{"greater_than_a_vector", [] { return With<Greater>({F(5), V3(1, 1, 1)}); }, false},
                    LogicCase{"greater_of_one", [] { return With<Greater>({F(5)}); }, true},
                    LogicCase{"greater_of_none", [] { return With<Greater>({}); }, false},
                    LogicCase{"greater_equal_ties", [] { return With<GreaterEqual>({F(5), F(5)}); }, true},
                    LogicCase{"less", [] { return With<Less>({F(1), F(2), F(3)}); }, true},
                    LogicCase{"less_equal_fails", [] { return With<LessEqual>({F(4), F(3)}); }, false},
                    LogicCase{"and", [] { return With<And>({T, T}); }, true},
                    LogicCase{"and_of_none", [] { return With<And>({}); }, false},
                    LogicCase{"or", [] { return With<Or>({N, T}); }, true},
                    LogicCase{"or_of_none", [] { return With<Or>({}); }, false},
                    LogicCase{"xor_one", [] { return With<Xor>({N, T, N}); }, true},
                    LogicCase{"xor_two", [] { return With<Xor>({T, T, N}); }, false},
                    LogicCase{"equal", [] { return With<Equal>({F(2), F(2), F(2)}); }, true},
                    LogicCase{"equal_of_none", [] { return With<Equal>({}); }, false},
                    LogicCase{"not_equal_meets_a_match", [] { return With<NotEqual>({F(1), F(2), F(1)}); }, false},
                    LogicCase{"not_equal_of_none", [] { return With<NotEqual>({}); }, true},
                    LogicCase{"is_empty", [] { return With<IsEmpty>({Value(), UnknownArray({})}); }, true},
                    LogicCase{"is_not_empty", [] { return With<IsNotEmpty>({UnknownArray({F(1)})}); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExpressionFixture, ClampingAndWrapping) {
  Bind(nullptr);
  Clamp clamp;
  // The limits are left at their defaults, which act as 0 and 1 here: −1 rises to 0, 3 falls to 1,
  // and 0.5 passes unchanged.
  for (auto [v, expected] : {std::pair{-1.0f, 0.0f}, {0.5f, 0.5f}, {3.0f, 1.0f}}) {
    clamp.Value = F(v);
    EXPECT_EQ(Eval(clamp, state).Float(), expected) << v;
  }
  EXPECT_EQ(Eval(*With<Min>({F(3), F(-2), F(1)}), state).Float(), -2.0f);
  EXPECT_EQ(Eval(*With<Max>({F(3), F(-2), F(7)}), state).Float(), 7.0f);
  // With no elements Max gives 0, not the lowest float.
  EXPECT_EQ(Eval(*With<Max>({}), state).Float(), 0.0f);

  WrapOver wrap;
  wrap.Value = F(2);
  // Count takes an array as well as a number, and then its length is the limit, here 3. The
  // elements themselves don't matter.
  wrap.Count = FloatArray({0, 0, 0});
  EXPECT_EQ(Eval(wrap, state).Float(), 2.0f) << "below the array's length";
  // A value equal to the count is already over, since valid indices end at 2, so it goes back to
  // 0. Against a count of 10 the same 3 is kept.
  wrap.Value = F(3);
  EXPECT_EQ(Eval(wrap, state).Float(), 0.0f);
  wrap.Count = F(10);
  EXPECT_EQ(Eval(wrap, state).Float(), 3.0f);
}

TEST_F(ExpressionFixture, ChanceZeroNeverAndOneAlways) {
  Bind(nullptr);
  Chance chance;
  int trues[2] = {0, 0};
  // The many draws are there for the ends of the range: no draw may make a fraction of 0 succeed
  // or a fraction of 1 fail. Both fractions alternate on one node, so it must read Fraction anew
  // each time. Adding a bool counts the trues.
  for (int i = 0; i < 2000; ++i) {
    chance.Fraction = F(0);
    trues[0] += Eval(chance, state).Bool();
    chance.Fraction = F(1);
    trues[1] += Eval(chance, state).Bool();
  }
  EXPECT_EQ(trues[0], 0);
  EXPECT_EQ(trues[1], 2000);

  Random random;
  random.Min = F(2);
  random.Max = F(3);
  // Both bounds are allowed. ASSERT ends the test at the first draw outside them, which avoids up
  // to 200 copies of one failure.
  for (int i = 0; i < 200; ++i) {
    const float r = Eval(random, state).Float();
    ASSERT_GE(r, 2.0f);
    ASSERT_LE(r, 3.0f);
  }
  ChanceConditional choose;
  // A chance of 1 makes the pick certain, so the result doesn't hang on the draw. IfGreater is the
  // branch taken on success.
  choose.Chance = F(1);
  choose.IfGreater = Value("yes");
  choose.IfLesser = Value("no");
  EXPECT_EQ(Eval(choose, state).Text, "yes");
}

TEST_F(ExpressionFixture, TheSameSeedDrawsTheSameChances) {
  // Each call builds its own level and seeds that world's generator. Nothing drawn by another test
  // or by the previous call can shift the sequence.
  auto draws = [](std::uint64_t seed) {
    Level other;
    other.world.random().InitState(seed);
    State s(other.world);
    Random random;
    std::vector<float> out;
    // Evaluated directly and not through Eval, against the local state whose world has just been
    // seeded.
    for (int i = 0; i < 5; ++i) out.push_back(random.Evaluate(1, s).Float());
    return out;
  };
  // The five floats must match exactly, because the same seed has to repeat the same sequence. For
  // different seeds one differing draw is enough.
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
}

TEST_F(ExpressionFixture, IndexReadsByTruncationAndTypesWhatLiesOutside) {
  Bind(nullptr);
  Index index;
  index.Array = FloatArray({10, 20, 30});
  // The position is cut to a whole number, not rounded: 1.5 reads element 1, which is 20. The
  // other two are the first and the last valid index.
  for (auto [at, expected] : {std::pair{1.5f, 20.0f}, {0.0f, 10.0f}, {2.0f, 30.0f}}) {
    index.Value = F(at);
    ExpectValue(Eval(index, state), ValueType::Float, {expected, 0, 0});
  }
  Value vectors = FloatArray({1});
  // Only the declared element type changes; the one stored element is still a float. That does no
  // harm here, since the positions below all lie outside the array and the element is never read.
  vectors.SubType = ValueType::Vector3;
  index.Array = vectors;
  // One below the start, one just past the single element and one far beyond. In each case the
  // result is a zero value that still carries the element type, so nodes using it get the kind
  // they expect.
  for (float outside : {-1.0f, 1.0f, 7.0f}) {
    index.Value = F(outside);
    const Value v = Eval(index, state);
    EXPECT_EQ(v.Type, ValueType::Vector3) << outside << ": typed as the array's elements";
    EXPECT_EQ(v.Vector, Vector3()) << outside;
  }
  // The element type is only known once the array has been evaluated, so nothing can be promised
  // beforehand.
  EXPECT_EQ(index.GetReturnType(brain), ValueType::Unknown);
}

TEST_F(ExpressionFixture, IndexDereferencesTheElementItReads) {
  const Value five = Node(With<Add>({F(2), F(3)}), ValueType::Float);
  Bind(nullptr);
  Index index;
  // The second element is a reference to the Add node. Index must hand back the 5 it evaluates to,
  // not the reference.
  index.Array = UnknownArray({F(1), five});
  index.Value = F(1);
  ExpectValue(Eval(index, state), ValueType::Float, {5, 0, 0});
}

TEST_F(ExpressionFixture, CountingSearchingAndLocatingArrayElements) {
  Bind(nullptr);
  // Unknown-typed arrays count their elements, recursively; Unknown values count nothing.
  EXPECT_EQ(Eval(*With<Count>({F(1), Value(), UnknownArray({F(2), UnknownArray({F(3), Value()})})}), state).Float(),
            3.0f);
  Contains contains;
  contains.Array = FloatArray({4, 5, 6});
  contains.Value = F(6);
  EXPECT_TRUE(Eval(contains, state).Bool());
  contains.Value = F(7);
  EXPECT_FALSE(Eval(contains, state).Bool());
  IndexOf indexOf;
  indexOf.Array = FloatArray({4, 5, 6});
  indexOf.Value = F(5);
  EXPECT_EQ(Eval(indexOf, state).Float(), 1.0f);
  indexOf.Value = F(9);
  // A missing value gives −1, which can't be mistaken for an index. Index in turn treats −1 as
  // outside the array.
  EXPECT_EQ(Eval(indexOf, state).Float(), -1.0f);
  Value shortened = FloatArray({4, 5, 6});
  // Only the count shrinks; the 5 and the 6 stay in the storage. IndexOf ignores the count and
  // finds the 6 at index 2, whereas Average stops at the count. A caller that shortens an array
  // can therefore get an index at or beyond its count.
  shortened.SetCount(1);
  indexOf.Array = shortened;
  indexOf.Value = F(6);
  EXPECT_EQ(Eval(indexOf, state).Float(), 2.0f) << "the whole storage is searched";
}

TEST_F(ExpressionFixture, SaveValueStoresWhatItGetsButNothingForAnEmptyValue) {
  const int variable = brain.AddVariable(ValueType::Float, "Distance", VariableClass::Listed);
  // This is the variable's own value in the brain. The values of a running agent are kept apart
  // from it, in state.Values.
  brain.GetVariable(variable)->Value = F(12);
  // The constructor takes over the variable's value, so a new node starts with 12 and not with an
  // empty Value.
  SaveValue save(brain, VariableReference{variable});
  EXPECT_EQ(save.Value.Float(), 12.0f) << "starts from the variable's own value";
  EXPECT_TRUE(IsSaveExpression(&save)) << "the save database lists it";
  Bind(nullptr);

  const int empty = brain.AddVariable(ValueType::Float, "Unset", VariableClass::Listed);
  // The variable is declared as Float but holds an Unknown value, so a reference to it has a type
  // and still yields nothing.
  brain.GetVariable(empty)->Value = Value();
  // A value is put in beforehand so the test can see that an empty save leaves it alone. Without
  // it, "not overwritten" and "never stored" would look the same.
  state.Values.Set(variable, F(1));
  save.Value = Value::Variable(ValueType::Float, empty);
  const Value got = Eval(save, state);
  EXPECT_EQ(got.Type, ValueType::Unknown);
  ASSERT_NE(state.Values.Find(variable), nullptr);
  EXPECT_EQ(state.Values.Find(variable)->Float(), 1.0f) << "nothing stored";

  // The referenced node is evaluated first, and its result of 5 is both stored and returned. The
  // variable receives the number, not the reference.
  save.Value = Node(With<Add>({F(2), F(3)}), ValueType::Float);
  EXPECT_EQ(Eval(save, state).Float(), 5.0f);
  EXPECT_EQ(state.Values.Find(variable)->Float(), 5.0f);
  EXPECT_EQ(save.GetReturnType(brain), ValueType::Float);

  // ID 0 means no variable. The count of 1 afterwards is the value stored above, so the 9 went
  // nowhere, and reading the unset variable added no entry either.
  save.Variable = VariableReference{0};
  save.Value = F(9);
  Eval(save, state);
  EXPECT_EQ(state.Values.Count(), 1u) << "no variable, nothing stored";
}

// The text is compared as a whole, so spaces and capitals count too, as in "Clamp( 0)".
struct CaptionCase {
  const char* name;
  std::function<std::unique_ptr<BaseExpression>()> make;
  std::string text;
};

class CaptionTest : public ExpressionFixture, public testing::WithParamInterface<CaptionCase> {};

// A caption needs only the brain, to look up the texts of references. No state is bound and
// nothing is evaluated.
TEST_P(CaptionTest, Reads) { EXPECT_EQ(GetParam().make()->GetText(brain), GetParam().text); }

// Makes a node with its default members, so the captions built this way also fix the defaults they
// show, such as the 0.5 of Chance or the range 0 to 1 of Random.
template <class T>
std::function<std::unique_ptr<BaseExpression>()> Plain() {
  return [] { return std::make_unique<T>(); };
}
// The values are captured by copy because the factory runs long after the argument list is gone,
// when the test itself starts.
template <class T>
std::function<std::unique_ptr<BaseExpression>()> Of(ValueList values) {
  return [values] { return With<T>(values); };
}

// For Add and Average the caption depends on the number of elements: one shows as itself without
// the node's name, two are written out, and three shorten to "(...)". So Add of 4 reads "4", of 1
// and 2 reads "1 + 2". Nodes without a caption of their own show their name with empty brackets,
// whatever they hold, as Count does with one element. A change to a caption or to a default that
// appears in one has to be made here as well.
INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionTest,
    testing::Values(CaptionCase{"add_two", Of<Add>({F(1), F(2)}), "1 + 2"},
                    CaptionCase{"add_three", Of<Add>({F(1), F(2), F(3)}), "Add(...)"},
                    CaptionCase{"add_none", Of<Add>({}), "Add()"}, CaptionCase{"add_one", Of<Add>({F(4)}), "4"},
                    CaptionCase{"subtract_none", Of<Subtract>({}), "Subract()"},
                    CaptionCase{"subtract_two", Of<Subtract>({F(3), F(1)}), "3 - 1"},
                    CaptionCase{"subtract_three", Of<Subtract>({F(3), F(1), F(1)}), "Subtract(...)"},
                    CaptionCase{"multiply_two", Of<Multiply>({F(2), F(3)}), "2 * 3"},
                    CaptionCase{"divide_two", Of<Divide>({F(2), F(3)}), "2 / 3"},
                    CaptionCase{"average_two", Of<Average>({F(2), F(3)}), "Average(2, 3)"},
                    CaptionCase{"average_one", Of<Average>({F(2)}), "2"},
                    CaptionCase{"average_three", Of<Average>({F(2), F(3), F(4)}), "Average(...)"},
                    CaptionCase{"and_two", Of<And>({Value(true), Value(false)}), "True and False"},
                    CaptionCase{"xor_two", Of<Xor>({Value(true), Value(false)}), "True xor False"},
                    CaptionCase{"equal_two", Of<Equal>({F(1), F(2)}), "1 = 2"},
                    CaptionCase{"not_equal_two", Of<NotEqual>({F(1), F(2)}), "1 != 2"},
                    CaptionCase{"greater_two", Of<Greater>({F(5), F(3)}), "5 > 3"},
                    CaptionCase{"greater_equal_keeps_the_default", Of<GreaterEqual>({F(5), F(3)}), "GreaterEqual()"},
                    CaptionCase{"less_equal_two", Of<LessEqual>({F(5), F(3)}), "5 <= 3"},
                    CaptionCase{"min_two", Of<Min>({F(1), F(2)}), "1 + 2"},
                    CaptionCase{"max_none", Of<Max>({}), "Max()"},
                    CaptionCase{"clamp", Plain<Clamp>(), "Clamp( 0)"},
                    CaptionCase{"wrap_over_shows_the_count", Plain<WrapOver>(), "WrapOver( 1)"},
                    CaptionCase{"not", Plain<Not>(), "Not False"},
                    CaptionCase{"chance_conditional", Plain<ChanceConditional>(), "0.5 ? 0 : 0"},
                    CaptionCase{"chance", Plain<Chance>(), "Chance(0.5)"},
                    CaptionCase{"random", Plain<Random>(), "Random(0, 1)"},
                    CaptionCase{"distance", Plain<Distance>(), "Distance([0, 0, 0], [0, 0, 0])"},
                    CaptionCase{"relative_direction", Plain<RelativeDirection>(), "RelativeDirection(Forward)"},
                    CaptionCase{"find_actors", Plain<FindActors>(), "FindActors(SelfPosition)"},
                    CaptionCase{"find_grenades_as_find_actors", Plain<FindGrenades>(), "FindActors(SelfPosition)"},
                    CaptionCase{"cover_valid", Plain<IsCoverValidAgainst>(), "IsCoverValidAgainst(Object, [0, 0, 0])"},
                    CaptionCase{"cover_free", Plain<IsCoverFree>(), "IsCoverFree(Object)"},
                    CaptionCase{"raycast_keeps_the_default", Plain<Raycast>(), "Raycast()"},
                    CaptionCase{"ray_obstructed", Plain<IsRaycastObstructed>(),
                                "IsRaycastObstructed([0, 0, 0], [0, 0, 0])"},
                    CaptionCase{"count_keeps_the_default", Of<Count>({F(1)}), "Count()"},
                    CaptionCase{"index", Plain<Index>(), "Index(0)"},
                    CaptionCase{"can_equip", Plain<CanEquip>(), "CanEquip(Unknown)"},
                    CaptionCase{"animator_bool", Plain<GetAnimatorBool>(), "GetAnimatorBool()"},
                    CaptionCase{"within_range", Plain<IsWithinRange>(), "IsWithinRange([0, 0, 0])"},
                    CaptionCase{"save_value", Plain<SaveValue>(), "SaveValue(Unknown)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs no fixture: the catalogue is looked up by name alone, without a level, brain or state.
TEST(ExpressionCatalogueTest, EveryClassIsRegisteredWithItsFolder) {
  // The folder is compared exactly and doesn't always follow from the name: AveragePosition is
  // expected under Array and GetTopPosition under BaseActor. A class that moves to another folder
  // needs its entry here changed too.
  const std::pair<const char*, const char*> classes[] = {
      {"Average", "Arithmetic"},     {"Multiply", "Arithmetic"},    {"Add", "Arithmetic"},
      {"Subtract", "Arithmetic"},    {"Divide", "Arithmetic"},      {"Inc", "Arithmetic"},
      {"Dec", "Arithmetic"},         {"And", "Boolean"},            {"Or", "Boolean"},
      {"Xor", "Boolean"},            {"Not", "Boolean"},            {"Greater", "Comparison"},
      {"GreaterEqual", "Comparison"}, {"Less", "Comparison"},       {"LessEqual", "Comparison"},
      {"Min", "Clamping"},           {"Max", "Clamping"},           {"Clamp", "Clamping"},
      {"WrapOver", "Clamping"},      {"Random", "Random"},          {"Chance", "Random"},
      {"ChanceConditional", "Random"}, {"Count", "Array"},          {"IsEmpty", "Array"},
      {"IsNotEmpty", "Array"},       {"Contains", "Array"},         {"IndexOf", "Array"},
      {"Index", "Array"},            {"Distance", "Distance"},      {"DistanceTo", "Distance"},
      {"IsWithinRange", "Distance"}, {"DirectionTo", "Direction"},  {"DirectionFrom", "Direction"},
      {"GetPosition", "Position"},   {"GetPositions", "Position"},  {"AveragePosition", "Array"},
      {"IsNull", "Object"},          {"IsNotNull", "Object"},       {"IsActor", "Object"},
      {"AnyActorsAt", "Any At"},     {"IsCoverFree", "Cover"},      {"FindGrenades", "Find"},
      {"AnyCoverAt", "Any At"},      {"AnyInvisibleCoverAt", "Any At"}, {"AnyGrenadesAt", "Any At"},
      {"CanEquip", "Weapon"},        {"Raycast", "Raycasting"},     {"IsRaycastObstructed", "Raycasting"},
      {"IsRaycastNotObstructed", "Raycasting"}, {"IsPositionVisible", "Raycasting"},
      {"IsPositionObstructed", "Raycasting"}, {"IsObjectVisible", "Raycasting"},
      {"IsObjectObstructed", "Raycasting"}, {"GetTopPosition", "BaseActor"},
      {"GetStandingTopPosition", "BaseActor"}, {"GroundPositionAt", "Position"},
      {"GetAnimatorBool", "Animator"}, {"GetAnimatorFloat", "Animator"},
  };
  for (const auto& [name, folder] : classes) {
    SCOPED_TRACE(name);
    const AttachmentClass* c = FindAttachmentClass(std::string(kAttachmentTypePrefix) + name);
    // Stops the test before the null pointer is used. The check for a folder below does the same
    // for reading an empty optional. Classes after the first failure are then not looked at.
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->Folder.has_value());
    EXPECT_EQ(*c->Folder, folder);
    EXPECT_TRUE(c->Info->IsA(BaseExpression::StaticClass()));
  }
  // These two must be found in the catalogue but carry no folder, so code that reads Folder has to
  // cope with an empty one.
  for (const char* noFolder : {"Conditional", "CanThrowAt"}) {
    const AttachmentClass* c = FindAttachmentClass(std::string(kAttachmentTypePrefix) + noFolder);
    ASSERT_NE(c, nullptr) << noFolder;
    EXPECT_FALSE(c->Folder.has_value()) << noFolder;
  }
  const AttachmentClass* find = FindAttachmentClass("Flintmarch.AI.FindActors");
  ASSERT_NE(find, nullptr);
  // The size is asserted before the elements are read, as index 4 would otherwise run past the
  // end. The two names also fix the order, with Position first and IncludeSelf last.
  ASSERT_EQ(find->Parameters.size(), 5u);
  EXPECT_EQ(find->Parameters[0].Name, "Position");
  EXPECT_EQ(find->Parameters[4].Name, "IncludeSelf");
  FindActors defaults;
  // A builtin value is referred to by a negative ID, the negated number of its enumerator. This
  // keeps it apart from 0, which SaveValue takes as no variable.
  EXPECT_EQ(defaults.Position.ID, -static_cast<int>(BuiltinValue::SelfPosition));
  // These defaults apply wherever a FindActors node leaves the fields unset: a radius of 30
  // reaches an actor 3 away but not one 50 away, and All filters out neither side.
  EXPECT_EQ(defaults.Radius.Float(), 30.0f);
  EXPECT_EQ(defaults.Team.Team(), ActorTeam::All);
}

}  // namespace
}  // namespace Flintmarch::AI::ExpressionTest
