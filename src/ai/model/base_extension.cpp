/*
 * Supplies empty lifecycle defaults for extensions and static helpers that read a class
 * description without needing an instance.
 */
#include "ai/model/base_extension.h"

namespace Flintmarch::AI {

HOLDOUT_REGISTER_CLASS(BaseExtension, "Flintmarch.AI.BaseExtension", nullptr)

void BaseExtension::Begin(State&, int, ExtensionState&) {}
void BaseExtension::Update(State&, int, ExtensionState&) {}
void BaseExtension::End(State&, int, ExtensionState&) {}

// A class that declares no ExtensionAttribute counts as Move.
ExtensionClass BaseExtension::GetClass(const AttachmentClass& type) {
  return type.Extension.value_or(ExtensionClass::Move);
}

std::string BaseExtension::GetName(const AttachmentClass& type) {
  static const std::string suffix = "Extension";
  const std::string& n = type.Name;
  // The strict size test leaves a class named just "Extension" unchanged instead of giving an
  // empty name; "AimExtension" becomes "Aim".
  if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
    return n.substr(0, n.size() - suffix.size());
  return n;
}

// Permission is opt-in: a missing descriptor means false, the same as an explicit false.
bool BaseExtension::AllowsMove(const AttachmentClass& type) { return type.AllowMove.value_or(false); }
bool BaseExtension::AllowsAim(const AttachmentClass& type) { return type.AllowAim.value_or(false); }
bool BaseExtension::AllowsFire(const AttachmentClass& type) { return type.AllowFire.value_or(false); }
bool BaseExtension::AllowsCrouch(const AttachmentClass& type) { return type.AllowCrouch.value_or(false); }

}  // namespace Flintmarch::AI
