#pragma once
// Attachments: the action, expression and extension objects that brain nodes
// carry. Every attachment class is registered in the engine's one class
// registry (so a brain can create it by its persisted type name) and
// publishes an AttachmentClass: its class name, its class descriptors and
// its parameter table.
//
// A class opts in with FLINTMARCH_ATTACHMENT(T, Base) in its body and one
// FLINTMARCH_REGISTER_ATTACHMENT(T, describe) in its source file, inside T's
// namespace with the unqualified T. describe lists the class descriptors and
// every public field in declaration order:
//
//   FLINTMARCH_REGISTER_ATTACHMENT(Multiply, [](auto& c) {
//     c.Class(FolderAttribute{"Arithmetic"});
//     c.Param("Values", &Multiply::Values, DefaultValueTypeAttribute{ValueType::Float},
//             MinimumCountAttribute{2}, OnlyArithmeticTypeAttribute{});
//   })
//
// The persisted type name is "Flintmarch.AI." followed by the class name.
// Parameters of the kinds Value, ValueList (at most one per class),
// VariableReference, TriggerReference and AIEvent are edited, persisted and
// visited by the brain operations; a field of any other kind is a fixed
// setting that keeps its class default.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ai/model/ai_event.h"
#include "ai/model/value.h"
#include "engine/scene/class_registry.h"

namespace Flintmarch::AI {

// A parameter that holds a variable identifier rather than a value.
struct VariableReference {
  std::int32_t ID = 0;
  constexpr bool operator==(const VariableReference&) const = default;
};

// A parameter that holds a custom-trigger identifier.
struct TriggerReference {
  std::int32_t ID = 0;
  constexpr bool operator==(const TriggerReference&) const = default;
};

enum class ParameterKind { Value, ValueArray, VariableReference, TriggerReference, Event, Other };

const char* ParameterKindName(ParameterKind kind);

template <class V>
constexpr ParameterKind KindOf() {
  if constexpr (std::is_same_v<V, Value>) return ParameterKind::Value;
  else if constexpr (std::is_same_v<V, ValueList>) return ParameterKind::ValueArray;
  else if constexpr (std::is_same_v<V, VariableReference>) return ParameterKind::VariableReference;
  else if constexpr (std::is_same_v<V, TriggerReference>) return ParameterKind::TriggerReference;
  else if constexpr (std::is_same_v<V, AIEvent>) return ParameterKind::Event;
  else return ParameterKind::Other;
}

// --- Parameter descriptors: what the graph editor offers and checks. The
// runtime does not consult them.

// One accepted value type (may appear several times); AcceptArrays also
// accepts arrays of that type.
struct ValueTypeAttribute {
  ValueType Type = ValueType::Unknown;
  bool AcceptArrays = false;
};
// The type a fresh constant of this parameter gets.
struct DefaultValueTypeAttribute {
  ValueType Type = ValueType::Unknown;
};
// Fewest elements of a value-array parameter.
struct MinimumCountAttribute {
  int Count = 0;
};
// The parameter must be a reference (variable, expression or built-in).
struct NoConstantAttribute {
  bool Value = true;
};
// The editor does not print the parameter's name.
struct NoFieldNameAttribute {
  bool Value = true;
};
// Only the ArithmeticValueType types are accepted.
struct OnlyArithmeticTypeAttribute {
  bool Value = true;
};
// On Value0 of the four argument slots of the actions that raise an event or
// set off a custom trigger: the chosen event or trigger decides how many of
// the slots are shown.
struct IgnoreNextValuesAttribute {};

class BaseAttachment;

struct ParameterInfo {
  std::string Name;
  ParameterKind Kind = ParameterKind::Other;
  std::vector<ValueTypeAttribute> ValueTypes;
  std::optional<ValueType> DefaultValueType;
  std::optional<int> MinimumCount;
  bool NoConstant = false;
  bool NoFieldName = false;
  bool OnlyArithmeticType = false;
  bool IgnoreNextValues = false;

  // The parameter of `instance` as a V, or null when it is of another kind
  // (or the instance is of another class).
  template <class V>
  V* Get(BaseAttachment& instance) const {
    if (Kind != KindOf<V>() || Kind == ParameterKind::Other) return nullptr;
    return static_cast<V*>(address_(instance));
  }
  template <class V>
  const V* Get(const BaseAttachment& instance) const {
    return Get<V>(const_cast<BaseAttachment&>(instance));
  }

