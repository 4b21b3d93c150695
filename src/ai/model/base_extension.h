#pragma once
// Base of every action extension class (movement, aiming, firing, crouching
// behaviours that run beside an action).
#include <string>

#include "ai/model/attachment.h"

namespace Flintmarch::AI {

class State;
struct ExtensionState;

class BaseExtension : public BaseAttachment {
  HOLDOUT_CLASS(BaseExtension, BaseAttachment)
 public:
  virtual void Begin(State& state, int layer, ExtensionState& values);
  virtual void Update(State& state, int layer, ExtensionState& values);
  virtual void End(State& state, int layer, ExtensionState& values);

  ExtensionClass Class() const { return GetClass(GetAttachmentClass()); }
  std::string Name() const { return GetName(GetAttachmentClass()); }

  // The Extension descriptor's class; Move when there is none.
  static ExtensionClass GetClass(const AttachmentClass& type);
  // The class name without a trailing "Extension" (kept when the name is
  // nothing but that suffix).
  static std::string GetName(const AttachmentClass& type);
  // The allow descriptors of an action class: AllowMove; AllowAimAndFire or
  // AllowAim; AllowAimAndFire or AllowFire; AllowCrouch. False when absent.
  static bool AllowsMove(const AttachmentClass& type);
  static bool AllowsAim(const AttachmentClass& type);
  static bool AllowsFire(const AttachmentClass& type);
  static bool AllowsCrouch(const AttachmentClass& type);
};

}  // namespace Flintmarch::AI
