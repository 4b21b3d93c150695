/*
 * Keeps a side table from engine class info to attachment description, filled by the registration
 * macro during static initialisation. Lookups go through the engine's class registry first and
 * then this table, so a class known only to the registry is not reported as an attachment.
 */
#include "ai/model/attachment.h"

#include <algorithm>
#include <map>

namespace Flintmarch::AI {

HOLDOUT_REGISTER_CLASS(BaseAttachment, "Flintmarch.AI.BaseAttachment", nullptr)

namespace {
// A function-local static is built on first use, which matters because registrations in other
// source files may run before this file's own statics are initialised.
std::map<const Holdout::ClassInfo*, const AttachmentClass*>& AttachmentTable() {
  static std::map<const Holdout::ClassInfo*, const AttachmentClass*> table;
  return table;
}
}  // namespace

const char* ParameterKindName(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::Value:
      return "Value";
    case ParameterKind::ValueArray:
      return "Value[]";
    case ParameterKind::VariableReference:
      return "VariableReference";
    case ParameterKind::TriggerReference:
      return "TriggerReference";
    case ParameterKind::Event:
      return "AIEvent";
    case ParameterKind::Other:
      break;
  }
  return "setting";
}

int AttachmentClass::FindParameter(const std::string& name) const {
  for (std::size_t i = 0; i < Parameters.size(); ++i)
    if (Parameters[i].Name == name) return static_cast<int>(i);
  return -1;
}

namespace detail {
bool RegisterAttachmentClass(const AttachmentClass& c) {
  // Only the address is stored, so the description must outlive the table; the macro passes a
  // static object.
  AttachmentTable()[c.Info] = &c;
  return true;
}
}  // namespace detail

const AttachmentClass* FindAttachmentClass(const std::string& typeName) {
  const Holdout::ClassInfo* info = Holdout::ClassRegistry::Global().Find(typeName);
  if (!info) return nullptr;
  const auto& table = AttachmentTable();
  const auto it = table.find(info);
  return it == table.end() ? nullptr : it->second;
}

std::vector<const AttachmentClass*> AttachmentClassesDerivedFrom(const Holdout::ClassInfo& base) {
  std::vector<const AttachmentClass*> out;
  for (const Holdout::ClassInfo* info : Holdout::ClassRegistry::Global().DerivedFrom(base)) {
    // Registered classes without a description, such as the abstract bases, are skipped.
    const auto it = AttachmentTable().find(info);
    if (it != AttachmentTable().end()) out.push_back(it->second);
  }
  return out;
}

}  // namespace Flintmarch::AI