 private:
  template <class T>
  friend class AttachmentBuilder;
  std::function<void*(BaseAttachment&)> address_;
};

using ParameterTable = std::vector<ParameterInfo>;

// --- Class descriptors.

struct FolderAttribute {
  std::string Name;
};
struct ImmediateAttribute {
  bool IsImmediate = true;
};
// Name of the trigger an action's success (failure) fires.
struct SuccessAttribute {
  std::string Name;
};
struct FailureAttribute {
  std::string Name;
};
// One argument an outcome carries; they are declared in the order in which
// the action's result carries the values.
struct SuccessParameterAttribute {
  std::string Name;
  ValueType Type = ValueType::Unknown;
  bool IsArray = false;
};
struct FailureParameterAttribute {
  std::string Name;
  ValueType Type = ValueType::Unknown;
  bool IsArray = false;
};
struct AllowMoveAttribute {
  bool Value = true;
};
struct AllowAimAttribute {
  bool Value = true;
};
struct AllowFireAttribute {
  bool Value = true;
};
struct AllowAimAndFireAttribute {
  bool Value = true;
};
struct AllowCrouchAttribute {
  bool Value = true;
};

enum class ExtensionClass : std::int32_t { Move = 0, Aim = 1, Fire = 2, AimAndFire = 3, Crouch = 4 };
struct ExtensionAttribute {
  ExtensionClass Class = ExtensionClass::Move;
};

struct OutcomeParameter {
  std::string Name;
  ValueType Type = ValueType::Unknown;
  bool IsArray = false;
};

struct AttachmentClass {
  const Holdout::ClassInfo* Info = nullptr;
  std::string Name;      // the class name ("Multiply")
  std::string TypeName;  // the persisted type name ("Flintmarch.AI.Multiply")
  std::optional<std::string> Folder;
  std::optional<bool> Immediate;
  std::optional<std::string> Success;
  std::optional<std::string> Failure;
  std::vector<OutcomeParameter> SuccessParameters;
  std::vector<OutcomeParameter> FailureParameters;
  // The first of each allow descriptor, when present; AllowAim and AllowFire
  // also take the first AllowAimAndFire that comes before them.
  std::optional<bool> AllowMove, AllowAim, AllowFire, AllowAimAndFire, AllowCrouch;
  std::optional<ExtensionClass> Extension;
  ParameterTable Parameters;

  // Position of the parameter called `name`, or -1.
  int FindParameter(const std::string& name) const;
};

inline constexpr const char* kAttachmentTypePrefix = "Flintmarch.AI.";

// Root of the three attachment families.
class BaseAttachment : public Holdout::Reflectable {
  HOLDOUT_CLASS(BaseAttachment, Holdout::Reflectable)
 public:
  virtual const AttachmentClass& GetAttachmentClass() const = 0;
  const std::string& ClassName() const { return GetAttachmentClass().Name; }
  const ParameterTable& Parameters() const { return GetAttachmentClass().Parameters; }
};

// The attachment class registered under persisted type name `typeName`, or
// null when there is none or it is not an attachment.
const AttachmentClass* FindAttachmentClass(const std::string& typeName);
// Every registered attachment class deriving from `base`, by name.
std::vector<const AttachmentClass*> AttachmentClassesDerivedFrom(const Holdout::ClassInfo& base);

template <class T>
class AttachmentBuilder {
 public:
  explicit AttachmentBuilder(AttachmentClass& c) : c_(c) {}

  template <class... A>
  AttachmentBuilder& Class(const A&... attributes) {
    (ApplyClass(attributes), ...);
    return *this;
  }

  template <class V, class Owner, class... A>
  AttachmentBuilder& Param(std::string name, V Owner::*member, const A&... attributes) {
    static_assert(std::is_base_of_v<Owner, T>);
    ParameterInfo p;
    p.Name = std::move(name);
    p.Kind = KindOf<V>();
    if (p.Kind == ParameterKind::ValueArray) {
      for (const auto& q : c_.Parameters)
        if (q.Kind == ParameterKind::ValueArray) {
          // Two value-array parameters would share one stored array.
          std::fprintf(stderr, "attachment class %s declares a second value-array parameter %s\n",
                       c_.Name.c_str(), p.Name.c_str());
          std::abort();
        }
    }
    p.address_ = [member](BaseAttachment& o) -> void* { return &(static_cast<T&>(o).*member); };
    (ApplyParam(p, attributes), ...);
    c_.Parameters.push_back(std::move(p));
    return *this;
  }

