#pragma once
// One registry of classes by name, with field reflection. The same table
// resolves pool script names, scene-file component types and brain
// attachment types, and its field lists drive scene loading and the deep copy
// of Instantiate.
//
// A class opts in with HOLDOUT_CLASS(T, Base) in its body and one
// HOLDOUT_REGISTER_CLASS(T, "Name", describe) in its source file, where
// describe lists the editor fields and named operations:
//
//   HOLDOUT_REGISTER_CLASS(EnemyController, "EnemyController", [](auto& c) {
//     c.Field("stopDistance", &EnemyController::stopDistance);
//     c.Method("Stop", &EnemyController::Stop);
//   })
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Holdout {

class ClassInfo;
class ObjectRef;

// Root of every registered class.
class Reflectable {
 public:
  virtual ~Reflectable() = default;
  virtual const ClassInfo& GetClassInfo() const = 0;
  static const ClassInfo& StaticClass();
  // True when this object's class is `info` or derives from it.
  bool IsA(const ClassInfo& info) const;
};

#define HOLDOUT_CLASS(T, Base)                                                         \
 public:                                                                              \
  using Super = Base;                                                                 \
  using ThisClass = T;                                                                \
  static const ::Holdout::ClassInfo& StaticClass();                                   \
  const ::Holdout::ClassInfo& GetClassInfo() const override { return StaticClass(); } \
                                                                                      \
 private:

// What a field loader may ask of the document it reads from.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Resolves a reference written in the document (an object id, or an object
  // id with a component type); sets `error` and returns null when it cannot.
  virtual ObjectRef ResolveRef(const nlohmann::json& value, std::string& error) = 0;
  // Loads a file-backed asset relative to the document (JSON text), or sets error.
  virtual nlohmann::json LoadAssetDocument(const std::string& path, std::string& error) = 0;
  // JSON path of the value being read, for error messages.
  std::string path;
};

// Maps a reference of the original hierarchy to the copy's (identity otherwise).
using RefRemap = std::function<ObjectRef(const ObjectRef&)>;

struct FieldInfo {
  std::string name;
  std::string type;
  // Reads the field from JSON; returns an empty string or what was expected.
  std::function<std::string(Reflectable&, const nlohmann::json&, ReadContext&)> load;
  // Copies the field from src to dst, remapping references.
  std::function<void(Reflectable&, const Reflectable&, const RefRemap&)> copy;
};

// A named operation that scene wiring and animation events can call.
struct MethodInfo {
  std::string name;
  int arity = 0;  // 0 or 1
  // Calls the operation; the argument is ignored when arity is 0. Returns an
  // empty string or what was expected of the argument.
  std::function<std::string(Reflectable&, const nlohmann::json&)> invoke;
};

class ClassInfo {
 public:
  std::string name;
  const ClassInfo* base = nullptr;
  std::function<std::unique_ptr<Reflectable>()> factory;  // empty for abstract classes
  std::vector<FieldInfo> fields;                          // this class's own, in declaration order
  std::vector<MethodInfo> methods;

  bool IsA(const ClassInfo& other) const;
  bool CanCreate() const { return static_cast<bool>(factory); }
  std::unique_ptr<Reflectable> Create() const { return factory ? factory() : nullptr; }
  // Fields of the base classes first, then this class's.
  std::vector<const FieldInfo*> AllFields() const;
  const FieldInfo* FindField(std::string_view fieldName) const;
  const MethodInfo* FindMethod(std::string_view methodName) const;
};

class ClassRegistry {
 public:
  static ClassRegistry& Global();
  bool Add(const ClassInfo& info);
  const ClassInfo* Find(std::string_view name) const;
  // Every registered class deriving from `base` (itself included), by name.
  std::vector<const ClassInfo*> DerivedFrom(const ClassInfo& base) const;

 private:
  std::vector<const ClassInfo*> classes_;
};

// ---------------------------------------------------------------------------
// Field codecs: how one C++ type reads from JSON and copies. Specialise
// FieldCodec<V> for a new field type; records (plain structs) describe their
// fields with a static DescribeFields(RecordBuilder<S>&).

template <class V, class Enable = void>
struct FieldCodec;

