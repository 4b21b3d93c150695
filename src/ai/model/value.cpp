/*
 * Builds, compares, hashes and prints the variant that carries graph data. Constructors pack
 * numbers, booleans and enums into Vector.x, and the typed views and display code read them back
 * from there, so both sides must agree on that packing. Enum texts come from tables indexed by the
 * enum's number, which ties table order to the declarations. The two comparisons differ in
 * tolerance and in how they treat IDs, and both walk arrays through one shared helper. Array
 * storage is shared between copies, which governs how appending behaves.
 */
#include "ai/model/value.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

#include "ai/model/brain.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

namespace {

template <std::size_t N>
std::string NameOrNumber(std::int32_t n, const char* const (&names)[N], std::int32_t first = 0) {
  // The subtraction is done in 64 bits because the smallest 32-bit number minus a `first` of 1
  // would overflow. With `first` 1, number 1 gives index 0 and the first name, while number 0
  // gives index -1 and prints as "0".
  const std::int64_t index = std::int64_t{n} - first;
  if (index >= 0 && index < static_cast<std::int64_t>(N)) return names[index];
  return std::to_string(n);
}

// Entries must stay in the numeric order of ValueType, since the enum's number is the index; an
// entry inserted in the middle shifts the names of all later types.
constexpr const char* kValueTypeNames[] = {"Unknown", "Float", "Vector2",   "Vector3",           "Boolean",
                                           "SceneObject", "Text", "Array", "RelativeDirection", "Speed",
                                           "Facing",  "Team",  "Weapon",    "SoundClip"};
constexpr const char* kBuiltinNames[] = {
    "Self",           "SelfPosition",        "AliveTime",         "ViewDistance",     "FieldOfView",
    "Target",         "TargetPosition",      "AimTarget",         "IsTargetVisible",  "HasTarget",
    "HasNoTarget",    "TargetInvisibleTime", "TargetVisibleTime", "HealthFraction",   "IsArmed",
    "EquipppedWeaponType", "TotalBulletsLeft", "LoadedBulletsLeft", "IsAlive",        "HasMelee",
    "IsInCover"};
// Runs parallel to kBuiltinNames, both starting at built-in number 1, so a new built-in needs an
// entry at the same place in each. TargetPosition is 7 and sits at index 6, a Vector3.
constexpr ValueType kBuiltinTypes[] = {
    ValueType::SceneObject, ValueType::Vector3, ValueType::Float,   ValueType::Float,   ValueType::Float,
    ValueType::SceneObject, ValueType::Vector3, ValueType::Vector3, ValueType::Boolean, ValueType::Boolean,
    ValueType::Boolean,     ValueType::Float,   ValueType::Float,   ValueType::Float,   ValueType::Boolean,
    ValueType::Weapon,      ValueType::Float,   ValueType::Float,   ValueType::Boolean, ValueType::Boolean,
    ValueType::Boolean};
constexpr const char* kTeamNames[] = {"All", "Friendly", "Enemy"};
constexpr const char* kVariableClassNames[] = {"Listed", "Visible", "Parameter"};
constexpr const char* kDirectionNames[] = {"Forward",      "ForwardRight", "Right", "BackwardRight",
                                           "Backward",     "BackwardLeft", "Left",  "ForwardLeft"};
constexpr const char* kSpeedNames[] = {"Walk", "Run", "Sprint"};
constexpr const char* kFacingNames[] = {"None", "Front", "Back", "Left", "Right"};
constexpr const char* kWeaponNames[] = {"Pistol", "Rifle", "Shotgun", "Sniper", "Fist", "Machete"};

// The enums passed here are declared over a 32-bit signed integer, so the cast loses nothing, even
// for a number that is no member.
std::int32_t N(auto e) { return static_cast<std::int32_t>(e); }

// 1e-5 squared, as the float it rounds to.
constexpr float kSqrEpsilon = 9.9999994e-11f;

// Folds one more hash into the seed. The shifted seed makes the result depend on order, so the
// same number held by two different fields contributes differently.
std::size_t Mix(std::size_t seed, std::size_t h) {
  return seed ^ (h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

std::string EnumText(ValueType v) { return NameOrNumber(N(v), kValueTypeNames); }
std::string EnumText(BuiltinValue v) { return NameOrNumber(N(v), kBuiltinNames, 1); }
std::string EnumText(ActorTeam v) { return NameOrNumber(N(v), kTeamNames); }
std::string EnumText(VariableClass v) { return NameOrNumber(N(v), kVariableClassNames); }
// Value::Direction() casts whatever number is stored, so a non-member can arrive here; 9 is past
// the eight names and prints as "9".
std::string EnumText(Direction v) { return NameOrNumber(N(v), kDirectionNames); }
std::string EnumText(CharacterSpeed v) { return NameOrNumber(N(v), kSpeedNames); }
std::string EnumText(CharacterFacing v) { return NameOrNumber(N(v), kFacingNames); }
std::string EnumText(WeaponType v) { return NameOrNumber(N(v), kWeaponNames); }

ValueType GetBuiltinType(BuiltinValue b) {
  const std::int32_t n = N(b);
  // The bounds are checked before the table is read because the number may come from a cast: 0 and
  // 22 both give Unknown, 21 reads the last entry.
  if (n < 1 || n > static_cast<std::int32_t>(std::size(kBuiltinTypes))) return ValueType::Unknown;
  return kBuiltinTypes[n - 1];
}

// Both bounds are exclusive. The lower one is the next float below -2147483648, so the smallest
// integer itself still converts. The test is written negated because NaN fails both comparisons
// and must land in the fallback branch.
std::int32_t FloatToInt(float f) {
  // The range check is on the float itself, so no out-of-range conversion
  // (undefined behaviour in C++) ever happens.
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

// NaN, the infinities and zero are dealt with first, as they have no digits and exponent to lay
// out. Negative zero keeps its sign and prints as "-0".
std::string FloatText(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  if (f == 0.0f) return std::signbit(f) ? "-0" : "0";
  // Shortest round-trip digits in scientific form, then laid out the way the
  // platform prints floats by default.
  char buf[64];
  // Without a precision argument, to_chars writes the fewest digits that read back as the same
  // float: 1234.5 becomes "1.2345e+03".
  const auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const auto e = sci.find('e');
  std::string mantissa = sci.substr(0, e);
  // The exponent text carries its sign and a leading zero, such as "+03" or "-04"; stoi accepts
  // both and reads decimal.
  const int exponent = std::stoi(sci.substr(e + 1));
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  // With the point dropped, the digits stand for d.ddd times ten to the exponent, so each layout
  // below only has to place a point or zeros. For 1234.5 they are "12345" with exponent 3.
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  std::string out = negative ? "-" : "";
  // Exponent form: 15000000 has digits "15" and exponent 7, giving "1.5E+07". The exponent is
  // padded to at least two digits, and a single digit gets no point. An exponent of -5 still takes
  // the plain form, so 1e-5 prints as "0.00001".
  if (exponent >= 7 || exponent < -5) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    const int a = exponent < 0 ? -exponent : exponent;
    out += exponent < 0 ? "E-" : "E+";
    if (a < 10) out += "0";
    out += std::to_string(a);
  } else if (exponent >= 0) {
    // An exponent of 3 means four digits before the point, so "12345" splits into "1234.5". With
    // too few digits zeros fill up: 200 has digit "2" and exponent 2, needs three places and gets
    // "00".
    const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits + std::string(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
  } else {
    // One zero fewer than the negated exponent follows the point: 0.00012 has digits "12" and
    // exponent -4, so three zeros give "0.00012".
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return out;
}

bool SameEngineObject(const Holdout::ObjectRef& a, const Holdout::ObjectRef& b) { return a.Get() == b.Get(); }

// The caller picks the type, and nothing checks that it suits a vector payload.
Value::Value(Holdout::Vector3 v, ValueType t) : Type(t), Vector(v) {}
Value::Value(const Holdout::Ref<Holdout::GameObject>& sceneObject)
    : Type(ValueType::SceneObject), Object(sceneObject.untyped()) {}
Value::Value(Holdout::GameObject* sceneObject) : Type(ValueType::SceneObject), Object(sceneObject) {}
Value::Value(const Holdout::AudioClip& soundClip)
    : Type(ValueType::SoundClip), Vector(soundClip.length, 0, 0), Text(soundClip.name) {}
Value::Value(std::string text) : Type(ValueType::Text), Text(std::move(text)) {}
// A null pointer becomes an empty Text, since building a std::string from null is undefined.
Value::Value(const char* text) : Type(ValueType::Text), Text(text ? text : "") {}
// The count is kept as a float in Vector.x, where Count() reads it, and is not checked against the
// storage size; readers must allow for a count beyond the storage.
Value::Value(ValueArray array, int count, ValueType subType)
    : Type(ValueType::Array),
      Vector(static_cast<float>(count), 0, 0),
      Array(array ? std::move(array) : std::make_shared<ValueList>()),
      SubType(subType) {}
Value::Value(Holdout::Vector2 v) : Type(ValueType::Vector2), Vector(v.x, v.y, 0) {}
Value::Value(float f) : Type(ValueType::Float), Vector(f, 0, 0) {}
Value::Value(bool b) : Type(ValueType::Boolean), Vector(b ? 1.0f : 0.0f, 0, 0) {}
// Enum numbers this small are exact in a float, so Int() returns the same number: BackwardLeft is
// stored as 5.0 and read back as 5.
Value::Value(AI::Direction d) : Type(ValueType::RelativeDirection), Vector(static_cast<float>(N(d)), 0, 0) {}
Value::Value(CharacterSpeed s) : Type(ValueType::Speed), Vector(static_cast<float>(N(s)), 0, 0) {}
Value::Value(CharacterFacing f) : Type(ValueType::Facing), Vector(static_cast<float>(N(f)), 0, 0) {}
Value::Value(ActorTeam t) : Type(ValueType::Team), Vector(static_cast<float>(N(t)), 0, 0) {}
Value::Value(WeaponType w) : Type(ValueType::Weapon), Vector(static_cast<float>(N(w)), 0, 0) {}

Value Value::Variable(ValueType type, std::int32_t id) {
  AI::Value v;
  v.Type = type;
  v.ID = id;
  return v;
}

// The sign of ID tells built-ins from variables, so SelfPosition, number 2, becomes ID -2. Type
// stays Unknown here; GetBuiltinType supplies it from the number.
Value Value::Builtin(BuiltinValue b) {
  AI::Value v;
  v.ID = -N(b);
  return v;
}

Holdout::ObjectRef Value::SceneObject() const {
  const Holdout::Object* o = Object.Get();
  // The cast yields null for an absent object as well as for one of another class, so both cases
  // end in an empty reference.
  return dynamic_cast<const Holdout::GameObject*>(o) ? Object : Holdout::ObjectRef();
}

namespace {
// Arrays match when their counts do and every element matches by `same`; a
// count beyond the storage compares the missing elements as defaults.
bool SameElements(const AI::Value& x, const AI::Value& y, bool (AI::Value::*same)(const AI::Value&) const) {
  // `same` is the caller's own comparison, so nested arrays are compared by the same rules at
  // every depth. With count 3 over two stored elements, index 2 reads as `empty`. If both sides
  // lack that element, IsEqual accepts the pair, but Equals does not, because it rejects two
  // Unknown values.
  const int count = x.Count();
  if (count != y.Count()) return false;
  const AI::Value empty;
  auto at = [&empty](const AI::Value& v, int i) -> const AI::Value& {
    return v.Array && i < static_cast<int>(v.Array->size()) ? (*v.Array)[static_cast<std::size_t>(i)] : empty;
  };
  for (int i = 0; i < count; ++i)
    if (!(at(x, i).*same)(at(y, i))) return false;
  return true;
}
}  // namespace

bool Value::IsEqual(const AI::Value& other) const {
  // This comes before the type check, so two references to one variable are equal even when their
  // expected types differ.
  if (ID > 0) return ID == other.ID;
  if (Type != other.Type) return false;
  switch (Type) {
    case ValueType::Unknown:
      // With no type to say which payload counts, the vector, the object and the array are all
      // compared. Arrays match here only when they share the same storage, not when their elements
      // agree.
      return (Vector - other.Vector).sqrMagnitude() < kSqrEpsilon &&
             SameEngineObject(SceneObject(), other.SceneObject()) && Array == other.Array;
    case ValueType::Float:
      // Exact, unlike the vector cases: a sum that misses by one rounding step differs, and NaN
      // differs from itself.
      return Vector.x == other.Vector.x;
    case ValueType::Vector2:
      // Squared lengths are compared to avoid a square root. A gap of 0.000002 squares to 4e-12
      // and passes; a gap of 0.0001 squares to 1e-8 and fails.
      return (Vector2() - other.Vector2()).sqrMagnitude() < kSqrEpsilon;
    case ValueType::Vector3:
      return (Vector - other.Vector).sqrMagnitude() < kSqrEpsilon;
    case ValueType::Boolean:
      return Bool() == other.Bool();
    case ValueType::SceneObject:
      return SameEngineObject(SceneObject(), other.SceneObject());
    case ValueType::SoundClip:
      return SoundClip() == other.SoundClip();
    case ValueType::Text:
      return Text == other.Text;
    case ValueType::Array:
      return SameElements(*this, other, &AI::Value::IsEqual);
    case ValueType::RelativeDirection:
    case ValueType::Speed:
    case ValueType::Facing:
    case ValueType::Team:
    case ValueType::Weapon:
      return Int() == other.Int();
  }
  return false;
}

bool Value::Equals(const AI::Value& other) const {
  if (Type != other.Type) return false;
  switch (Type) {
    case ValueType::Unknown:
      return false;
    case ValueType::Float:
      // 1.0 and 1.0005 match, 1.0 and 1.002 do not.
      return eq(Vector.x, other.Vector.x);
    case ValueType::Vector2:
      return eq(Vector.x, other.Vector.x) && eq(Vector.y, other.Vector.y);
    case ValueType::Vector3:
      // Each axis has its own tolerance, so vectors 0.0009 apart on all three axes match although
      // they lie about 0.0016 apart.
      return eq(Vector.x, other.Vector.x) && eq(Vector.y, other.Vector.y) && eq(Vector.z, other.Vector.z);
    case ValueType::Boolean:
      return Bool() == other.Bool();
    case ValueType::SceneObject:
      return SameEngineObject(SceneObject(), other.SceneObject());
    case ValueType::SoundClip:
      return SoundClip() == other.SoundClip();
    case ValueType::Text:
      return Text == other.Text;
    case ValueType::Array:
      return SameElements(*this, other, &AI::Value::Equals);
    case ValueType::RelativeDirection:
    case ValueType::Speed:
    case ValueType::Facing:
    case ValueType::Team:
    case ValueType::Weapon:
      return Int() == other.Int();
  }
  return false;
}

// Follows the raw fields, editor rectangle included, and not IsEqual or Equals: two values those
// accept as equal within tolerance can hash differently, so neither suits a hash table keyed by
// this.
std::size_t Value::GetHashCode() const {
  std::size_t h = std::hash<std::int32_t>{}(N(Type));
  h = Mix(h, std::hash<std::int32_t>{}(ID));
  for (float f : {Vector.x, Vector.y, Vector.z}) h = Mix(h, std::hash<float>{}(f));
  h = Mix(h, std::hash<const void*>{}(Object.world()));
  // The generation is shifted above the slot, so handles with the same slot but different
  // generations feed different numbers into the hash.
  h = Mix(h, std::hash<std::uint64_t>{}((std::uint64_t{Object.generation()} << 32) | Object.slot()));
  h = Mix(h, std::hash<std::string>{}(Text));
  h = Mix(h, std::hash<const void*>{}(Array.get()));
  h = Mix(h, std::hash<std::int32_t>{}(N(SubType)));
  for (float f : {LocalEditorRect.x, LocalEditorRect.y, LocalEditorRect.width, LocalEditorRect.height})
    h = Mix(h, std::hash<float>{}(f));
  return h;
}

void Value::Add(ValueArray& array, int& count, const AI::Value& value) {
  if (!array) {
    array = std::make_shared<ValueList>(1, value);
    count = 1;
    return;
  }
  const int length = static_cast<int>(array->size());
  // Spare room is filled in place, which copies sharing the storage can see. With three stored
  // elements and count 2, index 2 is overwritten and count becomes 3; the next call finds no room
  // and takes the path below.
  if (count >= 0 && count < length) {
    (*array)[count] = value;
    ++count;
    return;
  }
  // Fresh storage, so that copies still holding the old storage keep seeing it unchanged.
  auto grown = std::make_shared<ValueList>(*array);
  grown->push_back(value);
  array = std::move(grown);
  // Derived from the storage rather than from the old count, which brings an out-of-range count
  // back in line: count 5 over three elements appends at index 3 and becomes 4.
  count = length + 1;
}

std::string Value::GetText(const Brain& brain) const {
  // References are named by the brain, so their own type and payload are not consulted. Constant
  // arrays and weapons have no case below and show as "Unknown".
  if (ID != 0) return brain.GetText(ID);
  switch (Type) {
    case ValueType::Float:
      return FloatText(Vector.x);
    case ValueType::Vector2:
      return "[" + FloatText(Vector.x) + ", " + FloatText(Vector.y) + "]";
    case ValueType::Vector3:
      return "[" + FloatText(Vector.x) + ", " + FloatText(Vector.y) + ", " + FloatText(Vector.z) + "]";
    case ValueType::Boolean:
      return Bool() ? "True" : "False";
    case ValueType::SceneObject:
      return "Object";
    case ValueType::Text:
      return Text;
    case ValueType::RelativeDirection:
      return EnumText(Direction());
    case ValueType::Speed:
      return EnumText(Speed());
    case ValueType::Facing:
      return EnumText(Facing());
    case ValueType::Team:
      return EnumText(Team());
    case ValueType::SoundClip:
      return "Sound";
    default:
      return "Unknown";
  }
}

}  // namespace Flintmarch::AI
