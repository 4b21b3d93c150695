/*
 * Answers questions about a class at run time by following base pointers from it towards the root,
 * and keeps the one table that turns a name into a class. The table holds addresses, not copies,
 * and classes are compared by address, so a ClassInfo must stay where it was when registered. The
 * error helpers prefix messages with the path that the field loaders keep up to date in the read
 * context.
 */
#include "engine/scene/class_registry.h"

#include "engine/scene/object.h"

namespace Holdout {

const ClassInfo& Reflectable::StaticClass() {
  static const ClassInfo info = [] {
    ClassInfo i;
    i.name = "Reflectable";
    return i;
  }();
  return info;
}

bool Reflectable::IsA(const ClassInfo& info) const { return GetClassInfo().IsA(info); }

bool ClassInfo::IsA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

// Collects the chain from derived to base, then walks it backwards so base fields come first. The
// pointers lead into each class's own vector, so adding a field later would invalidate them.
std::vector<const FieldInfo*> ClassInfo::AllFields() const {
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = this; c; c = c->base) chain.push_back(c);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

// The nearest class wins: a field hides a base field of the same name here, though AllFields lists
// both.
const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (const auto& f : c->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view methodName) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (const auto& m : c->methods)
      if (m.name == methodName) return &m;
  return nullptr;
}

ClassRegistry& ClassRegistry::Global() {
  // Created on first use, so registrations running during static initialisation find it ready
  // whichever source file comes first.
  static ClassRegistry registry;
  return registry;
}

bool ClassRegistry::Add(const ClassInfo& info) {
  for (const ClassInfo* c : classes_)
    if (c == &info || c->name == info.name) return c == &info;
  classes_.push_back(&info);
  return true;
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
  for (const ClassInfo* c : classes_)
    if (c->name == name) return c;
  return nullptr;
}

std::vector<const ClassInfo*> ClassRegistry::DerivedFrom(const ClassInfo& base) const {
  std::vector<const ClassInfo*> out;
  for (const ClassInfo* c : classes_)
    if (c->IsA(base)) out.push_back(c);
  std::sort(out.begin(), out.end(), [](const ClassInfo* a, const ClassInfo* b) { return a->name < b->name; });
  return out;
}

std::string JsonTypeError(const ReadContext& ctx, const char* expected) {
  return ctx.path + ": expected " + expected;
}

std::string UnknownKeyError(const ReadContext& ctx, const std::string& key) {
  return ctx.path + ": unknown field \"" + key + "\"";
}

namespace {
class ArgumentContext final : public ReadContext {
 public:
  ObjectRef ResolveRef(const nlohmann::json&, std::string& error) override {
    error = path + ": expected a plain value, not a reference";
    return {};
  }
  nlohmann::json LoadAssetDocument(const std::string&, std::string& error) override {
    error = path + ": expected a plain value, not an asset";
    return {};
  }
};
}  // namespace

ReadContext& ArgumentReadContext() {
  thread_local ArgumentContext ctx;
  // Reset on each call because a list or record that fails to load returns with its path still
  // extended, such as "argument[2]".
  ctx.path = "argument";
  return ctx;
}

}  // namespace Holdout