std::string JsonTypeError(const ReadContext& ctx, const char* expected);

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V>>> {
  static const char* TypeName() {
    if constexpr (std::is_same_v<V, bool>) return "bool";
    else if constexpr (std::is_integral_v<V>) return "int";
    else return "float";
  }
  static std::string Load(V& out, const nlohmann::json& j, ReadContext& ctx) {
    if constexpr (std::is_same_v<V, bool>) {
      if (!j.is_boolean()) return JsonTypeError(ctx, "a boolean");
      out = j.get<bool>();
    } else if constexpr (std::is_integral_v<V>) {
      if (!j.is_number_integer()) return JsonTypeError(ctx, "an integer");
      // Out of the field's range, the value would wrap silently.
      const bool fits = j.is_number_unsigned()
                            ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<V>::max())
                            : std::in_range<V>(j.get<std::int64_t>());
      if (!fits) return JsonTypeError(ctx, "an integer within the field's range");
      out = static_cast<V>(j.get<std::int64_t>());
    } else {
      if (!j.is_number()) return JsonTypeError(ctx, "a number");
      // Beyond the type's range the value would become infinite.
      const double d = j.get<double>();
      if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<V>::max())))
        return JsonTypeError(ctx, "a number within the field's range");
      out = static_cast<V>(d);
    }
    return {};
  }
  static void Copy(V& dst, const V& src, const RefRemap&) { dst = src; }
};

template <>
struct FieldCodec<std::string> {
  static const char* TypeName() { return "string"; }
  static std::string Load(std::string& out, const nlohmann::json& j, ReadContext& ctx) {
    if (!j.is_string()) return JsonTypeError(ctx, "a string");
    out = j.get<std::string>();
    return {};
  }
  static void Copy(std::string& dst, const std::string& src, const RefRemap&) { dst = src; }
};

// Enumerations read from their integer value, or from their name when the
// enumeration provides `const std::vector<std::string>& EnumNames(E)` (names
// in value order from 0).
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { EnumNames(e) } -> std::convertible_to<const std::vector<std::string>&>;
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* TypeName() { return "enum"; }
  static std::string Load(E& out, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_number_integer()) {
      // A value the enumeration has no name for names nothing.
      const std::int64_t n = j.get<std::int64_t>();
      if constexpr (NamedEnum<E>) {
        const std::uint64_t count = EnumNames(E{}).size();
        if (j.is_number_unsigned() ? j.get<std::uint64_t>() >= count : n < 0 || static_cast<std::uint64_t>(n) >= count)
          return JsonTypeError(ctx, "one of the enumeration's values");
      } else if (!std::in_range<std::underlying_type_t<E>>(n)) {
        return JsonTypeError(ctx, "an enumeration value");
      }
      out = static_cast<E>(n);
      return {};
    }
    if constexpr (NamedEnum<E>) {
      if (j.is_string()) {
        const auto& names = EnumNames(E{});
        for (std::size_t i = 0; i < names.size(); ++i)
          if (names[i] == j.get<std::string>()) {
            out = static_cast<E>(i);
            return {};
          }
        return JsonTypeError(ctx, "one of the enumeration's names");
      }
    }
    return JsonTypeError(ctx, "an enumeration value");
  }
  static void Copy(E& dst, const E& src, const RefRemap&) { dst = src; }
};

// Bounds of an integer field that sizes what a document creates (a pool, the
// objects a spawner keeps alive): a value beyond them is refused at load, so a
// careless level cannot ask for memory without end.
struct IntRange {
  std::int64_t min;
  std::int64_t max;
};

template <class V>
std::string LoadIntInRange(V& out, const nlohmann::json& j, ReadContext& ctx, IntRange range) {
  static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool>);
  const bool inRange = j.is_number_integer() &&
                       (j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(range.max)
                                               : j.get<std::int64_t>() <= range.max) &&
                       (j.is_number_unsigned() || j.get<std::int64_t>() >= range.min);
  if (!inRange)
    return ctx.path + ": expected an integer from " + std::to_string(range.min) + " to " + std::to_string(range.max);
  out = static_cast<V>(j.get<std::int64_t>());
  return {};
}

