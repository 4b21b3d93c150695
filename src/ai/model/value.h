#pragma once
// The one variant record through which every datum of the graph AI flows:
// a constant of one of the value types (ID 0), a reference to a variable or
// expression of the brain (ID > 0), or a reference to a built-in value that
// the agent's runtime computes (ID < 0, the negated BuiltinValue).
//
// Values are copied whole; only the element storage of an Array is shared,
// so an element written through one copy is seen through every copy.
//
// Scene objects are held by engine handle (Object), which reads as none once
// the object is destroyed. Sound clips are engine assets named by value
// (Holdout::AudioClip), so a SoundClip keeps its clip's name in Text and its
// length in Vector.x; that way a brain can store one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/math/vector.h"
#include "engine/scene/object.h"

namespace Flintmarch::AI {

class Brain;

enum class ValueType : std::int32_t {
  Unknown = 0,
  Float = 1,
  Vector2 = 2,
  Vector3 = 3,
  Boolean = 4,
  SceneObject = 5,
  Text = 6,
  Array = 7,
  RelativeDirection = 8,
  Speed = 9,
  Facing = 10,
  Team = 11,
  Weapon = 12,
  SoundClip = 13,
};

enum class BuiltinValue : std::int32_t {
  Self = 1,
  SelfPosition = 2,
  AliveTime = 3,
  ViewDistance = 4,
  FieldOfView = 5,
  Target = 6,
  TargetPosition = 7,
  AimTarget = 8,
  IsTargetVisible = 9,
  HasTarget = 10,
  HasNoTarget = 11,
  TargetInvisibleTime = 12,
  TargetVisibleTime = 13,
  HealthFraction = 14,
  IsArmed = 15,
  EquipppedWeaponType = 16,
  TotalBulletsLeft = 17,
  LoadedBulletsLeft = 18,
  IsAlive = 19,
  HasMelee = 20,
  IsInCover = 21,
};

// Team filter relative to the agent.
enum class ActorTeam : std::int32_t { All = 0, Friendly = 1, Enemy = 2 };
// The value types that count as arithmetic, numbered as in ValueType.
enum class ArithmeticValueType : std::int32_t { Float = 1, Vector2 = 2, Vector3 = 3 };
enum class VariableClass : std::int32_t { Listed = 0, Visible = 1, Parameter = 2 };
enum class Direction : std::int32_t {
  Forward = 0,
  ForwardRight = 1,
  Right = 2,
  BackwardRight = 3,
  Backward = 4,
  BackwardLeft = 5,
  Left = 6,
  ForwardLeft = 7,
};
enum class CharacterSpeed : std::int32_t { Walk = 0, Run = 1, Sprint = 2 };
enum class CharacterFacing : std::int32_t { None = 0, Front = 1, Back = 2, Left = 3, Right = 4 };
enum class WeaponType : std::int32_t { Pistol = 0, Rifle = 1, Shotgun = 2, Sniper = 3, Fist = 4, Machete = 5 };

// Member names, or the decimal digits of a number that is no member.
std::string EnumText(ValueType v);
std::string EnumText(BuiltinValue v);
std::string EnumText(ActorTeam v);
std::string EnumText(VariableClass v);
std::string EnumText(Direction v);
std::string EnumText(CharacterSpeed v);
std::string EnumText(CharacterFacing v);
std::string EnumText(WeaponType v);

// The fixed type of each built-in; Unknown for a number that is no member.
ValueType GetBuiltinType(BuiltinValue b);

// The text a float is displayed with: the shortest digits that read back as
// the same float (1.5 gives "1.5", 2 gives "2"), in exponent form ("1E+07")
// from 1e7 up and below 1e-5, "NaN", "Infinity" and "-Infinity".
std::string FloatText(float f);

// The integer view of a float: truncation toward zero; NaN, the infinities
// and anything outside the 32-bit range read as the smallest 32-bit integer.
std::int32_t FloatToInt(float f);

// Editor layout of a box.
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  constexpr bool operator==(const Rect&) const = default;
};

class Value;
using ValueList = std::vector<Value>;
using ValueArray = std::shared_ptr<ValueList>;

class Value {
 public:
  ValueType Type = ValueType::Unknown;
  std::int32_t ID = 0;
  Holdout::Vector3 Vector;
  Holdout::ObjectRef Object;
  std::string Text;
  ValueArray Array;
  ValueType SubType = ValueType::Unknown;
  Rect LocalEditorRect;

