/*
 * Pins down how a Value behaves when it is read, built, compared, hashed, appended to an array and
 * turned into a caption. A value carries a type tag, an ID and a payload: numbers, booleans and
 * enums sit in the vector's x, while text, array storage, scene objects and sound clips have their
 * own accessors. The tag and the payload are independent, so several tests pair a tag with a
 * payload that its usual constructor would not produce. The engine object test needs a World, and
 * the caption tests need a Brain, because a referenced ID gets its name there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/model/brain.h"
#include "ai/model/test_attachments.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {
namespace {

using Holdout::Vector2;
using Holdout::Vector3;

Value FloatValue(float f) { return Value(f); }

// Int() and Count() share one expectation per row, so both must convert x alike. Fractions are
// dropped rather than floored: -2.9 gives -2, not -3. A float outside the int range, such as 3e9
// against a maximum of 2147483647, gives the smallest int whatever its sign, as does NaN. A plain
// C++ cast of such a float is undefined behaviour, so the views cannot rely on one. The last row
// is the smallest int itself, which a float holds exactly.
TEST(ValueViews, IntegerViewsTruncateTowardZeroAndReadInfinityAsTheSmallestInt) {
  struct Case {
    float x;
    int expected;
  };
  const Case cases[] = {
      {2.9f, 2},
      {-2.9f, -2},
      {0.5f, 0},
      {-0.5f, 0},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::min()},
      {-std::numeric_limits<float>::infinity(), std::numeric_limits<int>::min()},
      {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<int>::min()},
      {3e9f, std::numeric_limits<int>::min()},
      {-2147483648.0f, std::numeric_limits<int>::min()},
  };
  for (const Case& c : cases) {
    const Value v = FloatValue(c.x);
    EXPECT_EQ(v.Int(), c.expected) << c.x;
    EXPECT_EQ(v.Count(), c.expected) << c.x;
  }
}

// Bool() goes through the integer view instead of testing the float against zero. So 0.5 truncates
// to 0 and reads false, while infinity becomes the smallest int, which is not zero, and reads
// true.
TEST(ValueViews, BoolReadsTheIntegerViewAndTheConstructorStoresExactlyOneOrZero) {
  EXPECT_FALSE(FloatValue(0.5f).Bool());
  EXPECT_TRUE(FloatValue(-1.0f).Bool());
  EXPECT_TRUE(FloatValue(std::numeric_limits<float>::infinity()).Bool());
  EXPECT_EQ(Value(true).Vector.x, 1.0f);
  EXPECT_EQ(Value(false).Vector.x, 0.0f);
  EXPECT_EQ(Value(true).Type, ValueType::Boolean);
}

// Setters change the payload and leave the tag and ID alone, so a variable reference stays a
// reference after three writes of other kinds.
TEST(ValueViews, ViewsTouchOnlyThePayload) {
  Value v = Value::Variable(ValueType::Float, 7);
  v.SetVector2({1, 2});
  v.SetDirection(Direction::Left);
  v.SetBool(true);
  EXPECT_EQ(v.Type, ValueType::Float);
  EXPECT_EQ(v.ID, 7);
  EXPECT_FALSE(v.IsConstant());
  Value w(Vector3(5, 6, 7), ValueType::Vector3);
  // SetVector2 replaces x and y and keeps z: (5, 6, 7) becomes (1, 2, 7).
  w.SetVector2({1, 2});
  EXPECT_EQ(w.Vector, Vector3(1, 2, 7));
  w.SetWeapon(WeaponType::Sniper);
  EXPECT_EQ(w.Weapon(), WeaponType::Sniper);
  EXPECT_EQ(w.Type, ValueType::Vector3);
}

// Each way of making a value must leave tag, ID and payload consistent. Variables carry the
// positive ID they were given, and built-ins a negative one with the tag Unknown.
TEST(ValueConstruction, FactoriesAndConstructorsSetTypeIdAndPayload) {
  const Value var = Value::Variable(ValueType::Float, 7);
  EXPECT_FALSE(var.IsConstant());
  EXPECT_EQ(var.Type, ValueType::Float);
  EXPECT_EQ(var.ID, 7);
  EXPECT_EQ(var.Vector, Vector3());

  const Value builtin = Value::Builtin(BuiltinValue::SelfPosition);
  EXPECT_EQ(builtin.Type, ValueType::Unknown);
  EXPECT_EQ(builtin.ID, -2);

  const Value v2(Vector2(1, 2.5f));
  EXPECT_EQ(v2.Type, ValueType::Vector2);
  EXPECT_EQ(v2.Vector, Vector3(1, 2.5f, 0));
  EXPECT_EQ(Value(Direction::BackwardLeft).Type, ValueType::RelativeDirection);
  // Enum constants are stored as their number in x, so reordering the enumerators changes stored
  // payloads; BackwardLeft is expected at 5.
  EXPECT_EQ(Value(Direction::BackwardLeft).Vector.x, 5.0f);
  EXPECT_EQ(Value(CharacterSpeed::Sprint).Type, ValueType::Speed);
  EXPECT_EQ(Value(CharacterFacing::Back).Type, ValueType::Facing);
  EXPECT_EQ(Value(ActorTeam::Enemy).Type, ValueType::Team);
  EXPECT_EQ(Value(WeaponType::Machete).Vector.x, 5.0f);
  EXPECT_EQ(Value("abc").Type, ValueType::Text);
  EXPECT_EQ(Value("abc").Text, "abc");

  // The storage holds three elements but the value counts two: the count belongs to the value and
  // may be smaller than the vector's size. The storage pointer is kept, not cloned.
  auto storage = std::make_shared<ValueList>(3);
  const Value array(storage, 2, ValueType::Float);
  EXPECT_EQ(array.Type, ValueType::Array);
  EXPECT_EQ(array.Count(), 2);
  EXPECT_EQ(array.SubType, ValueType::Float);
  EXPECT_EQ(array.Array, storage);
  // Absent storage becomes fresh empty storage rather than a broken value.
  EXPECT_NE(Value(nullptr, 0, ValueType::Float).Array, nullptr);

  const Value empty;
  EXPECT_TRUE(empty.IsConstant());
  EXPECT_EQ(empty.Type, ValueType::Unknown);
  EXPECT_EQ(empty.LocalEditorRect, Rect());
}

// Copying a value copies the pointer to its array, not the elements, so a write through b shows up
// in a. Code that needs an independent array has to make new storage itself.
TEST(ValueConstruction, CopiesShareArrayStorage) {
  Value a(std::make_shared<ValueList>(2), 2, ValueType::Float);
  Value b = a;
  (*b.Array)[1] = Value(4.0f);
  EXPECT_EQ((*a.Array)[1].Float(), 4.0f);
}

// The two comparisons are not interchangeable, and neither is uniformly stricter. IsEqual accepts
// two references with the same positive ID even when their types differ, where Equals refuses
// them; for different IDs of one type the answers swap. Two default values are equal under IsEqual
// but not under Equals.
TEST(ValueEquality, IsEqualAndEqualsFollowTheirTolerances) {
  struct Case {
    const char* name;
    Value a, b;
    bool isEqual, equals;
  };
  // The closest float above 1 differs by about 1.2e-7. IsEqual tells the two apart, so it compares
  // floats exactly, while Equals accepts them and even 1.0009, but not 1.01.
  const float next = std::nextafter(1.0f, 2.0f);
  const Case cases[] = {
      {"same positive id, other types", Value::Variable(ValueType::Float, 4), Value::Variable(ValueType::Text, 4), true,
       false},
      {"different ids", Value::Variable(ValueType::Float, 4), Value::Variable(ValueType::Float, 5), false, true},
      {"built-ins are never compared", Value::Builtin(BuiltinValue::Self), Value::Builtin(BuiltinValue::Target), true,
       false},
      {"vector3 within 1e-5", Value(Vector3(0, 0, 0), ValueType::Vector3), Value(Vector3(0, 0, 1e-6f), ValueType::Vector3),
       true, true},
      {"vector3 beyond 1e-5", Value(Vector3(0, 0, 0), ValueType::Vector3), Value(Vector3(0, 0, 1e-4f), ValueType::Vector3),
       false, true},
      {"float next above 1", Value(1.0f), Value(next), false, true},
      {"float 1 and 1.01", Value(1.0f), Value(1.01f), false, false},
      {"float 1 and 1.0009", Value(1.0f), Value(1.0009f), false, true},
      {"two defaults", Value(), Value(), true, false},
      {"types differ", Value(1.0f), Value(true), false, false},
      {"boolean 2 and 3", [] {
         // Starts as true, then has its payload overwritten with 2. It still matches true, whose
         // payload is 1, so booleans compare by truth and not by the stored number.
         Value v(true);
         v.Vector.x = 2;
         return v;
       }(),
       Value(true), true, true},
      {"vector2 ignores z", Value(Vector3(1, 2, 3), ValueType::Vector2), Value(Vector3(1, 2, 9), ValueType::Vector2), true,
       true},
      {"text", Value("a"), Value("a"), true, true},
      {"text differs", Value("a"), Value("b"), false, false},
      {"team integer view", Value(Vector3(2.7f, 0, 0), ValueType::Team), Value(ActorTeam::Enemy), true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.IsEqual(c.b), c.isEqual) << c.name;
    EXPECT_EQ(c.a.Equals(c.b), c.equals) << c.name;
  }
}

// Elements past the count take no part. The two lists differ at index 2 alone, 9 against 5, so
// they match with a count of 2 and differ with a count of 3. Unequal counts differ even when the
// shared elements match, and two empty counts match whatever the storage holds.
TEST(ValueEquality, ArraysCompareTheirCountedElements) {
  auto a = std::make_shared<ValueList>(ValueList{Value(1.0f), Value(2.0f), Value(9.0f)});
  auto b = std::make_shared<ValueList>(ValueList{Value(1.0f), Value(2.0f), Value(5.0f)});
  EXPECT_TRUE(Value(a, 2, ValueType::Float).IsEqual(Value(b, 2, ValueType::Float)));
  EXPECT_FALSE(Value(a, 3, ValueType::Float).IsEqual(Value(b, 3, ValueType::Float)));
  EXPECT_FALSE(Value(a, 2, ValueType::Float).IsEqual(Value(b, 1, ValueType::Float)));
  EXPECT_TRUE(Value(a, 0, ValueType::Float).IsEqual(Value(b, 0, ValueType::Float)));
  EXPECT_TRUE(Value(a, 3, ValueType::Float).Equals(Value(a, 3, ValueType::Float)));
  // A count past the storage reads the missing elements as defaults instead
  // of reading out of bounds.
  EXPECT_TRUE(Value(a, 5, ValueType::Float).IsEqual(Value(a, 5, ValueType::Float)));
  // Unknown values compare array storage identity.
  Value u1, u2;
  // Both values keep the tag Unknown, so the element comparison used above for the Array tag does
  // not apply. Here a and b differ, and the result turns true once both hold the same pointer.
  u1.Array = a;
  u2.Array = b;
  EXPECT_FALSE(u1.IsEqual(u2));
  u2.Array = a;
  EXPECT_TRUE(u1.IsEqual(u2));
}

// A value holding an object that has since been destroyed must behave like one that never held
// any, under both comparisons.
TEST(ValueEquality, EngineObjectsCompareByIdentityAndDestroyedOnesAsAbsent) {
  Holdout::World world;
  Holdout::GameObject& a = world.CreateGameObject("a");
  Holdout::GameObject& b = world.CreateGameObject("b");
  // The cast gives the null a GameObject pointer type, which selects the scene object constructor.
  const Value va(&a), vb(&b), none(static_cast<Holdout::GameObject*>(nullptr));
  EXPECT_TRUE(va.IsEqual(Value(&a)));
  EXPECT_FALSE(va.IsEqual(vb));
  EXPECT_FALSE(va.IsEqual(none));
  EXPECT_TRUE(va.Equals(Value(&a)));
  EXPECT_TRUE(va.SceneObject().IsSet());
  EXPECT_TRUE(va.SoundClip().empty());
  // va was built while the object was alive, so the checks below show that it notices the
  // destruction and yields null instead of a stale pointer.
  world.DestroyImmediate(&a);
  EXPECT_EQ(va.SceneObject().Get(), nullptr);
  EXPECT_TRUE(va.IsEqual(none));
  EXPECT_TRUE(va.Equals(none));
}

// Clips are compared by content, since separately built clips with the same name and length match.
// As with the other setters, SetSoundClip stores the clip and leaves the tag as it was.
TEST(ValueEquality, SoundClipsCompareByTheClipTheyName) {
  const Value click(Holdout::AudioClip{"click", 0.2f});
  EXPECT_EQ(click.Type, ValueType::SoundClip);
  EXPECT_EQ(click.SoundClip(), (Holdout::AudioClip{"click", 0.2f}));
  EXPECT_TRUE(click.IsEqual(Value(Holdout::AudioClip{"click", 0.2f})));
  EXPECT_FALSE(click.IsEqual(Value(Holdout::AudioClip{"boom", 0.2f})));
  EXPECT_TRUE(click.Equals(Value(Holdout::AudioClip{"click", 0.2f})));
  EXPECT_FALSE(click.Equals(Value(Holdout::AudioClip{})));
  Value v;
  v.SetSoundClip({"music", 92.5f});
  EXPECT_EQ(v.Type, ValueType::Unknown);
  EXPECT_EQ(v.SoundClip().name, "music");
}

// The editor rectangle takes part in the hash, so two values with the same type and payload can
// still hash differently.
TEST(ValueHash, EqualFieldsGiveEqualHashes) {
  Value a(Vector3(1, 2, 3), ValueType::Vector3);
  Value b(Vector3(1, 2, 3), ValueType::Vector3);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  b.LocalEditorRect.width = 3;
  EXPECT_NE(a.GetHashCode(), b.GetHashCode());
}

// Add takes the storage and the count by reference and may replace or update both. A null array
// gets storage on the first call.
TEST(ValueAdd, GrowsByExactlyOneElementAndFillsSpareRoomFirst) {
  ValueArray array;
  int count = 0;
  Value::Add(array, count, Value(1.0f));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->size(), 1u);
  EXPECT_EQ(count, 1);
  // Appends 2, 3 and 4 after the initial 1, so index 3 holds 4. The size equals the count after
  // four appends, which shows that no spare capacity is left in the list.
  for (int i = 0; i < 3; ++i) Value::Add(array, count, Value(2.0f + i));
  EXPECT_EQ(array->size(), 4u);
  EXPECT_EQ(count, 4);
  EXPECT_EQ((*array)[3].Float(), 4.0f);

  ValueArray roomy = std::make_shared<ValueList>(3);
  // Keeps the original pointer to prove that an append into spare room does not reallocate. With a
  // size of 3 and 1 used, the new element lands at index 1 and the size stays 3.
  const ValueArray same = roomy;
  int used = 1;
  Value::Add(roomy, used, Value(8.0f));
  EXPECT_EQ(roomy, same);
  EXPECT_EQ(roomy->size(), 3u);
  EXPECT_EQ(used, 2);
  EXPECT_EQ((*roomy)[1].Float(), 8.0f);
}

TEST(ValueText, ConstantsAreCaptionedByType) {
  const Brain brain;
  struct Case {
    Value v;
    const char* text;
  };
  Value team(Vector3(2, 0, 0), ValueType::Team);
  // No direction has the number 12, so the caption falls back to the number itself.
  Value oddDirection(Vector3(12, 0, 0), ValueType::RelativeDirection);
  const Case cases[] = {
      {Value(1.5f), "1.5"},
      {Value(2.0f), "2"},
      {Value(-0.25f), "-0.25"},
      {Value(1e7f), "1E+07"},
      {Value(123456.0f), "123456"},
      {Value(0.0001f), "0.0001"},
      {Value(1e-6f), "1E-06"},
      {Value(0.1f), "0.1"},
      {Value(Vector2(1, 2.5f)), "[1, 2.5]"},
      {Value(Vector3(1, 2, 3), ValueType::Vector3), "[1, 2, 3]"},
      {Value(true), "True"},
      {Value(false), "False"},
      {Value("hello"), "hello"},
      {Value(WeaponType::Rifle), "Unknown"},
      {Value(std::make_shared<ValueList>(), 0, ValueType::Float), "Unknown"},
      {team, "Enemy"},
      {Value(CharacterSpeed::Run), "Run"},
      {Value(CharacterFacing::Right), "Right"},
      {Value(Direction::ForwardLeft), "ForwardLeft"},
      {oddDirection, "12"},
      {Value(static_cast<Holdout::GameObject*>(nullptr)), "Object"},
      {Value(Holdout::AudioClip{"click", 0.2f}), "Sound"},
      {Value(), "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.GetText(brain), c.text);
}

// A non-zero ID is captioned by what it refers to: a variable's name, a built-in's name, or the
// saving expression with its type. A positive ID that the brain does not hold gives None.
TEST(ValueText, ReferencesAreCaptionedByTheBrain) {
  Brain brain;
  const int alert = brain.AddVariable(ValueType::Boolean, "Alert", VariableClass::Listed);
  const int save = brain.AddExpression(-1, 0, std::make_unique<Testing::TestSave>(), {});
  EXPECT_EQ(Value::Variable(ValueType::Boolean, alert).GetText(brain), "Alert");
  EXPECT_EQ(Value::Builtin(BuiltinValue::SelfPosition).GetText(brain), "SelfPosition");
  EXPECT_EQ(Value::Builtin(BuiltinValue::EquipppedWeaponType).GetText(brain), "EquipppedWeaponType");
  EXPECT_EQ(Value::Variable(ValueType::Unknown, save).GetText(brain), "SaveValue(Unknown)");
  EXPECT_EQ(Value::Variable(ValueType::Float, 99).GetText(brain), "None");
  Value notBuiltin;
  // A negative ID beyond the built-ins is captioned with its sign dropped, so -40 reads 40.
  notBuiltin.ID = -40;
  EXPECT_EQ(notBuiltin.GetText(brain), "40");
}

}  // namespace
}  // namespace Flintmarch::AI