 private:
  void ApplyClass(const FolderAttribute& a) { c_.Folder = a.Name; }
  void ApplyClass(const ImmediateAttribute& a) { c_.Immediate = a.IsImmediate; }
  void ApplyClass(const SuccessAttribute& a) { c_.Success = a.Name; }
  void ApplyClass(const FailureAttribute& a) { c_.Failure = a.Name; }
  void ApplyClass(const SuccessParameterAttribute& a) { c_.SuccessParameters.push_back({a.Name, a.Type, a.IsArray}); }
  void ApplyClass(const FailureParameterAttribute& a) { c_.FailureParameters.push_back({a.Name, a.Type, a.IsArray}); }
  void ApplyClass(const AllowMoveAttribute& a) { First(c_.AllowMove, a.Value); }
  void ApplyClass(const AllowAimAttribute& a) { First(c_.AllowAim, a.Value); }
  void ApplyClass(const AllowFireAttribute& a) { First(c_.AllowFire, a.Value); }
  // Aiming and firing follow whichever of their descriptors comes first.
  void ApplyClass(const AllowAimAndFireAttribute& a) {
    First(c_.AllowAimAndFire, a.Value);
    First(c_.AllowAim, a.Value);
    First(c_.AllowFire, a.Value);
  }
  void ApplyClass(const AllowCrouchAttribute& a) { First(c_.AllowCrouch, a.Value); }
  void ApplyClass(const ExtensionAttribute& a) { c_.Extension = a.Class; }
  static void First(std::optional<bool>& slot, bool v) {
    if (!slot) slot = v;
  }

  static void ApplyParam(ParameterInfo& p, const ValueTypeAttribute& a) { p.ValueTypes.push_back(a); }
  static void ApplyParam(ParameterInfo& p, const DefaultValueTypeAttribute& a) { p.DefaultValueType = a.Type; }
  static void ApplyParam(ParameterInfo& p, const MinimumCountAttribute& a) { p.MinimumCount = a.Count; }
  static void ApplyParam(ParameterInfo& p, const NoConstantAttribute& a) { p.NoConstant = a.Value; }
  static void ApplyParam(ParameterInfo& p, const NoFieldNameAttribute& a) { p.NoFieldName = a.Value; }
  static void ApplyParam(ParameterInfo& p, const OnlyArithmeticTypeAttribute& a) { p.OnlyArithmeticType = a.Value; }
  static void ApplyParam(ParameterInfo& p, const IgnoreNextValuesAttribute&) { p.IgnoreNextValues = true; }

  AttachmentClass& c_;
};

namespace detail {
bool RegisterAttachmentClass(const AttachmentClass& c);

template <class T>
AttachmentClass BuildAttachment(const char* className, const Holdout::ClassInfo& info,
                                const std::function<void(AttachmentBuilder<T>&)>& describe) {
  AttachmentClass c;
  c.Info = &info;
  c.Name = className;
  c.TypeName = info.name;
  AttachmentBuilder<T> builder(c);
  if (describe) describe(builder);
  return c;
}
}  // namespace detail

#define FLINTMARCH_ATTACHMENT(T, Base)                                              \
  HOLDOUT_CLASS(T, Base)                                                           \
 public:                                                                           \
  static const ::Flintmarch::AI::AttachmentClass& StaticAttachment();              \
  const ::Flintmarch::AI::AttachmentClass& GetAttachmentClass() const override {   \
    return StaticAttachment();                                                     \
  }                                                                                \
                                                                                   \
 private:

#define FLINTMARCH_REGISTER_ATTACHMENT(T, ...)                                                          \
  HOLDOUT_REGISTER_CLASS(T, "Flintmarch.AI." #T, nullptr)                                               \
  const ::Flintmarch::AI::AttachmentClass& T::StaticAttachment() {                                      \
    static const ::Flintmarch::AI::AttachmentClass c = ::Flintmarch::AI::detail::BuildAttachment<T>(   \
        #T, T::StaticClass(), std::function<void(::Flintmarch::AI::AttachmentBuilder<T>&)>(__VA_ARGS__)); \
    return c;                                                                                           \
  }                                                                                                     \
  [[maybe_unused]] static const bool flintmarch_attachment_##T =                                        \
      ::Flintmarch::AI::detail::RegisterAttachmentClass(T::StaticAttachment());

}  // namespace Flintmarch::AI