  // The default value: a constant of type Unknown with every field zero.
  Value() = default;
  Value(Holdout::Vector3 v, ValueType t);
  explicit Value(const Holdout::Ref<Holdout::GameObject>& sceneObject);
  explicit Value(Holdout::GameObject* sceneObject);
  explicit Value(const Holdout::AudioClip& soundClip);
  explicit Value(std::string text);
  explicit Value(const char* text);
  // An Array over `array` with `count` elements in use. Absent storage is
  // replaced by fresh empty storage, so an Array value always has some.
  Value(ValueArray array, int count, ValueType subType);
  explicit Value(Holdout::Vector2 v);
  explicit Value(float f);
  explicit Value(bool b);
  explicit Value(AI::Direction d);
  explicit Value(CharacterSpeed s);
  explicit Value(CharacterFacing f);
  explicit Value(ActorTeam t);
  explicit Value(WeaponType w);

  // A reference to variable or expression `id` whose expected type is `type`.
  static AI::Value Variable(ValueType type, std::int32_t id);
  // A reference to a built-in value.
  static AI::Value Builtin(BuiltinValue b);

  // Typed views: they read and write the payload only, never Type or ID.
  bool IsConstant() const { return ID == 0; }
  bool Bool() const { return FloatToInt(Vector.x) != 0; }
  void SetBool(bool b) { Vector.x = b ? 1.0f : 0.0f; }
  std::int32_t Int() const { return FloatToInt(Vector.x); }
  void SetInt(std::int32_t i) { Vector.x = static_cast<float>(i); }
  std::int32_t Count() const { return FloatToInt(Vector.x); }
  void SetCount(std::int32_t n) { Vector.x = static_cast<float>(n); }
  float Float() const { return Vector.x; }
  void SetFloat(float f) { Vector.x = f; }
  Holdout::Vector2 Vector2() const { return {Vector.x, Vector.y}; }
  void SetVector2(Holdout::Vector2 v) {
    Vector.x = v.x;
    Vector.y = v.y;
  }
  Holdout::Vector3 Vector3() const { return Vector; }
  void SetVector3(Holdout::Vector3 v) { Vector = v; }
  AI::Direction Direction() const { return static_cast<AI::Direction>(Int()); }
  void SetDirection(AI::Direction d) { Vector.x = static_cast<float>(static_cast<std::int32_t>(d)); }
  CharacterSpeed Speed() const { return static_cast<CharacterSpeed>(Int()); }
  void SetSpeed(CharacterSpeed s) { Vector.x = static_cast<float>(static_cast<std::int32_t>(s)); }
  CharacterFacing Facing() const { return static_cast<CharacterFacing>(Int()); }
  void SetFacing(CharacterFacing f) { Vector.x = static_cast<float>(static_cast<std::int32_t>(f)); }
  ActorTeam Team() const { return static_cast<ActorTeam>(Int()); }
  void SetTeam(ActorTeam t) { Vector.x = static_cast<float>(static_cast<std::int32_t>(t)); }
  WeaponType Weapon() const { return static_cast<WeaponType>(Int()); }
  void SetWeapon(WeaponType w) { Vector.x = static_cast<float>(static_cast<std::int32_t>(w)); }
  // The object when it is a live scene object (GameObject), else none.
  Holdout::ObjectRef SceneObject() const;
  void SetSceneObject(const Holdout::ObjectRef& o) { Object = o; }
  // The clip named by Text (empty when none), with Vector.x as its length.
  Holdout::AudioClip SoundClip() const { return {Text, Vector.x}; }
  void SetSoundClip(const Holdout::AudioClip& clip) {
    Text = clip.name;
    Vector.x = clip.length;
  }

  // The comparison of the equality and array-search expressions: references
  // with a positive ID compare by ID only; constants compare by type and
  // payload, vectors within 1e-5.
  bool IsEqual(const AI::Value& other) const;
  // The tolerant comparison used to match an array element by value: floats
  // within 0.001; two Unknown values are never Equals; ID is not compared.
  bool Equals(const AI::Value& other) const;
  static bool eq(float a, float b) { return a <= b + 0.001f && a >= b - 0.001f; }
  // Structural hash: equal fields give equal hashes (Array by storage identity).
  std::size_t GetHashCode() const;

  // Appends to a growable array, growing the storage by exactly one element
  // when it is full; `count` is the number of elements in use.
  static void Add(ValueArray& array, int& count, const AI::Value& value);

  // Short display text for node captions and expression texts.
  std::string GetText(const Brain& brain) const;
};

// Engine-object equality: the same object, or both absent; a destroyed
// object counts as absent.
bool SameEngineObject(const Holdout::ObjectRef& a, const Holdout::ObjectRef& b);

}  // namespace Flintmarch::AI