template <class V>
struct FieldCodec<std::vector<V>> {
  static const char* TypeName() { return "list"; }
  static std::string Load(std::vector<V>& out, const nlohmann::json& j, ReadContext& ctx) {
    if (!j.is_array()) return JsonTypeError(ctx, "an array");
    std::vector<V> items(j.size());
    const std::string base = ctx.path;
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.path = base + "[" + std::to_string(i) + "]";
      if (auto err = FieldCodec<V>::Load(items[i], j[i], ctx); !err.empty()) return err;
    }
    ctx.path = base;
    out = std::move(items);
    return {};
  }
  static void Copy(std::vector<V>& dst, const std::vector<V>& src, const RefRemap& remap) {
    dst.resize(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) FieldCodec<V>::Copy(dst[i], src[i], remap);
  }
};

// Field list of a plain struct, used by records and by classes.
template <class S>
class RecordBuilder {
 public:
  struct Entry {
    std::string name;
    std::function<std::string(S&, const nlohmann::json&, ReadContext&)> load;
    std::function<void(S&, const S&, const RefRemap&)> copy;
  };

  template <class V>
  RecordBuilder& Field(std::string name, V S::*member) {
    entries.push_back({std::move(name),
                       [member](S& s, const nlohmann::json& j, ReadContext& ctx) {
                         return FieldCodec<V>::Load(s.*member, j, ctx);
                       },
                       [member](S& d, const S& s, const RefRemap& r) {
                         FieldCodec<V>::Copy(d.*member, s.*member, r);
                       }});
    return *this;
  }
  template <class V>
  RecordBuilder& Field(std::string name, V S::*member, IntRange range) {
    Field(std::move(name), member);
    entries.back().load = [member, range](S& s, const nlohmann::json& j, ReadContext& ctx) {
      return LoadIntInRange(s.*member, j, ctx, range);
    };
    return *this;
  }
  std::vector<Entry> entries;
};

template <class S>
concept Record = requires(RecordBuilder<S>& b) { S::DescribeFields(b); };

// Reads the members of a record present in the JSON object; unknown keys are
// an error so that a misspelt field never goes unnoticed.
template <class S>
const std::vector<typename RecordBuilder<S>::Entry>& RecordFields() {
  static const auto entries = [] {
    RecordBuilder<S> b;
    S::DescribeFields(b);
    return b.entries;
  }();
  return entries;
}

std::string UnknownKeyError(const ReadContext& ctx, const std::string& key);

// The context of a call argument: plain values only, no references or assets.
ReadContext& ArgumentReadContext();

template <Record S>
struct FieldCodec<S> {
  static const char* TypeName() { return "record"; }
  static std::string Load(S& out, const nlohmann::json& j, ReadContext& ctx) {
    if (!j.is_object()) return JsonTypeError(ctx, "an object");
    const std::string base = ctx.path;
    S value = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const auto& fields = RecordFields<S>();
      const auto f = std::find_if(fields.begin(), fields.end(), [&](const auto& e) { return e.name == it.key(); });
      ctx.path = base + "." + it.key();
      if (f == fields.end()) return UnknownKeyError(ctx, it.key());
      if (auto err = f->load(value, it.value(), ctx); !err.empty()) return err;
    }
    ctx.path = base;
    out = std::move(value);
    return {};
  }
  static void Copy(S& dst, const S& src, const RefRemap& remap) {
    for (const auto& f : RecordFields<S>()) f.copy(dst, src, remap);
  }
};

// Shared, read-only assets (a pool configuration list, a UI settings file):
// written inline as an object or as the path of a JSON file.
template <Record A>
struct FieldCodec<std::shared_ptr<A>> {
  static const char* TypeName() { return "asset"; }
  static std::string Load(std::shared_ptr<A>& out, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return {};
    }
    nlohmann::json doc = j;
    if (j.is_string()) {
      std::string error;
      doc = ctx.LoadAssetDocument(j.get<std::string>(), error);
      if (!error.empty()) return error;
      // An asset file names its format; a record type that declares one
      // (static constexpr const char* kFormat) insists on it.
      if (doc.is_object() && doc.contains("format")) {
        if constexpr (requires { A::kFormat; }) {
          if (doc["format"] != A::kFormat)
            return ctx.path + ": asset " + j.get<std::string>() + ": expected format \"" + A::kFormat + "\"";
        }
        doc.erase("format");
      }
    }
    auto asset = std::make_shared<A>();
    if (auto err = FieldCodec<A>::Load(*asset, doc, ctx); !err.empty()) return err;
    out = std::move(asset);
    return {};
  }
  // Assets are shared, never deep-copied.
  static void Copy(std::shared_ptr<A>& dst, const std::shared_ptr<A>& src, const RefRemap&) { dst = src; }
};

template <class T>
class ClassBuilder {
 public:
  ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class V, class Owner>
  ClassBuilder& Field(std::string name, V Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldCodec<V>::TypeName();
    f.load = [member](Reflectable& o, const nlohmann::json& j, ReadContext& ctx) {
      return FieldCodec<V>::Load(static_cast<T&>(o).*member, j, ctx);
    };
    f.copy = [member](Reflectable& d, const Reflectable& s, const RefRemap& r) {
      FieldCodec<V>::Copy(static_cast<T&>(d).*member, static_cast<const T&>(s).*member, r);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  template <class V, class Owner>
  ClassBuilder& Field(std::string name, V Owner::*member, IntRange range) {
    Field(std::move(name), member);
    info_.fields.back().load = [member, range](Reflectable& o, const nlohmann::json& j, ReadContext& ctx) {
      return LoadIntInRange(static_cast<T&>(o).*member, j, ctx, range);
    };
    return *this;
  }

  // Results of an operation, if any, are dropped: callers by name only trigger.
  template <class Owner, class R>
  ClassBuilder& Method(std::string name, R (Owner::*fn)()) {
    info_.methods.push_back({std::move(name), 0, [fn](Reflectable& o, const nlohmann::json&) {
                               (static_cast<T&>(o).*fn)();
                               return std::string();
                             }});
    return *this;
  }

  template <class Owner, class R, class A>
  ClassBuilder& Method(std::string name, R (Owner::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    info_.methods.push_back({std::move(name), 1, [fn](Reflectable& o, const nlohmann::json& j) {
                               Arg arg{};
                               if (auto err = FieldCodec<Arg>::Load(arg, j, ArgumentReadContext()); !err.empty())
                                 return err;
                               (static_cast<T&>(o).*fn)(arg);
                               return std::string();
                             }});
    return *this;
  }

 private:
  ClassInfo& info_;
};

namespace detail {
template <class T>
ClassInfo BuildClass(std::string name, const ClassInfo* base, const std::function<void(ClassBuilder<T>&)>& describe) {
  ClassInfo info;
  info.name = std::move(name);
  info.base = base;
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.factory = [] {
      auto obj = std::make_unique<T>();
      // Lets a base (the engine's Behaviour) learn facts only the concrete type knows.
      if constexpr (requires { HoldoutInitInstance(*obj); }) HoldoutInitInstance(*obj);
      return std::unique_ptr<Reflectable>(std::move(obj));
    };
  ClassBuilder<T> builder(info);
  if (describe) describe(builder);
  return info;
}
}  // namespace detail

#define HOLDOUT_REGISTER_CLASS(T, Name, ...)                                                       \
  const ::Holdout::ClassInfo& T::StaticClass() {                                                  \
    static const ::Holdout::ClassInfo info = ::Holdout::detail::BuildClass<T>(                    \
        Name, &T::Super::StaticClass(), std::function<void(::Holdout::ClassBuilder<T>&)>(__VA_ARGS__)); \
    return info;                                                                                  \
  }                                                                                               \
  [[maybe_unused]] static const bool holdout_registered_##T = ::Holdout::ClassRegistry::Global().Add(T::StaticClass());

// Creates a default instance of a registered class by name, checked against
// the expected base; null when the name is unknown, abstract or of another kind.
template <class Base>
std::unique_ptr<Base> CreateByName(std::string_view name) {
  const ClassInfo* info = ClassRegistry::Global().Find(name);
  if (!info || !info->IsA(Base::StaticClass())) return nullptr;
  std::unique_ptr<Reflectable> obj = info->Create();
  auto* typed = dynamic_cast<Base*>(obj.get());
  if (!typed) return nullptr;
  obj.release();
  return std::unique_ptr<Base>(typed);
}

}  // namespace Holdout
